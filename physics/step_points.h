#pragma once
// Which points one step works on. A step changes no used, locked or selected
// flag and selectionHeld does not change during it, so these sets are taken once
// per CBody::Step instead of being asked again in every solver iteration.

#include <cstdint>

#include "figure/body.h"

struct CStepPoints {
    std::uint8_t used[kPointCount];     ///< used slots, in index order
    std::uint8_t movable[kPointCount];  ///< used and not pinned, in index order
    int usedCount = 0;
    int movableCount = 0;
    /// Two bits per link k: bit 2k set when the link solver moves its first
    /// end, bit 2k + 1 when it moves its second.
    std::uint64_t linkMoves = 0;

    explicit CStepPoints(const CBody& body);
};
