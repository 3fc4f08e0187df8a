// The gait, last phase of the posture controller: turns the move request into
// footsteps. Each update it either twists the figure toward the request or
// moves the stepping foot half a unit toward a place opposite the standing
// foot across the support point, at the ground height found ahead of it.

#include <algorithm>
#include <cmath>

#include "figure/body.h"

namespace {

/// Pushes p out of every obstacle it lies in, in index order, as a support
/// surface; true when one did, and then p.z is the height the last one gave.
bool RestOnObstacles(const CRoom& room, CVector& p) {
    bool hit = false;
    for (const CBox& obstacle : room.obstacles) {
        CVector pushed;
        std::uint8_t supported = 0;
        if (obstacle.PushOut(p, pushed, true, supported)) {
            p = pushed;
            hit = true;
        }
    }
    return hit;
}

/// One footstep: the stepping foot half a unit toward its target, landing on
/// the ground found just ahead of its toe; the wrist on its side swings back.
void TakeFootstep(CBody& body, CRoom& room, const CVector& ahead) {
    body.supportPoint += body.moveDir;
    const float dL = (body.points[kLeftAnkle].position - body.supportPoint).Length();
    const float dR = (body.points[kRightAnkle].position - body.supportPoint).Length();

    const bool left = body.leftStepping != 0;
    const int stepping = left ? kLeftAnkle : kRightAnkle;
    const int toe = left ? kLeftToe : kRightToe;
    const int wrist = left ? kLeftWrist : kRightWrist;
    CBodyPoint& S = body.points[stepping];
    CBodyPoint& T = body.points[toe];
    CBodyPoint& W = body.points[wrist];
    const CVector O = body.points[left ? kRightAnkle : kLeftAnkle].position;
    const float dS = left ? dL : dR;
    const float dO = left ? dR : dL;

    // Far from the support, mirror the standing ankle through it; near it,
    // reach one unit beyond it, away from the standing ankle.
    CVector target;
    if (dS > 1.0f) {
        target.x = 2.0f * body.supportPoint.x - O.x;
        target.y = 2.0f * body.supportPoint.y - O.y;
    } else {
        const CVector u = (body.supportPoint - O).NormalizedOr({0, 0, 0});
        target.x = body.supportPoint.x + u.x;
        target.y = body.supportPoint.y + u.y;
    }
    target.z = S.position.z;
    RestOnObstacles(room, target);

    // Ground height just ahead of the stepping toe: its own height unless on an obstacle.
    CVector probe{T.position.x + ahead.x, T.position.y + ahead.y, S.position.z};
    const float ref = RestOnObstacles(room, probe) ? probe.z : S.position.z;

    // Half a unit per update, or half the remaining way when that is under one unit.
    const float vx = target.x - S.position.x;
    const float vy = target.y - S.position.y;
    const float L = std::max(CVector(vx, vy, 0).Length(), 1.0f);
    const CVector s{0.5f * vx / L, 0.5f * vy / L, 0};

    // The foot lands on the ground ahead unless that is 3 or more away: a wall or a drop.
    if (!body.IsPinned(stepping)) S.position += s;
    if (std::fabs(S.position.z - ref) < 3.0f) S.position.z = ref;
    if (!body.IsPinned(toe)) T.position += s;
    if (std::fabs(T.position.z - ref) < 3.0f) T.position.z = ref;
    if (!body.IsPinned(wrist)) W.position -= s * 0.1f;

    // Distances from before the step: a foot that only now became the nearer swaps next update.
    if (room.stepTimer > 40.0f && dS < dO) {
        body.leftStepping = left ? 0 : 1;
        room.stepTimer = 0;
    }
}

}  // namespace

void CBody::Gait(const CBody& other, CRoom& room, int feetDown, int forePointsDown) {
    // Hip axis, and a quarter turn of it in the ground plane toward the front.
    const CVector hipLine = points[kRightHip].position - points[kLeftHip].position;
    const bool haveHips = hipLine.IsNormalizable();
    const CVector h = haveHips ? hipLine.Normalized() : CVector{0, 0, 0};
    const CVector f{h.y, -h.x, 0};

    SaveState();
    room.stepTimer += 1;

    const bool held = other.leftGrabLatched || other.rightGrabLatched;
    const bool gated = relaxed || feetDown == 0 || forePointsDown > 0 || (idle && !held);
    // Hips on one spot give no heading to turn or step from.
    if (gated || !haveHips) {
        CancelDrift(true);
        return;
    }

    // Sideways along the hip axis, or well off it, the figure steps; in between it turns first.
    bool step = true;
    if (moveDir != CVector{0, 0, 0} && moveDir.IsNormalizable()) {
        const CVector m = moveDir.Normalized();
        const float c = std::fabs(m.x * h.y - m.y * h.x);
        if (c < 0.5f && c > 0.1f) {
            const float t = h.x * moveDir.x + h.y * moveDir.y;
            Turn(t <= 0 ? -1.0f : 1.0f);
            step = false;
        }
    }

    if (step) TakeFootstep(*this, room, f);

    // The footstep stays; the wrist swing and any turn are re-centred.
    CancelDrift(true);
}
