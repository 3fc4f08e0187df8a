#include "figure/body.h"

// The 17 body boxes ride on the points: each is centred on its body part,
// oriented by a body or limb frame and sized from the current distances.
// A box whose frame cannot be formed this time (its points coincide) keeps
// its previous placement, so contacts never see a non-finite box.

namespace {

/// Contact margin of every body box, world units beyond the drawn surface.
constexpr float kBoxMargin = 1.4f;

static_assert(kPlacedBoxCount == 17, "one row per body box");
/// The hip box has a slot of its own; every other box shares the slot of the point it starts at.
constexpr int kHipBox = 9;

/// One box: where it goes, how it is turned and how large it is drawn.
struct CBoxPlacement {
    int slot;
    CAxes frame;
    CVector centre;
    CVector halfSize;
};

CVector Mid(const CVector& a, const CVector& b) { return (a + b) / 2.0f; }

/// Hind-limb boxes are turned half a turn about the segment.
CAxes Turned(CAxes f) {
    f.axis[0] = -f.axis[0];
    f.axis[1] = -f.axis[1];
    return f;
}

/// Along the spine toward the pelvis, axis[0] toward the left shoulder.
CAxes TrunkFrame(const CVector& pelvis, const CVector& chest, const CVector& left, const CVector& right) {
    CVector a2 = (pelvis - chest).Normalized();
    CVector s = (left - right).Normalized();
    CVector a0 = (s - s.Dot(a2) * a2).Normalized();
    return CAxes::Of(a0, a2.Cross(a0), a2);
}

/// From the pelvis toward the middle of the hips, axis[0] toward the left hip.
CAxes HipsFrame(const CVector& pelvis, const CVector& leftHip, const CVector& rightHip, const CVector& midHip) {
    CVector a0 = (leftHip - rightHip).Normalized();
    CVector a2 = (midHip - pelvis).Normalized();
    return CAxes::Of(a0, a2.Cross(a0), a2);
}

/// From the head toward the chest, axis[1] toward the snout.
CAxes NeckFrame(const CVector& chest, const CVector& head, const CVector& snout) {
    CVector a2 = (chest - head).Normalized();
    CVector s = (snout - Mid(chest, head)).Normalized();
    CVector a1 = s - s.Dot(a2) * a2;
    return CAxes::Of(a1.Cross(a2), a1, a2);
}

/// Collars: axis[0] toward the figure's left on both sides, axis[2] down the spine.
CAxes CollarFrame(const CVector& spine, const CVector& a0) {
    CVector down = -spine;
    CVector a2 = down - down.Dot(a0) * a0;
    return CAxes::Of(a0, a2.Cross(a0), a2);
}

bool IsFiniteBox(const CBox& box) {
    return box.axes.axis[0].IsFinite() && box.axes.axis[1].IsFinite() &&
           box.axes.axis[2].IsFinite() && box.origin.IsFinite();
}

/// Frames and sizes the box, unless the frame came out non-finite: then the box
/// stays as it was and the result is false.
bool Place(CBox& box, const CBoxPlacement& row) {
    const CBox previous = box;
    box.SetFrame(row.frame, row.centre);
    if (!IsFiniteBox(box)) {
        box = previous;
        return false;
    }
    box.SetSize(row.halfSize.x, row.halfSize.y, row.halfSize.z, kBoxMargin);
    return true;
}

}  // namespace

void CBody::PlaceBoxes() { PlaceBoxRows(kAllBoxRows); }

void CBody::PlaceBoxesAfter(const CPlacementHistory& history) {
    // Nothing reads a figure's own boxes during its own step, so the placements
    // of the solver loop matter only where this one cannot form a frame: such a
    // box keeps the latest of them that could, as if they had all run.
    std::uint32_t kept = PlaceBoxRows(kAllBoxRows);
    if (kept == 0) return;
    CVector now[kPointCount];
    for (int i = 0; i < kPointCount; ++i) now[i] = points[i].position;
    for (int h = history.count - 1; h >= 0 && kept != 0; --h) {
        for (int i = 0; i < kPointCount; ++i) points[i].position = history.At(h, i);
        kept = PlaceBoxRows(kept);
    }
    for (int i = 0; i < kPointCount; ++i) points[i].position = now[i];
}

std::uint32_t CBody::PlaceBoxRows(std::uint32_t rows) {
    auto P = [this](int i) -> const CVector& { return points[i].position; };
    auto half = [this](int i, int j) { return (points[i].position - points[j].position).Length() / 2.0f; };

    const CVector hm = Mid(P(kLeftHip), P(kRightHip));
    const CVector sp = (P(kChest) - P(kPelvis)).Normalized();

    CAxes leftUpperArm, leftForearm, leftForePaw, rightUpperArm, rightForearm, rightForePaw;
    UpperLimbFrame(leftUpperArm, kLeftShoulder, false);
    LowerLimbFrame(leftForearm, kLeftShoulder, false);
    LimbTipFrame(leftForePaw, kLeftShoulder, kLeftForePaw, false);
    UpperLimbFrame(rightUpperArm, kRightShoulder, false);
    LowerLimbFrame(rightForearm, kRightShoulder, false);
    LimbTipFrame(rightForePaw, kRightShoulder, kRightForePaw, false);
    CAxes leftThigh, leftShin, leftFoot, rightThigh, rightShin, rightFoot;
    UpperLimbFrame(leftThigh, kLeftHip, true);
    LowerLimbFrame(leftShin, kLeftHip, true);
    LimbTipFrame(leftFoot, kLeftHip, kLeftToe, true);
    UpperLimbFrame(rightThigh, kRightHip, true);
    LowerLimbFrame(rightShin, kRightHip, true);
    LimbTipFrame(rightFoot, kRightHip, kRightToe, true);

    const CBoxPlacement place[kPlacedBoxCount] = {
        // slot, frame, centre, half-sizes
        {kChest, TrunkFrame(P(kPelvis), P(kChest), P(kLeftShoulder), P(kRightShoulder)),
         Mid(P(kPelvis), P(kChest)), {0.7f, 0.7f, half(kPelvis, kChest)}},
        {kHipBox, HipsFrame(P(kPelvis), P(kLeftHip), P(kRightHip), hm),
         (P(kPelvis) + hm) / 2.0f, {0.7f, 0.7f, (hm - P(kPelvis)).Length() / 2.0f}},
        {kHead, NeckFrame(P(kChest), P(kHead), P(kSnout)),
         Mid(P(kChest), P(kHead)), {0.7f, 0.7f, half(kChest, kHead)}},
        {kLeftShoulder, CollarFrame(sp, (P(kLeftShoulder) - P(kChest)).Normalized()),
         Mid(P(kChest), P(kLeftShoulder)), {0.7f, 0.7f, 0.7f}},
        {kLeftElbow, leftUpperArm, Mid(P(kLeftShoulder), P(kLeftElbow)), {0.6f, 0.6f, half(kLeftShoulder, kLeftElbow)}},
        {kLeftWrist, leftForearm, Mid(P(kLeftElbow), P(kLeftWrist)), {0.6f, 0.6f, half(kLeftElbow, kLeftWrist)}},
        {kLeftForePaw, leftForePaw, Mid(P(kLeftWrist), P(kLeftForePaw)), {0.2f, 0.5f, 0.5f}},
        {kRightShoulder, CollarFrame(sp, (P(kChest) - P(kRightShoulder)).Normalized()),
         Mid(P(kChest), P(kRightShoulder)), {0.7f, 0.7f, 0.7f}},
        {kRightElbow, rightUpperArm, Mid(P(kRightShoulder), P(kRightElbow)),
         {0.6f, 0.6f, half(kRightShoulder, kRightElbow)}},
        {kRightWrist, rightForearm, Mid(P(kRightElbow), P(kRightWrist)), {0.6f, 0.6f, half(kRightElbow, kRightWrist)}},
        {kRightForePaw, rightForePaw, Mid(P(kRightWrist), P(kRightForePaw)), {0.2f, 0.5f, 0.5f}},
        {kLeftHip, Turned(leftThigh), Mid(P(kLeftHip), P(kLeftKnee)), {0.7f, 0.7f, half(kLeftHip, kLeftKnee)}},
        {kLeftKnee, Turned(leftShin), Mid(P(kLeftKnee), P(kLeftAnkle)), {0.7f, 0.7f, half(kLeftKnee, kLeftAnkle)}},
        {kLeftAnkle, Turned(leftFoot), Mid(P(kLeftAnkle), P(kLeftToe)), {0.7f, 0.2f, 1.0f}},
        {kRightHip, Turned(rightThigh), Mid(P(kRightHip), P(kRightKnee)), {0.7f, 0.7f, half(kRightHip, kRightKnee)}},
        {kRightKnee, Turned(rightShin), Mid(P(kRightKnee), P(kRightAnkle)),
         {0.7f, 0.7f, half(kRightKnee, kRightAnkle)}},
        {kRightAnkle, Turned(rightFoot), Mid(P(kRightAnkle), P(kRightToe)), {0.7f, 0.2f, 1.0f}},
    };
    std::uint32_t kept = 0;
    for (int k = 0; k < kPlacedBoxCount; ++k) {
        const std::uint32_t bit = 1u << k;
        if ((rows & bit) && !Place(boxes[place[k].slot], place[k])) kept |= bit;
    }
    return kept;
}
