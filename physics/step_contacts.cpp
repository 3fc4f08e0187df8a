/*
 * Gathers what the contact passes read during a step's solver loop: bounded box sets, resting
 * flags and the list of used, unlocked points.
 */
#include "physics/step_contacts.h"

void CollectPlacedBoxes(const CBody& body, CBoundedBoxes<kPointCount>& set) {
    // Unplaced boxes never hit: they are left out before any arithmetic.
    set = CBoundedBoxes<kPointCount>();
    for (int j = 0; j < kPointCount; ++j) {
        // Add stores the box's address, not a copy, so body must outlive set.
        if (body.boxes[j].placed) set.Add(body.boxes[j], j);
    }
}

void CStepContacts::Build(const CBody& body, const CBody* otherBody, const CRoom& room, CContactWatch* watchOther) {
    other = otherBody;
    watch = watchOther;
    if (other && !watch) {
        CollectPlacedBoxes(*other, otherBoxes);
    } else {
        // With count 0, All() gives (1 << 0) - 1 = 0, so even a non-ordinary point gets no
        // candidates.
        otherBoxes = CBoundedBoxes<kPointCount>();
    }
    obstacles = CBoundedBoxes<kObstacleCount>();
    for (int k = 0; k < kObstacleCount; ++k) {
        if (room.obstacles[k].placed) obstacles.Add(room.obstacles[k], k);
    }
    // A reach kept from an earlier Build holds bits that index the old sets.
    for (CSegmentReach& r : limbReach) r.kept = false;
    for (CPointReach& r : pointReach) r.kept = false;
    freeCount = 0;
    for (int i = 0; i < kPointCount; ++i) {
        const CBodyPoint& p = body.points[i];
        resting[i] = IsResting(p) ? 1 : 0;
        if (p.used && !p.locked) free[freeCount++] = static_cast<std::uint8_t>(i);
    }
}
