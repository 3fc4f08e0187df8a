/*
 * Lays out the figure's home pose, derives the starting data of the simulation from it and offers
 * simple edits of points and selection. Reset goes through SetRestPose, which fills homePosition
 * and position, to BuildShape, which derives flags, link lengths and pair distances. A gap between
 * position and prevPosition counts as motion, so the edits differ in whether they close it.
 */
#include "figure/body.h"

#include <algorithm>

namespace {

struct CHomePoint {
    int index;
    CVector position;
};

/// The home pose: upright, facing -y, left side at -x, up is -z.
constexpr CHomePoint kHomePose[] = {
    {kPelvis, {0.0f, 0.0f, 2.1f}},         {kChest, {0.0f, 0.0f, -0.4f}},
    {kHead, {0.0f, -0.34f, -3.0f}},      {kSnout, {0.0f, -1.15f, -1.85f}},
    {kLeftShoulder, {-1.86f, 0.05f, -0.22f}},   {kLeftElbow, {-3.48f, 0.15f, -0.44f}},
    {kLeftWrist, {-5.4f, 0.137f, -0.54f}},   {kLeftForePaw, {-6.4f, 0.137f, -0.54f}},
    {kRightShoulder, {1.86f, 0.05f, -0.22f}},    {kRightElbow, {3.48f, 0.15f, -0.44f}},
    {kRightWrist, {5.4f, 0.137f, -0.54f}},    {kRightForePaw, {6.4f, 0.137f, -0.54f}},
    {kLeftHip, {-0.88f, -0.27f, 4.0f}},    {kLeftKnee, {-1.2f, 0.354f, 8.14f}},
    {kLeftAnkle, {-2.0f, 0.5f, 13.0f}},      {kLeftToe, {-2.0f, -1.0f, 13.0f}},
    {kRightHip, {0.88f, -0.27f, 4.0f}},     {kRightKnee, {1.2f, 0.354f, 8.14f}},
    {kRightAnkle, {2.0f, 0.5f, 13.0f}},       {kRightToe, {2.0f, -1.0f, 13.0f}},
};

constexpr CVector kEmptySlot{-1000.0f, 0.0f, 0.0f};

}  // namespace

CBody::CBody() { Reset(); }

void CBody::Reset() {
    SetRestPose();
    ClearSelection();
}

void CBody::SetRestPose() {
    meanVel = {0, 0, 0};
    // Every slot is emptied first, because the table fills only 20 of the 35.
    for (CBodyPoint& p : points) p.homePosition = kEmptySlot;
    for (const CHomePoint& h : kHomePose) points[h.index].homePosition = h.position;
    for (CBodyPoint& p : points) p.position = p.homePosition;
    BuildShape();
}

void CBody::BuildShape() {
    for (CBodyPoint& p : points) {
        // Read before position is overwritten below, so the home pose must already be in position;
        // an empty slot sits exactly at -1000 and fails the strict comparison.
        p.used = p.position.x > -1000.0f ? 1 : 0;
        p.grounded = 0;
        p.touching = 0;
        p.velocity = {0, 0, 0};
        p.position = p.homePosition;
        p.prevPosition = p.position;
        p.locked = 0;
    }
    for (int k = 0; k < kLinkCount; ++k) {
        restLength[k] = HomeDistance(kLinks[k].first, kLinks[k].second);
    }
    for (int i = 0; i < kPointCount; ++i) {
        for (int j = 0; j < kPointCount; ++j) pairDistance[i][j] = HomeDistance(j, i);
    }
    StopMotion();
    SaveState();
}

float CBody::HomeDistance(int i, int j) const {
    float d = (points[i].homePosition - points[j].homePosition).Length();
    // Empty slots share one place and a point is at distance 0 from itself, so both give 0.01;
    // pelvis to chest gives 2.1 + 0.4 = 2.5.
    return std::max(d, 0.01f);
}

void CBody::StopMotion() {
    for (CBodyPoint& p : points) {
        // A locked point keeps prevPosition, the place it is held at.
        if (!p.locked) p.prevPosition = p.position;
        p.velocity = {0, 0, 0};
    }
}

void CBody::TurnAround() {
    for (CBodyPoint& p : points) {
        if (!p.used) continue;
        p.position.x = -p.position.x;
        p.position.y = -p.position.y;
    }
    // Closes the gap the half turn opened, which would otherwise be measured as velocity.
    StopMotion();
}

void CBody::Translate(float dx, float dy, float dz) {
    const CVector d{dx, dy, dz};
    for (CBodyPoint& p : points) {
        if (!p.used) continue;
        p.position += d;
        p.velocity = {0, 0, 0};
    }
}

void CBody::SetPointPosition(int i, const CVector& p) {
    points[i].position = p;
    points[i].prevPosition = p;
}

void CBody::ClearSelection() {
    for (CBodyPoint& p : points) p.selected = 0;
}
