#include "figure/body.h"

// The 17 body boxes ride on the points: each is centred on its body part,
// oriented by a body or limb frame and sized from the current distances.
// A box whose frame cannot be formed this time (its points coincide) keeps
// its previous placement, so contacts never see a non-finite box.

namespace {

/// Contact margin of every body box, world units beyond the drawn surface.
constexpr float kBoxMargin = 1.4f;

constexpr int kPlacedBoxCount = 17;
/// The hip box has a slot of its own; every other box shares the slot of the point it starts at.
constexpr int kHipBox = 9;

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

    const CVector hm = Mid(P(kLeftHip), P(kRightHip));
    const CVector sp = (P(kChest) - P(kPelvis)).Normalized();

    CBoxPlacement place[kPlacedBoxCount];
    int n = 0;

    {  // trunk
        CVector a2 = (P(kPelvis) - P(kChest)).Normalized();
        CVector s = (P(kLeftShoulder) - P(kRightShoulder)).Normalized();
        CVector a0 = (s - s.Dot(a2) * a2).Normalized();
        place[n++] = {kChest, Frame(a0, a2.Cross(a0), a2), Mid(P(kPelvis), P(kChest))};
    }
    {  // hips
        CVector a0 = (P(kLeftHip) - P(kRightHip)).Normalized();
        CVector a2 = (hm - P(kPelvis)).Normalized();
        place[n++] = {kHipBox, Frame(a0, a2.Cross(a0), a2), (P(kPelvis) + hm) / 2.0f};
    }
    {  // neck
        CVector a2 = (P(kChest) - P(kHead)).Normalized();
        CVector s = (P(kSnout) - Mid(P(kChest), P(kHead))).Normalized();
        CVector a1 = s - s.Dot(a2) * a2;
        place[n++] = {kHead, Frame(a1.Cross(a2), a1, a2), Mid(P(kChest), P(kHead))};
    }
    // Collars: axis[0] toward the figure's left on both sides.
    auto collar = [&sp](const CVector& a0) {
        CVector down = -sp;
        CVector a2 = down - down.Dot(a0) * a0;
        return Frame(a0, a2.Cross(a0), a2);
    };
    CAxes f;
    place[n++] = {kLeftShoulder, collar((P(kLeftShoulder) - P(kChest)).Normalized()), Mid(P(kChest), P(kLeftShoulder))};
    UpperLimbFrame(f, kLeftShoulder, false);
    place[n++] = {kLeftElbow, f, Mid(P(kLeftShoulder), P(kLeftElbow))};
    LowerLimbFrame(f, kLeftShoulder, false);
    place[n++] = {kLeftWrist, f, Mid(P(kLeftElbow), P(kLeftWrist))};
    LimbTipFrame(f, kLeftShoulder, kLeftForePaw, false);
    place[n++] = {kLeftForePaw, f, Mid(P(kLeftWrist), P(kLeftForePaw))};
    place[n++] = {kRightShoulder, collar((P(kChest) - P(kRightShoulder)).Normalized()), Mid(P(kChest), P(kRightShoulder))};
    UpperLimbFrame(f, kRightShoulder, false);
    place[n++] = {kRightElbow, f, Mid(P(kRightShoulder), P(kRightElbow))};
    LowerLimbFrame(f, kRightShoulder, false);
    place[n++] = {kRightWrist, f, Mid(P(kRightElbow), P(kRightWrist))};
    LimbTipFrame(f, kRightShoulder, kRightForePaw, false);
    place[n++] = {kRightForePaw, f, Mid(P(kRightWrist), P(kRightForePaw))};
    UpperLimbFrame(f, kLeftHip, true);
    place[n++] = {kLeftHip, Turned(f), Mid(P(kLeftHip), P(kLeftKnee))};
    LowerLimbFrame(f, kLeftHip, true);
    place[n++] = {kLeftKnee, Turned(f), Mid(P(kLeftKnee), P(kLeftAnkle))};
    LimbTipFrame(f, kLeftHip, kLeftToe, true);
    place[n++] = {kLeftAnkle, Turned(f), Mid(P(kLeftAnkle), P(kLeftToe))};
    UpperLimbFrame(f, kRightHip, true);
    place[n++] = {kRightHip, Turned(f), Mid(P(kRightHip), P(kRightKnee))};
    LowerLimbFrame(f, kRightHip, true);
    place[n++] = {kRightKnee, Turned(f), Mid(P(kRightKnee), P(kRightAnkle))};
    LimbTipFrame(f, kRightHip, kRightToe, true);
    place[n++] = {kRightAnkle, Turned(f), Mid(P(kRightAnkle), P(kRightToe))};

    bool framed[kPlacedBoxCount];
    for (int i = 0; i < kPlacedBoxCount; ++i) {
        CBox& box = boxes[place[i].slot];
        const CBox previous = box;
        box.SetFrame(place[i].frame, place[i].centre);
        framed[i] = IsFiniteBox(box);
        if (!framed[i]) box = previous;
    }

    const float size[kPlacedBoxCount][3] = {
        {0.7f, 0.7f, dist(kPelvis, kChest) / 2.0f},    // trunk
        {0.7f, 0.7f, (hm - P(kPelvis)).Length() / 2.0f},  // hips
        {0.7f, 0.7f, dist(kChest, kHead) / 2.0f},    // neck
        {0.7f, 0.7f, 0.7f},                 // left collar
        {0.6f, 0.6f, dist(kLeftShoulder, kLeftElbow) / 2.0f},  // left upper arm
        {0.6f, 0.6f, dist(kLeftElbow, kLeftWrist) / 2.0f},  // left forearm
        {0.2f, 0.5f, 0.5f},                 // left fore paw
        {0.7f, 0.7f, 0.7f},                 // right collar
        {0.6f, 0.6f, dist(kRightShoulder, kRightElbow) / 2.0f},  // right upper arm
        {0.6f, 0.6f, dist(kRightElbow, kRightWrist) / 2.0f},  // right forearm
        {0.2f, 0.5f, 0.5f},                 // right fore paw
        {0.7f, 0.7f, dist(kLeftHip, kLeftKnee) / 2.0f},  // left thigh
        {0.7f, 0.7f, dist(kLeftKnee, kLeftAnkle) / 2.0f},  // left shin
        {0.7f, 0.2f, 1.0f},                 // left hind foot
        {0.7f, 0.7f, dist(kRightHip, kRightKnee) / 2.0f},  // right thigh
        {0.7f, 0.7f, dist(kRightKnee, kRightAnkle) / 2.0f},  // right shin
        {0.7f, 0.2f, 1.0f},                 // right hind foot
    };
    for (int i = 0; i < kPlacedBoxCount; ++i) {
        if (!framed[i]) continue;
        boxes[place[i].slot].SetSize(size[i][0], size[i][1], size[i][2], kBoxMargin);
    }
}
