/*
 * Scans the body's points, then its links, once, and packs their flags into index lists and a bit
 * mask.
 */
#include "physics/step_points.h"

CStepPoints::CStepPoints(const CBody& body) {
    const bool held = body.selectionHeld != 0;
    for (int i = 0; i < kPointCount; ++i) {
        const CBodyPoint& p = body.points[i];
        if (!p.used) continue;
        used[usedCount++] = static_cast<std::uint8_t>(i);
        if (!p.IsPinned(held)) movable[movableCount++] = static_cast<std::uint8_t>(i);
    }
    // Equal counts would also accept 20 used points in other slots, so the loop below compares
    // each index.
    plain = movableCount == usedCount && usedCount == static_cast<int>(sizeof kFigureSlots / sizeof kFigureSlots[0]);
    for (int u = 0; plain && u < usedCount; ++u) plain = used[u] == kFigureSlots[u];
    for (int k = 0; k < kLinkCount; ++k) {
        const CBodyPoint& a = body.points[kLinks[k].first];
        const CBodyPoint& b = body.points[kLinks[k].second];
        // A locked end holds the other end to it even when that one is pinned too.
        bool first = !a.IsPinned(held);
        bool second = !b.IsPinned(held);
        // With both ends locked this branch wins, so only the second end moves.
        if (a.locked) {
            first = false;
            second = true;
        } else if (b.locked) {
            first = true;
            second = false;
        }
        // Widened before shifting, so 64 bits hold up to 32 links; k = 3 with only the second end
        // moving sets bit 7.
        linkMoves |= (static_cast<std::uint64_t>(first) | static_cast<std::uint64_t>(second) << 1) << (2 * k);
    }
}
