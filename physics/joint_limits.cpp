#include "figure/body.h"

// Soft angular limits of eight joints. Each joint looks at its child from its
// parent in a frame, clamps the direction into the allowed region and pulls
// the pair half a percent of the way toward it; over the 100 iterations of an
// update that is a soft limit that the links and contacts can still fight.

namespace {

/// Fraction of the way to the clamped direction per call.
constexpr float kLimitGain = 0.005f;

void ClampLeftShoulder(CVector& v) {
    if (v.x > 0) v.x = 0;  // elbow stays on the outer side
    if (v.y > 0) v.y = 0;  // and not behind the shoulder
}

void ClampRightShoulder(CVector& v) {
    if (v.x < 0) v.x = 0;
    if (v.y > 0) v.y = 0;
}

/// Hinge within 0.1 of its plane, folded forward just past a right angle,
/// over-straightened backward by at most 45 degrees.
void ClampElbow(CVector& v) {
    if (v.x < -0.1f) {
        v.x = -0.1f;
    } else if (v.x > 0.1f) {
        v.x = 0.1f;
    }
    if (-v.y > v.z) v.y = -v.z;
    if (v.z < -0.1f) v.z = -0.1f;
}

/// Knee not behind the hip; a raised thigh at most 45 degrees above level.
void ClampHip(CVector& v) {
    if (v.y > 0) v.y = 0;
    if (-v.y < v.z) v.y = -v.z;
}

/// Hinge within 0.1 of the thigh's plane, never bent forward, folded by at most 135 degrees.
void ClampKnee(CVector& v) {
    if (v.x < -0.1f) {
        v.x = -0.1f;
    } else if (v.x > 0.1f) {
        v.x = 0.1f;
    }
    if (v.y < 0) v.y = 0;
    if (-v.y > v.z) v.y = -v.z;
}

/// Pulls child toward the clamped direction seen from parent in frame f, keeping the segment length.
/// The frame's finiteness is checked by the caller (coincident body points: no direction to keep).
template <void (*clamp)(CVector&)>
void LimitJoint(CBody& body, int parentIndex, int childIndex, const CAxes& f) {
    const CBodyPoint& parent = body.points[parentIndex];
    const CBodyPoint& child = body.points[childIndex];
    CVector v = f.ToLocal(child.position, parent.position);
    float length = v.Length();
    clamp(v);
    float clampedLength = v.Length();
    if (!(clampedLength > 0)) return;  // child on parent, or every coordinate clamped away
    // The clamp limits the direction only; the length is the links' business.
    v = v * length / clampedLength;
    CVector target = f.ToWorld(v, parent.position);
    CVector d = kLimitGain * (target - child.position);
    if (!d.IsFinite()) return;
    body.Nudge(parentIndex, -d);
    body.Nudge(childIndex, d);
}

}  // namespace

void CBody::LimitJoints() {
    // Each joint sees the positions left by the joints before it.
    const CAxes torso = ShoulderFrame();
    if (torso.IsFinite()) {
        LimitJoint<ClampLeftShoulder>(*this, kLeftShoulder, kLeftElbow, torso);
        LimitJoint<ClampRightShoulder>(*this, kRightShoulder, kRightElbow, torso);
    }

    CAxes upper;
    UpperLimbFrame(upper, kLeftShoulder, false);
    if (upper.IsFinite()) LimitJoint<ClampElbow>(*this, kLeftElbow, kLeftWrist, upper);
    UpperLimbFrame(upper, kRightShoulder, false);
    if (upper.IsFinite()) LimitJoint<ClampElbow>(*this, kRightElbow, kRightWrist, upper);

    const CAxes pelvis = HipFrame();
    if (pelvis.IsFinite()) {
        LimitJoint<ClampHip>(*this, kLeftHip, kLeftKnee, pelvis);
        LimitJoint<ClampHip>(*this, kRightHip, kRightKnee, pelvis);
    }

    UpperLimbFrame(upper, kLeftHip, true);
    if (upper.IsFinite()) LimitJoint<ClampKnee>(*this, kLeftKnee, kLeftAnkle, upper);
    UpperLimbFrame(upper, kRightHip, true);
    if (upper.IsFinite()) LimitJoint<ClampKnee>(*this, kRightKnee, kRightAnkle, upper);
}
