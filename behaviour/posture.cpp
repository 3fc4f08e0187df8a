// The posture controller: keeps a figure on its feet by itself, once per
// update after the velocities were measured, so its edits become part of the
// next update's motion. Every phase that moves points is bracketed by
// SaveState and CancelDrift; the gait closes the pass.

#include <cmath>
#include <initializer_list>

#include "figure/body.h"

namespace {

/// Pulls the fore paw toward the straight continuation of the forearm; the wrist takes the other share.
void StraightenForePaw(CBody& body, int elbow) {
    const int wrist = elbow + 1;
    const int paw = elbow + 2;
    CVector& w = body.points[wrist].position;
    CVector& p = body.points[paw].position;
    const CVector forearm = w - body.points[elbow].position;
    if (!forearm.IsNormalizable()) return;  // elbow on the wrist: no forearm direction
    const float r = (body.points[wrist].homePosition - body.points[paw].homePosition).Length();
    const CVector target = w + forearm.Normalized() * r;
    const CVector d = (p - target) * 0.2f;
    p -= d;
    w += d;
}

/// Pulls the toe toward where a foot set square to the shin would put it; the ankle takes the other share.
void StraightenToe(CBody& body, int ankle, const CVector& back) {
    const int toe = ankle + 1;
    if (!back.IsFinite()) return;  // a shin frame without a direction moves nothing
    CVector& a = body.points[ankle].position;
    CVector& t = body.points[toe].position;
    const float r = (body.points[ankle].homePosition - body.points[toe].homePosition).Length();
    const CVector target = a - back * r;
    const CVector d = (t - target) * 0.2f;
    t -= d;
    a += d;
}

bool AnyFootGrounded(const CBody& body) {
    return body.points[kLeftAnkle].grounded || body.points[kLeftToe].grounded ||
           body.points[kRightAnkle].grounded || body.points[kRightToe].grounded;
}

/// Centroid and mean velocity of the used points, the velocity's vertical part dropped.
void MeasureMotion(CBody& body) {
    CVector positionSum{0, 0, 0};
    CVector velocitySum{0, 0, 0};
    int n = 0;
    for (const CBodyPoint& p : body.points) {
        if (!p.used) continue;
        positionSum += p.position;
        velocitySum += p.velocity;
        ++n;
    }
    if (n == 0) return;
    body.centroid = positionSum / static_cast<float>(n);
    body.meanVel = velocitySum / static_cast<float>(n);
    body.meanVel.z = 0;
}

/// The surface under the centroid: the floor, or the top of an obstacle it lies in.
void FindSupport(CBody& body, const CRoom& room) {
    body.supportPoint = {body.centroid.x, body.centroid.y, kRestHeightZ};
    for (const CBox& obstacle : room.obstacles) {
        CVector pushed;
        std::uint8_t supported = 0;
        if (obstacle.PushOut(body.supportPoint, pushed, true, supported)) {
            body.supportPoint = pushed;
        }
    }
}

/// Paws and toes straightened, pinned or not.
void StraightenLimbEnds(CBody& body) {
    body.SaveState();
    StraightenForePaw(body, kLeftElbow);
    StraightenForePaw(body, kRightElbow);
    CAxes leftShin;
    CAxes rightShin;
    body.LowerLimbFrame(leftShin, kLeftHip, true);
    body.LowerLimbFrame(rightShin, kRightHip, true);
    StraightenToe(body, kLeftAnkle, leftShin.axis[1]);
    StraightenToe(body, kRightAnkle, rightShin.axis[1]);
    body.CancelDrift(false);
}

/// Crawling with the head hanging low: the front is pushed up on the fore paws.
void PushUpHeadLow(CBody& body) {
    CBodyPoint* p = body.points;
    // Height of the head over the hips in the home pose (7), against its height over z = 14.
    const float hipToHead =
        (p[kLeftHip].homePosition.z + p[kRightHip].homePosition.z) / 2.0f - p[kHead].homePosition.z;
    const bool headLow = hipToHead - (14.0f - p[kHead].position.z) > 1.0f;
    const bool onForePaw = p[kLeftForePaw].grounded || p[kRightForePaw].grounded;
    const bool frontDown = p[kChest].grounded || p[kHead].grounded;
    if (!headLow || !onForePaw || frontDown) return;

    body.SaveState();
    for (int i : {kChest, kHead, kLeftShoulder, kRightShoulder}) {
        if (!body.IsPinned(i)) p[i].position.z -= 0.2f;
    }
    body.CancelDrift(false);
}

/// Raises the upper body over the support, and its pelvis halfway toward the point above it.
void Lift(CBody& body, const CVector& d) {
    const CBodyPoint& pelvis = body.points[kPelvis];
    // Rise fast while far above the support, gently near it.
    const float lift = std::fabs(body.supportPoint.z - pelvis.position.z) <= 6.0f ? 0.4f : 0.9f;
    for (int i : {kPelvis, kChest, kHead, kLeftShoulder, kRightShoulder}) {
        CBodyPoint& p = body.points[i];
        if (p.locked) continue;  // a dragged point is lifted too
        p.position.x += 0.5f * d.x;
        p.position.y += 0.5f * d.y;
        p.position.z -= lift;
    }
}

/// Leans the pelvis back over the hips and takes half its velocity away.
void Balance(CBody& body) {
    CBodyPoint& pelvis = body.points[kPelvis];
    const CVector midHip = (body.points[kLeftHip].position + body.points[kRightHip].position) * 0.5f;
    const CVector toHips = midHip - pelvis.position;
    if (!toHips.IsNormalizable()) return;  // pelvis on the hip line: no lean to correct
    const CVector a = toHips.Normalized();
    if (!pelvis.locked) {
        pelvis.position.x += a.x;
        pelvis.position.y += a.y;
        pelvis.position.z -= 0.3f;
        pelvis.position -= pelvis.velocity * 0.5f;
    }
    for (int i : {kLeftHip, kRightHip}) {
        CBodyPoint& p = body.points[i];
        if (p.locked) continue;
        p.position.x -= a.x;
        p.position.y -= a.y;
    }
}

/// With a leg under the body and a foot down, lifts the upper body or balances the pelvis.
void StandUp(CBody& body) {
    const CBodyPoint* p = body.points;
    const bool legDown = p[kLeftKnee].position.z - p[kLeftHip].position.z > 1.0f ||
                         p[kRightKnee].position.z - p[kRightHip].position.z > 1.0f;
    if (body.relaxed || !legDown) return;

    body.SaveState();
    if (AnyFootGrounded(body)) {
        const CBodyPoint& pelvis = p[kPelvis];
        // Where the pelvis is heading, against the point above the support.
        const CVector heading = pelvis.position + pelvis.velocity;
        const CVector d{body.supportPoint.x - heading.x, body.supportPoint.y - heading.y, 0};
        const bool upright = pelvis.position.z > p[kChest].position.z;
        if (!upright || d.Length() <= 0.8f) {
            Lift(body, d);
        } else {
            Balance(body);
        }
    }
    body.CancelDrift(false);
}

/// Pulls the chest halfway back between the shoulders.
void CentreChest(CBody& body) {
    CBodyPoint* p = body.points;
    body.SaveState();
    const CVector midShoulder = (p[kLeftShoulder].position + p[kRightShoulder].position) * 0.5f;
    const CVector e = (p[kChest].position - midShoulder) * 0.5f;
    if (!body.IsPinned(kChest)) p[kChest].position -= e;
    if (!body.IsPinned(kLeftShoulder)) p[kLeftShoulder].position += e * 0.01f;
    if (!body.IsPinned(kRightShoulder)) p[kRightShoulder].position += e * 0.01f;
    body.CancelDrift(false);
}

}  // namespace

void CBody::ControlPosture(const CBody& other, CRoom& room, CStepPath path) {
    // Census first: the phases below move the points the flags belong to.
    const int feetDown = ((points[kLeftAnkle].grounded || points[kLeftToe].grounded) ? 1 : 0) +
                         ((points[kRightAnkle].grounded || points[kRightToe].grounded) ? 1 : 0);
    int forePointsDown = 0;
    for (int i = kLeftShoulder; i < kLeftHip; ++i) {  // the fore-limb slots
        if (points[i].used && points[i].grounded) ++forePointsDown;
    }

    MeasureMotion(*this);
    FindSupport(*this, room);
    if (path == CStepPath::kCulled) {
        DampPairDistancesInWaves();
    } else {
        DampPairDistances();
    }
    StraightenLimbEnds(*this);
    PushUpHeadLow(*this);
    StandUp(*this);
    CentreChest(*this);
    Gait(other, room, feetDown, forePointsDown);
}
