#pragma once
// A world-space, axis-aligned bound around everything CBox::PushOut can hit,
// so the contact passes skip the exact test of a point that is certainly a
// miss. Built once per step for each box a figure meets.

#include "figure/box.h"
#include "figure/vector.h"

/// Coordinates, origins and half extents up to this magnitude are ordinary: no
/// box test can overflow on them. Beyond it a point is tested exactly and a box is not bounded.
constexpr float kOrdinaryLimit = 1e30f;
/// Safely above what underflowing products can add to a computed coordinate.
constexpr float kUnderflowSlack = 1e-30f;

struct CBoxBound {
    CVector lo;  ///< world-space lower corner
    CVector hi;  ///< world-space upper corner

    /// Bound of a placed box. A box that cannot be bounded (a non-finite or
    /// degenerate frame, a size or place beyond ordinary magnitudes) gets the
    /// whole space, so it is always tested exactly.
    static CBoxBound Of(const CBox& box);
    /// The whole space: no ordinary point is excluded.
    static CBoxBound Everything();
    /// The empty bound, the start of a union.
    static CBoxBound Nothing();
    /// Grows this bound to cover b as well.
    void Include(const CBoxBound& b);

    /// True when the point is certainly a miss: it lies outside the bound on
    /// some axis. Sound only for points that IsOrdinaryPoint accepts.
    bool Excludes(const CVector& p) const {
        return p.x < lo.x || p.x > hi.x || p.y < lo.y || p.y > hi.y || p.z < lo.z || p.z > hi.z;
    }
};

/// Finite coordinates small enough that no box test can overflow on them.
/// Other points are always tested exactly.
inline bool IsOrdinaryPoint(const CVector& p) {
    return std::fabs(p.x) <= kOrdinaryLimit && std::fabs(p.y) <= kOrdinaryLimit && std::fabs(p.z) <= kOrdinaryLimit;
}
