#pragma once
// The process-wide state that the simulation reads without a world pointer.
// Kept apart from the view's header so the physics and the behaviour see no
// platform type.

#include <cstdint>

class CBodyView;
class CBox;

/// The one world. Null until a view is fully constructed.
extern CBodyView* currentView;
/// Gravity acts on the figures (the gravity option).
extern bool useGravity;
/// Millisecond time of the last simulation update.
extern std::uint32_t lastUpdateTick;
// dragActive is declared with the figure (figure/body.h); stepTimer with the gait.

constexpr int kObstacleCount = 6;
/// The six obstacles of the one world, in index order; null while there is no world.
const CBox* CurrentObstacles();
