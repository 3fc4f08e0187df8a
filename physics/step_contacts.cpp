#include "physics/step_contacts.h"

void CStepContacts::Build(const CBody& body, const CBody* otherBody, const CRoom& world) {
    room = &world;
    other = otherBody;
    otherCount = 0;
    otherReach = CBoxBound::Nothing();
    if (other) {
        // Unplaced boxes never hit: they are left out before any arithmetic.
        for (int j = 0; j < kPointCount; ++j) {
            const CBox& box = other->boxes[j];
            if (!box.placed) continue;
            CContactBox& c = otherBoxes[otherCount++];
            c = {&box, CBoxBound::Of(box), j};
            otherReach.Include(c.bound);
        }
    }
    obstacleCount = 0;
    for (const CBox& box : world.obstacles) {
        if (box.placed) obstacles[obstacleCount++] = {&box, CBoxBound::Of(box), -1};
    }
    for (int i = 0; i < kPointCount; ++i) resting[i] = IsResting(body.points[i]) ? 1 : 0;
}
