#include "figure/body.h"

#include <algorithm>

const CLink kLinks[kLinkCount] = {
    {10, 11}, {11, 12}, {15, 16}, {16, 17}, {20, 21}, {21, 22}, {25, 26}, {26, 27},  // limbs
    {0, 1},   {1, 10},  {1, 15},  {1, 2},   {2, 3},   {1, 3},   {0, 20},  {0, 25},
    {20, 25}, {12, 13}, {17, 18}, {22, 23}, {27, 28}, {0, 2},   {15, 20}, {10, 25},
    {0, 10},  {0, 15},  {10, 15}, {10, 20}, {15, 25},
};

namespace {

struct CHomePoint {
    int index;
    CVector position;
};

/// The home pose: upright, facing -y, left side at -x, up is -z.
constexpr CHomePoint kHomePose[] = {
    {0, {0.0f, 0.0f, 2.1f}},         {1, {0.0f, 0.0f, -0.4f}},
    {2, {0.0f, -0.34f, -3.0f}},      {3, {0.0f, -1.15f, -1.85f}},
    {10, {-1.86f, 0.05f, -0.22f}},   {11, {-3.48f, 0.15f, -0.44f}},
    {12, {-5.4f, 0.137f, -0.54f}},   {13, {-6.4f, 0.137f, -0.54f}},
    {15, {1.86f, 0.05f, -0.22f}},    {16, {3.48f, 0.15f, -0.44f}},
    {17, {5.4f, 0.137f, -0.54f}},    {18, {6.4f, 0.137f, -0.54f}},
    {20, {-0.88f, -0.27f, 4.0f}},    {21, {-1.2f, 0.354f, 8.14f}},
    {22, {-2.0f, 0.5f, 13.0f}},      {23, {-2.0f, -1.0f, 13.0f}},
    {25, {0.88f, -0.27f, 4.0f}},     {26, {1.2f, 0.354f, 8.14f}},
    {27, {2.0f, 0.5f, 13.0f}},       {28, {2.0f, -1.0f, 13.0f}},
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
    for (CBodyPoint& p : points) p.homePosition = kEmptySlot;
    for (const CHomePoint& h : kHomePose) points[h.index].homePosition = h.position;
    for (CBodyPoint& p : points) p.position = p.homePosition;
    BuildShape();
}

void CBody::BuildShape() {
    for (CBodyPoint& p : points) {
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
    return std::max(d, 0.01f);
}

void CBody::StopMotion() {
    for (CBodyPoint& p : points) {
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
