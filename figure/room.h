#pragma once
// The walled room both figures of a world live in, with what a step reads
// from outside its own figure. z grows downward: the floor is the largest z,
// the ceiling the smallest.

#include <cstdint>

#include "figure/box.h"
#include "figure/vector.h"

/// The drawn floor plane.
constexpr float kFloorPlaneZ = 16.0f;
/// Points stop here, a little above the drawn floor.
constexpr float kRestHeightZ = 15.3f;
/// The drawn walls stand at ±kWallExtent in x and y.
constexpr float kWallExtent = 50.0f;
/// Points stay this far inside the walls.
constexpr float kWallLimit = 49.0f;
constexpr float kCeilingZ = -100.0f;
/// Shadows are drawn on this plane, just above the floor.
constexpr float kShadowPlaneZ = 15.9f;

constexpr int kObstacleCount = 6;
/// Contact margin of every obstacle.
constexpr float kObstacleMargin = 0.8f;

/// An obstacle of the room: centre and half extents.
struct CObstacleSpec {
    CVector centre;
    CVector halfExtents;
};
/// The six obstacles, in index order.
extern const CObstacleSpec kObstacles[kObstacleCount];

/// What a step meets besides the other figure, owned by the world and handed
/// down to each figure's step, so two worlds never share it. A default room
/// is empty: its boxes are unplaced and never hit.
struct CRoom {
    CBox obstacles[kObstacleCount];
    bool useGravity = true;  ///< gravity acts on the figures (the gravity option)
    float stepTimer = 0;     ///< posture passes since the last swap of stepping foot, shared by both figures

    /// Places and sizes the six obstacles of kObstacles.
    void Furnish();
};
