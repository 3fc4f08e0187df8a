#include "physics/step_contacts.h"

void CStepContacts::Build(const CBody& body, const CBody* otherBody, const CRoom& room) {
    other = otherBody;
    // Unplaced boxes never hit: they are left out before any arithmetic.
    otherBoxes = CBoundedBoxes<kPointCount>();
    if (other) {
        for (int j = 0; j < kPointCount; ++j) {
            if (other->boxes[j].placed) otherBoxes.Add(other->boxes[j], j);
        }
    }
    obstacles = CBoundedBoxes<kObstacleCount>();
    for (int k = 0; k < kObstacleCount; ++k) {
        if (room.obstacles[k].placed) obstacles.Add(room.obstacles[k], k);
    }
    freeCount = 0;
    for (int i = 0; i < kPointCount; ++i) {
        const CBodyPoint& p = body.points[i];
        resting[i] = IsResting(p) ? 1 : 0;
        if (p.used && !p.locked) free[freeCount++] = static_cast<std::uint8_t>(i);
    }
}
