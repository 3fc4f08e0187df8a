#include "figure/body.h"

// The figure's anatomy as one-sided soft corrections, run once per solver
// iteration. Each correction measures the positions as the ones before it
// left them. A correction whose frame or direction cannot be formed (its
// points coincide) is skipped, so no position ever becomes non-finite.

namespace {

/// Moves point a by amount along e and point b by as much the other way; a pinned end stays.
void ShiftPair(CBody& body, int a, int b, const CVector& e, float amount) {
    body.Nudge(a, amount * e);
    body.Nudge(b, -amount * e);
}

/// Snout in front of the neck and centred on the torso; all measured before the snout moves.
void ShapeHead(CBody& body, const CAxes& t) {
    CBodyPoint* p = body.points;
    CVector d = p[kSnout].position - (p[kChest].position + p[kHead].position) / 2.0f;
    float side = d.Dot(t.axis[0]);
    CVector n;
    CVector s;
    bool headOk = (p[kHead].position - p[kChest].position).TryNormalized(n) && d.TryNormalized(s);
    CVector w;
    if (headOk) {
        CVector h = n - s.Dot(n) * s;
        CVector hu;
        headOk = h.TryNormalized(hu);  // snout on the neck line has no side axis
        if (headOk) w = s.Cross(hu);
    }
    float back = d.Dot(t.axis[1]) + 0.1f;
    if (back > 0) body.Nudge(kSnout, -back * t.axis[1]);  // the whole excess at once
    if (headOk) body.Nudge(kSnout, -0.1f * side * w);
}

/// Wrist not further back than the elbow, along the torso's backward axis.
void ShapeForearm(CBody& body, const CAxes& t, int shoulder) {
    CBodyPoint* p = body.points;
    float y1 = (p[shoulder + 1].position - p[shoulder].position).Dot(t.axis[1]);
    float y2 = (p[shoulder + 2].position - p[shoulder].position).Dot(t.axis[1]);
    if (y2 > y1) ShiftPair(body, shoulder + 1, shoulder + 2, t.axis[1], 0.1f * (y2 - y1));
}

/// Elbows outside the shoulders and forearms not pointing backward.
void ShapeArms(CBody& body, const CAxes& t) {
    CBodyPoint* p = body.points;
    // Left elbow at least 0.1 left of the left shoulder.
    float x = (p[kLeftElbow].position - p[kLeftShoulder].position).Dot(t.axis[0]);
    if (x + 0.1f > 0) ShiftPair(body, kLeftShoulder, kLeftElbow, t.axis[0], 0.1f * (x + 0.1f));
    ShapeForearm(body, t, kLeftShoulder);
    // Right elbow at least 0.1 right of the right shoulder.
    x = (p[kRightElbow].position - p[kRightShoulder].position).Dot(t.axis[0]);
    if (x - 0.1f < 0) ShiftPair(body, kRightShoulder, kRightElbow, t.axis[0], 0.1f * (x - 0.1f));
    ShapeForearm(body, t, kRightShoulder);
}

/// While the ankle is above the hip, lifts the knee and lowers the ankle by a fixed step.
/// Returns the ankle's height above the hip along the pelvis frame's up axis.
float LowerAnkleBelowHip(CBody& body, const CAxes& hips, int hip) {
    CBodyPoint* p = body.points;
    const CVector& hz = hips.axis[2];
    CVector ankle = p[hip + 2].position - p[hip].position;
    float h = ankle.Dot(hz);
    CVector unit;
    if (h > 0 && ankle.TryNormalized(unit)) {
        CVector g = unit + hz;  // not scaled by h
        body.Nudge(hip + 1, 0.1f * g);
        body.Nudge(hip + 2, -0.1f * g);
    }
    return h;
}

/// Shin within the thigh's bending plane, and the ankle drawn toward lying 1 behind the knee.
void ShapeKnee(CBody& body, const CAxes& k, int hip, const CVector& e) {
    CBodyPoint* p = body.points;
    // Sideways shin component, with e as measured before any knee correction.
    float m = 0.3f * e.Dot(k.axis[0]);
    ShiftPair(body, hip + 1, hip + 2, k.axis[0], 0.1f * m);
    float f = (p[hip + 2].position - p[hip + 1].position).Dot(k.axis[1]);
    if (f < 1) ShiftPair(body, hip + 1, hip + 2, k.axis[1], -0.1f * (1 - f));
}

/// Left hind limb: thigh forward and outward (twice), ankle down, knee bent backward.
void ShapeLeftHindLimb(CBody& body, const CAxes& hips, bool hipsOk) {
    CBodyPoint* p = body.points;
    const CVector& hx = hips.axis[0];
    const CVector& hy = hips.axis[1];
    const CVector& hz = hips.axis[2];
    // s is positive inward, b backward, u up, all measured once.
    CVector thigh = p[kLeftKnee].position - p[kLeftHip].position;
    float s = thigh.Dot(hx);
    float b = thigh.Dot(hy);
    float u = thigh.Dot(hz);
    if (hipsOk) {
        // Knee in front of the hip by its outward offset, more when raised.
        float o = b - s;
        if (u > 0) o = o + 0.5f * u;
        if (o > 0) ShiftPair(body, kLeftHip, kLeftKnee, hy, 0.1f * o);
        if (s > 0) ShiftPair(body, kLeftHip, kLeftKnee, hx, 0.1f * s);  // knee outward
        float h = LowerAnkleBelowHip(body, hips, kLeftHip);
        if (h > u) ShiftPair(body, kLeftKnee, kLeftAnkle, hz, 0.1f * (h - u));  // ankle above knee
        if (s > 0) ShiftPair(body, kLeftHip, kLeftKnee, hx, 0.1f * s);  // the left limb gets it twice
    }
    CAxes k;
    body.UpperLimbFrame(k, kLeftHip, true);
    if (k.IsFinite()) {
        CVector e = p[kLeftAnkle].position - p[kLeftKnee].position;
        // Shin at least 0.1 backward of the thigh.
        float bend = e.Dot(k.axis[1]) - 0.1f;
        if (bend < 0) ShiftPair(body, kLeftKnee, kLeftAnkle, k.axis[1], 0.1f * bend);
        ShapeKnee(body, k, kLeftHip, e);
    }
}

/// Left ankle right of its hip beyond the right ankle: the ankles are pushed apart.
/// These edits bypass the pins; the step driver puts a held ankle back at the end of the update.
void UncrossFeet(CBody& body, const CVector& hx) {
    CBodyPoint* p = body.points;
    float c1 = (p[kLeftAnkle].position - p[kLeftHip].position).Dot(hx);
    float c2 = (p[kRightAnkle].position - p[kRightKnee].position).Dot(hx);
    if (c1 > c2) {
        float q = c1 - c2;
        if (c1 > 0) p[kRightAnkle].position += 0.1f * q * hx;
        if (c2 < 0) p[kLeftAnkle].position += -0.1f * q * hx;
    }
}

/// Right hind limb: thigh forward and outward (once), ankle down, feet uncrossed, knee shaped.
void ShapeRightHindLimb(CBody& body, const CAxes& hips, bool hipsOk) {
    CBodyPoint* p = body.points;
    const CVector& hx = hips.axis[0];
    const CVector& hy = hips.axis[1];
    const CVector& hz = hips.axis[2];
    // s is positive outward here.
    CVector thigh = p[kRightKnee].position - p[kRightHip].position;
    float s = thigh.Dot(hx);
    float b = thigh.Dot(hy);
    float u = thigh.Dot(hz);
    if (hipsOk) {
        float o = b + s;
        if (u > 0) o = o + 0.5f * u;
        if (o > 0) ShiftPair(body, kRightHip, kRightKnee, hy, 0.1f * o);
        if (s < 0) ShiftPair(body, kRightHip, kRightKnee, hx, 0.1f * s);
        float h = LowerAnkleBelowHip(body, hips, kRightHip);
        if (h > u) ShiftPair(body, kRightKnee, kRightAnkle, hz, 0.1f * (h - u));
    }
    // The thigh frame is taken before the feet are uncrossed.
    CAxes k;
    body.UpperLimbFrame(k, kRightHip, true);
    if (hipsOk) UncrossFeet(body, hx);
    if (k.IsFinite()) ShapeKnee(body, k, kRightHip, p[kRightAnkle].position - p[kRightKnee].position);
}

}  // namespace

void CBody::ShapeSkeleton() {
    // Torso frame, measured once for the head and the arms.
    const CAxes t = ShoulderFrame();
    if (t.IsFinite()) {
        ShapeHead(*this, t);
        ShapeArms(*this, t);
    }
    // Pelvis frame, measured once for both hind limbs.
    const CAxes hips = HipFrame();
    const bool hipsOk = hips.IsFinite();
    ShapeLeftHindLimb(*this, hips, hipsOk);
    ShapeRightHindLimb(*this, hips, hipsOk);
    LimitJoints();
}

void CBody::ShapeSkeletonInterleaved(bool pinFree) {
    // The fore chain moves the snout and the fore limbs, the hind chain the hind
    // limbs; both only read pelvis and chest. Taking them in turn gives the same
    // positions as one after the other, with two independent chains at a time.
    const CAxes t = ShoulderFrame();
    const CAxes hips = HipFrame();
    const bool torsoOk = t.IsFinite();
    const bool hipsOk = hips.IsFinite();
    if (torsoOk) ShapeHead(*this, t);
    ShapeLeftHindLimb(*this, hips, hipsOk);
    if (torsoOk) ShapeArms(*this, t);
    ShapeRightHindLimb(*this, hips, hipsOk);
    LimitJointsFourAtATime(pinFree);
}
