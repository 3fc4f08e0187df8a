#include "figure/body.h"

// The 17 body boxes ride on the points: each is centred on its body part,
// oriented by a body or limb frame and sized from the current distances.
// A box whose frame cannot be formed this time (its points coincide) keeps
// its previous placement, so contacts never see a non-finite box.

namespace {

/// Contact margin of every body box, world units beyond the drawn surface.
constexpr float kBoxMargin = 1.4f;

constexpr int kPlacedBoxCount = 17;

struct CBoxPlacement {
    int slot;
    CAxes frame;
    CVector centre;
};

CVector Mid(const CVector& a, const CVector& b) { return (a + b) / 2.0f; }

CAxes Frame(const CVector& a0, const CVector& a1, const CVector& a2) {
    CAxes f;
    f.axis[0] = a0;
    f.axis[1] = a1;
    f.axis[2] = a2;
    return f;
}

/// Hind-limb boxes are turned half a turn about the segment.
CAxes Turned(CAxes f) {
    f.axis[0] = -f.axis[0];
    f.axis[1] = -f.axis[1];
    return f;
}

bool IsFiniteBox(const CBox& box) {
    return box.axes.axis[0].IsFinite() && box.axes.axis[1].IsFinite() &&
           box.axes.axis[2].IsFinite() && box.origin.IsFinite();
}

}  // namespace

void CBody::PlaceBoxes() {
    auto P = [this](int i) -> const CVector& { return points[i].position; };
    auto dist = [this](int i, int j) { return (points[i].position - points[j].position).Length(); };

    const CVector hm = Mid(P(20), P(25));
    const CVector sp = (P(1) - P(0)).Normalized();

    CBoxPlacement place[kPlacedBoxCount];
    int n = 0;

    {  // trunk
        CVector a2 = (P(0) - P(1)).Normalized();
        CVector s = (P(10) - P(15)).Normalized();
        CVector a0 = (s - s.Dot(a2) * a2).Normalized();
        place[n++] = {1, Frame(a0, a2.Cross(a0), a2), Mid(P(0), P(1))};
    }
    {  // hips
        CVector a0 = (P(20) - P(25)).Normalized();
        CVector a2 = (hm - P(0)).Normalized();
        place[n++] = {9, Frame(a0, a2.Cross(a0), a2), (P(0) + hm) / 2.0f};
    }
    {  // neck
        CVector a2 = (P(1) - P(2)).Normalized();
        CVector s = (P(3) - Mid(P(1), P(2))).Normalized();
        CVector a1 = s - s.Dot(a2) * a2;
        place[n++] = {2, Frame(a1.Cross(a2), a1, a2), Mid(P(1), P(2))};
    }
    // Collars: axis[0] toward the figure's left on both sides.
    auto collar = [&sp](const CVector& a0) {
        CVector down = -sp;
        CVector a2 = down - down.Dot(a0) * a0;
        return Frame(a0, a2.Cross(a0), a2);
    };
    CAxes f;
    place[n++] = {10, collar((P(10) - P(1)).Normalized()), Mid(P(1), P(10))};
    UpperLimbFrame(f, 10, false);
    place[n++] = {11, f, Mid(P(10), P(11))};
    LowerLimbFrame(f, 10, false);
    place[n++] = {12, f, Mid(P(11), P(12))};
    LimbTipFrame(f, 10, 13, false);
    place[n++] = {13, f, Mid(P(12), P(13))};
    place[n++] = {15, collar((P(1) - P(15)).Normalized()), Mid(P(1), P(15))};
    UpperLimbFrame(f, 15, false);
    place[n++] = {16, f, Mid(P(15), P(16))};
    LowerLimbFrame(f, 15, false);
    place[n++] = {17, f, Mid(P(16), P(17))};
    LimbTipFrame(f, 15, 18, false);
    place[n++] = {18, f, Mid(P(17), P(18))};
    UpperLimbFrame(f, 20, true);
    place[n++] = {20, Turned(f), Mid(P(20), P(21))};
    LowerLimbFrame(f, 20, true);
    place[n++] = {21, Turned(f), Mid(P(21), P(22))};
    LimbTipFrame(f, 20, 23, true);
    place[n++] = {22, Turned(f), Mid(P(22), P(23))};
    UpperLimbFrame(f, 25, true);
    place[n++] = {25, Turned(f), Mid(P(25), P(26))};
    LowerLimbFrame(f, 25, true);
    place[n++] = {26, Turned(f), Mid(P(26), P(27))};
    LimbTipFrame(f, 25, 28, true);
    place[n++] = {27, Turned(f), Mid(P(27), P(28))};

    bool framed[kPlacedBoxCount];
    for (int i = 0; i < kPlacedBoxCount; ++i) {
        CBox& box = boxes[place[i].slot];
        const CBox previous = box;
        box.SetFrame(place[i].frame, place[i].centre);
        framed[i] = IsFiniteBox(box);
        if (!framed[i]) box = previous;
    }

    const float size[kPlacedBoxCount][3] = {
        {0.7f, 0.7f, dist(0, 1) / 2.0f},    // trunk
        {0.7f, 0.7f, (hm - P(0)).Length() / 2.0f},  // hips
        {0.7f, 0.7f, dist(1, 2) / 2.0f},    // neck
        {0.7f, 0.7f, 0.7f},                 // left collar
        {0.6f, 0.6f, dist(10, 11) / 2.0f},  // left upper arm
        {0.6f, 0.6f, dist(11, 12) / 2.0f},  // left forearm
        {0.2f, 0.5f, 0.5f},                 // left fore paw
        {0.7f, 0.7f, 0.7f},                 // right collar
        {0.6f, 0.6f, dist(15, 16) / 2.0f},  // right upper arm
        {0.6f, 0.6f, dist(16, 17) / 2.0f},  // right forearm
        {0.2f, 0.5f, 0.5f},                 // right fore paw
        {0.7f, 0.7f, dist(20, 21) / 2.0f},  // left thigh
        {0.7f, 0.7f, dist(21, 22) / 2.0f},  // left shin
        {0.7f, 0.2f, 1.0f},                 // left hind foot
        {0.7f, 0.7f, dist(25, 26) / 2.0f},  // right thigh
        {0.7f, 0.7f, dist(26, 27) / 2.0f},  // right shin
        {0.7f, 0.2f, 1.0f},                 // right hind foot
    };
    for (int i = 0; i < kPlacedBoxCount; ++i) {
        if (!framed[i]) continue;
        boxes[place[i].slot].SetSize(size[i][0], size[i][1], size[i][2], kBoxMargin);
    }
}
