#include "figure/room.h"

const CObstacleSpec kObstacles[kObstacleCount] = {
    {{-15, -15, 14}, {12, 12, 2}},  // z 12..16
    {{-15, 15, 12}, {10, 2, 4}},    // z 8..16
    {{25, -25, 15}, {7, 7, 1}},     // z 14..16, middle step
    {{15, 35, 10}, {20, 10, 6}},    // z 4..16
    {{25, -25, 16}, {15, 10, 1}},   // z 15..17, lowest step, one unit below the floor
    {{27, -27, 14}, {5, 5, 1}},     // z 13..15, top step
};

void CRoom::Furnish() {
    CAxes identity;
    for (int k = 0; k < kObstacleCount; ++k) obstacles[k].SetFrame(identity, kObstacles[k].centre);
    for (int k = 0; k < kObstacleCount; ++k) {
        const CVector& h = kObstacles[k].halfExtents;
        obstacles[k].SetSize(h.x, h.y, h.z, kObstacleMargin);
    }
}
