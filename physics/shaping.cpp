#include "figure/body.h"

// The figure's anatomy as one-sided soft corrections, run once per solver
// iteration. Each correction measures the positions as the ones before it
// left them. A correction whose frame or direction cannot be formed (its
// points coincide) is skipped, so no position ever becomes non-finite.

namespace {

bool IsFiniteFrame(const CAxes& f) {
    return f.axis[0].IsFinite() && f.axis[1].IsFinite() && f.axis[2].IsFinite();
}

/// Moves a by amount along e and b by as much the other way; a pinned end stays.
void ShiftPair(CBodyPoint& a, CBodyPoint& b, const CVector& e, float amount) {
    a.Nudge(amount * e);
    b.Nudge(-amount * e);
}

}  // namespace

void CBody::ShapeSkeleton() {
    auto P = [this](int i) -> const CVector& { return points[i].position; };

    // Torso frame, measured once for the head and the arms.
    const CAxes t = ShoulderFrame();
    if (IsFiniteFrame(t)) {
        // Head: snout in front of the neck and centred on the torso. All of it
        // is measured before the snout moves.
        CVector d = P(3) - (P(1) + P(2)) / 2.0f;
        float side = d.Dot(t.axis[0]);
        CVector n = P(2) - P(1);
        bool headOk = n.IsNormalizable() && d.IsNormalizable();
        CVector w;
        if (headOk) {
            n = n.Normalized();
            CVector s = d.Normalized();
            CVector h = n - s.Dot(n) * s;
            headOk = h.IsNormalizable();  // snout on the neck line has no side axis
            if (headOk) w = s.Cross(h.Normalized());
        }
        float back = d.Dot(t.axis[1]) + 0.1f;
        if (back > 0) points[3].Nudge(-back * t.axis[1]);  // the whole excess at once
        if (headOk) points[3].Nudge(-0.1f * side * w);

        // Left upper arm: elbow at least 0.1 left of the shoulder.
        float x = (P(11) - P(10)).Dot(t.axis[0]);
        if (x + 0.1f > 0) ShiftPair(points[10], points[11], t.axis[0], 0.1f * (x + 0.1f));

        // Left forearm: the wrist not further back than the elbow.
        float y1 = (P(11) - P(10)).Dot(t.axis[1]);
        float y2 = (P(12) - P(10)).Dot(t.axis[1]);
        if (y2 > y1) ShiftPair(points[11], points[12], t.axis[1], 0.1f * (y2 - y1));

        // Right upper arm: elbow at least 0.1 right of the shoulder.
        x = (P(16) - P(15)).Dot(t.axis[0]);
        if (x - 0.1f < 0) ShiftPair(points[15], points[16], t.axis[0], 0.1f * (x - 0.1f));

        // Right forearm.
        y1 = (P(16) - P(15)).Dot(t.axis[1]);
        y2 = (P(17) - P(15)).Dot(t.axis[1]);
        if (y2 > y1) ShiftPair(points[16], points[17], t.axis[1], 0.1f * (y2 - y1));
    }

    // Pelvis frame, measured once for both hind limbs.
    const CAxes hips = HipFrame();
    const bool hipsOk = IsFiniteFrame(hips);
    const CVector& hx = hips.axis[0];
    const CVector& hy = hips.axis[1];
    const CVector& hz = hips.axis[2];

    // Left hind limb. s is positive inward, b backward, u up.
    CVector thigh = P(21) - P(20);
    float s = thigh.Dot(hx);
    float b = thigh.Dot(hy);
    float u = thigh.Dot(hz);
    if (hipsOk) {
        // Knee in front of the hip by its outward offset, more when raised.
        float o = b - s;
        if (u > 0) o = o + 0.5f * u;
        if (o > 0) ShiftPair(points[20], points[21], hy, 0.1f * o);

        if (s > 0) ShiftPair(points[20], points[21], hx, 0.1f * s);  // knee outward

        // Ankle above the hip: a fixed step down, not scaled by the height.
        CVector ankle = P(22) - P(20);
        float h = ankle.Dot(hz);
        if (h > 0 && ankle.IsNormalizable()) {
            CVector g = ankle.Normalized() + hz;
            points[21].Nudge(0.1f * g);
            points[22].Nudge(-0.1f * g);
        }
        if (h > u) ShiftPair(points[21], points[22], hz, 0.1f * (h - u));  // ankle above knee

        if (s > 0) ShiftPair(points[20], points[21], hx, 0.1f * s);  // the left limb gets it twice
    }
    CAxes k;
    UpperLimbFrame(k, 20, true);
    if (IsFiniteFrame(k)) {
        CVector e = P(22) - P(21);
        // Shin at least 0.1 backward of the thigh.
        float bend = e.Dot(k.axis[1]) - 0.1f;
        if (bend < 0) ShiftPair(points[21], points[22], k.axis[1], 0.1f * bend);
        // Sideways shin component, with e as measured before the bend correction.
        float m = 0.3f * e.Dot(k.axis[0]);
        ShiftPair(points[21], points[22], k.axis[0], 0.1f * m);
        // Ankle drawn toward lying 1 behind the knee.
        float f = (P(22) - P(21)).Dot(k.axis[1]);
        if (f < 1) ShiftPair(points[21], points[22], k.axis[1], -0.1f * (1 - f));
    }

    // Right hind limb. s is positive outward here.
    thigh = P(26) - P(25);
    s = thigh.Dot(hx);
    b = thigh.Dot(hy);
    u = thigh.Dot(hz);
    if (hipsOk) {
        float o = b + s;
        if (u > 0) o = o + 0.5f * u;
        if (o > 0) ShiftPair(points[25], points[26], hy, 0.1f * o);

        if (s < 0) ShiftPair(points[25], points[26], hx, 0.1f * s);

        CVector ankle = P(27) - P(25);
        float h = ankle.Dot(hz);
        if (h > 0 && ankle.IsNormalizable()) {
            CVector g = ankle.Normalized() + hz;
            points[26].Nudge(0.1f * g);
            points[27].Nudge(-0.1f * g);
        }
        if (h > u) ShiftPair(points[26], points[27], hz, 0.1f * (h - u));
    }
    UpperLimbFrame(k, 25, true);
    if (hipsOk) {
        // Feet not crossing. These edits bypass the pins; the step driver puts
        // a held ankle back at the end of the update.
        float c1 = (P(22) - P(20)).Dot(hx);
        float c2 = (P(27) - P(26)).Dot(hx);
        if (c1 > c2) {
            float q = c1 - c2;
            if (c1 > 0) points[27].position += 0.1f * q * hx;
            if (c2 < 0) points[22].position += -0.1f * q * hx;
        }
    }
    if (IsFiniteFrame(k)) {
        float m = 0.3f * (P(27) - P(26)).Dot(k.axis[0]);
        ShiftPair(points[26], points[27], k.axis[0], 0.1f * m);
        float f = (P(27) - P(26)).Dot(k.axis[1]);
        if (f < 1) ShiftPair(points[26], points[27], k.axis[1], -0.1f * (1 - f));
    }

    LimitJoints();
}
