#pragma once
// Checks that several test programs share: the home pose's facing, horizontal
// distance, standing, centroids, finiteness of a figure's records, and pixel
// colours.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>

#include "figure/body.h"
#include "figure/box.h"
#include "figure/vector.h"

namespace testing_support {

/// Pelvis height below which a figure counts as standing: 8 above the floor clamp (z grows downward).
constexpr float kStandingPelvisZ = 7.3f;

/// The facing of the home pose, computed independently: hip axis (1, 0, 0) × unit(mid-hip − pelvis).
inline CVector HomeForward() {
    const CVector n = CVector(0, -0.27f, 1.9f).Normalized();
    return CVector(1, 0, 0).Cross(n);
}

/// Length of d in the floor plane.
inline float Horizontal(const CVector& d) { return std::sqrt(d.x * d.x + d.y * d.y); }

/// A figure stands: its pelvis is up and its head above the pelvis.
inline ::testing::AssertionResult Stands(const CVector& pelvis, const CVector& head) {
    if (pelvis.z < kStandingPelvisZ && head.z < pelvis.z) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << "pelvis z " << pelvis.z << ", head z " << head.z;
}
inline ::testing::AssertionResult Stands(const CBody& b) { return Stands(b.points[0].position, b.points[2].position); }

/// Mean of a figure's twenty used points, as a list of positions.
template <class Positions>
CVector Centroid(const Positions& positions) {
    CVector sum{0, 0, 0};
    for (const CVector& p : positions) sum += p;
    return sum / 20.0f;
}
/// Mean of a figure's twenty used points.
inline CVector Centroid(const CBody& b) {
    CVector sum{0, 0, 0};
    for (const CBodyPoint& p : b.points) {
        if (p.used) sum += p.position;
    }
    return sum / 20.0f;
}

inline bool IsFinite(const CAxes& f) { return f.axis[0].IsFinite() && f.axis[1].IsFinite() && f.axis[2].IsFinite(); }

/// Every vector a placed box carries is finite.
inline bool IsFiniteBox(const CBox& box) {
    return IsFinite(box.axes) && box.origin.IsFinite() && box.innerMax.IsFinite() && box.outerMax.IsFinite();
}

/// Every used point and every placed box of the figure is finite.
inline bool AllFinite(const CBody& b) {
    for (const CBodyPoint& p : b.points) {
        if (p.used && !p.position.IsFinite()) return false;
    }
    for (const CBox& box : b.boxes) {
        if (box.placed && !IsFiniteBox(box)) return false;
    }
    return true;
}

/// A pixel colour.
struct Rgb {
    int r = 0, g = 0, b = 0;
    /// From 0xRRGGBB.
    static Rgb Of(unsigned c) {
        return {static_cast<int>((c >> 16) & 255u), static_cast<int>((c >> 8) & 255u), static_cast<int>(c & 255u)};
    }
    int Lum() const { return (r + g + b) / 3; }
    bool Neutral() const { return std::abs(r - g) <= 4 && std::abs(g - b) <= 4; }
};

}  // namespace testing_support
