#pragma once
// What the contact passes of one step know before they start: the boxes the
// figure can meet (the other figure's placed boxes and the room's obstacles)
// with a conservative bound around each, and which points rest. Built once
// per CBody::Step; neither the other figure's boxes, the obstacles nor any
// velocity change during the solver loop.

#include <cstdint>

#include "figure/body.h"
#include "figure/box_bound.h"

/// Points slower than this (world units per update) meet the other figure's boxes;
/// faster ones meet it only through the limb sampling.
constexpr float kRestingSpeed = 0.01f;

/// The point practically rests: it moved less than kRestingSpeed during the previous update.
inline bool IsResting(const CBodyPoint& p) { return p.velocity.Length() < kRestingSpeed; }

struct CContactBox {
    const CBox* box;
    CBoxBound bound;
    int slot;  ///< box slot in the other figure
};

struct CStepContacts {
    const CRoom* room = nullptr;
    const CBody* other = nullptr;           ///< may be null: obstacles only
    int otherCount = 0;                     ///< placed boxes of the other figure
    CContactBox otherBoxes[kPointCount];    ///< in slot order
    CBoxBound otherReach;                   ///< union of the other figure's box bounds
    CContactBox obstacles[kObstacleCount];  ///< placed obstacles, in index order
    int obstacleCount = 0;
    std::uint8_t resting[kPointCount] = {};  ///< velocity below the resting speed

    /// Bounds of other's placed boxes and the room's obstacles; resting flags of body's points.
    void Build(const CBody& body, const CBody* otherBody, const CRoom& world);
};
