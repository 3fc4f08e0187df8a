#include "figure/body.h"

// Frames that follow the current points. Nothing is cached: every call reads
// the positions afresh, and the lower and tip frames rebuild the frames above
// them.
//
// The body frames and the reference directions normalise without a fallback,
// as the links keep shoulders, hips and pelvis apart. When they do meet, the
// frame comes out non-finite and the passes that use it skip the correction.

namespace {

/// Side axis carried over from the parent segment, bent toward the normal c
/// of the joint, made perpendicular to the segment direction a2.
CVector CarriedSideAxis(const CVector& parentSide, const CVector& c, const CVector& a2) {
    CVector v = (0.9f * parentSide + 0.1f * c).Normalized();
    v = v - v.Dot(a2) * a2;
    return v.NormalizedOr({1, 0, 0});
}

}  // namespace

CAxes CBody::ShoulderFrame() const {
    const CVector& left = points[kLeftShoulder].position;
    const CVector& right = points[kRightShoulder].position;
    CVector a0 = (right - left).Normalized();
    CVector m = (left + right) / 2.0f;
    CVector v = (m - points[kPelvis].position).Normalized();
    CVector a2 = (v - v.Dot(a0) * a0).Normalized();
    CAxes frame;
    frame.axis[0] = a0;
    frame.axis[1] = a0.Cross(a2);  // left-handed on purpose: axis[1] points backward
    frame.axis[2] = a2;
    return frame;
}

CAxes CBody::HipFrame() const {
    const CVector& left = points[kLeftHip].position;
    const CVector& right = points[kRightHip].position;
    CVector a0 = (right - left).Normalized();
    CVector m = (left + right) / 2.0f;
    CVector v = (points[kPelvis].position - m).Normalized();  // from the hips up to the pelvis
    CVector a2 = (v - v.Dot(a0) * a0).Normalized();
    CAxes frame;
    frame.axis[0] = a0;
    frame.axis[1] = a0.Cross(a2);
    frame.axis[2] = a2;
    return frame;
}

void CBody::UpperLimbFrame(CAxes& frame, int r, bool hind) const {
    CVector a2 = (points[r + 1].position - points[r].position).NormalizedOr({0, 0, 1});
    CVector a0;
    CVector a1;
    if (hind) {
        // Hind limbs take their side from the hip line.
        CVector ref = (points[kRightHip].position - points[kLeftHip].position).Normalized();
        a1 = a2.Cross(ref).NormalizedOr({1, 0, 0});
        a0 = a1.Cross(a2);
    } else {
        // Fore limbs take theirs from the normal of the torso plane.
        CVector shoulders = points[kRightShoulder].position - points[kLeftShoulder].position;
        CVector spine = points[kChest].position - points[kPelvis].position;
        CVector ref = shoulders.Cross(spine).Normalized();
        a0 = a2.Cross(ref).NormalizedOr({1, 0, 0});
        a1 = a2.Cross(a0);
    }
    frame.axis[0] = a0;
    frame.axis[1] = a1;
    frame.axis[2] = a2;
}

void CBody::LowerLimbFrame(CAxes& frame, int r, bool hind) const {
    CVector a2 = (points[r + 2].position - points[r + 1].position).NormalizedOr({0, 0, 1});
    CAxes p;
    UpperLimbFrame(p, r, hind);
    // Not normalised: a sharper or longer bend turns the side axis faster.
    CVector c = a2.Cross(points[r].position - points[r + 1].position);
    CVector a0 = CarriedSideAxis(p.axis[0], c, a2);
    frame.axis[0] = a0;
    frame.axis[1] = a2.Cross(a0);
    frame.axis[2] = a2;
}

void CBody::LimbTipFrame(CAxes& frame, int r, int tip, bool hind) const {
    CVector a2 = (points[tip].position - points[r + 2].position).NormalizedOr({0, 0, 1});
    CAxes p;
    LowerLimbFrame(p, r, hind);
    CVector c = a2.Cross(points[r + 1].position - points[r + 2].position);
    CVector a0 = CarriedSideAxis(p.axis[0], c, a2);
    frame.axis[0] = a0;
    frame.axis[1] = a2.Cross(a0);
    frame.axis[2] = a2;
}
