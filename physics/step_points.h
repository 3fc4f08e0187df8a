#pragma once
// Which points one step works on. A step changes no used, locked or selected
// flag and selectionHeld does not change during it, so these sets are taken once
// per CBody::Step instead of being asked again in every solver iteration.

#include <cstdint>

#include "figure/body.h"

/// True for the points ShapeSkeleton and its joint limits can move: the snout
/// and the shoulders, elbows, wrists, hips, knees and ankles.
constexpr bool ShapedPoint(int i) {
    return i == kSnout || (i >= kLeftShoulder && i <= kLeftWrist) || (i >= kRightShoulder && i <= kRightWrist) ||
           (i >= kLeftHip && i <= kLeftAnkle) || (i >= kRightHip && i <= kRightAnkle);
}

/// The used slots of every figure, and those of them the shaping can move and cannot, in index order.
constexpr int kFigureSlots[] = {kPelvis,        kChest,       kHead,       kSnout,         kLeftShoulder,
                                kLeftElbow,     kLeftWrist,   kLeftForePaw, kRightShoulder, kRightElbow,
                                kRightWrist,    kRightForePaw, kLeftHip,   kLeftKnee,      kLeftAnkle,
                                kLeftToe,       kRightHip,    kRightKnee,  kRightAnkle,    kRightToe};
constexpr int kShapedSlots[] = {kSnout,   kLeftShoulder, kLeftElbow, kLeftWrist, kRightShoulder, kRightElbow, kRightWrist,
                                kLeftHip, kLeftKnee,     kLeftAnkle, kRightHip,  kRightKnee,     kRightAnkle};
constexpr int kUnshapedSlots[] = {kPelvis, kChest, kHead, kLeftForePaw, kRightForePaw, kLeftToe, kRightToe};

struct CStepPoints {
    std::uint8_t used[kPointCount];     ///< used slots, in index order
    std::uint8_t movable[kPointCount];  ///< used and not pinned, in index order
    int usedCount = 0;
    int movableCount = 0;
    /// The used slots are kFigureSlots and none of them is pinned.
    bool plain = false;
    /// Two bits per link k: bit 2k set when the link solver moves its first
    /// end, bit 2k + 1 when it moves its second.
    std::uint64_t linkMoves = 0;

    explicit CStepPoints(const CBody& body);
};
