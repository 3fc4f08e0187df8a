#include "figure/box_bound.h"

#include <algorithm>
#include <limits>

namespace {

/// Safely above sqrt(3)·γ5 (γ5 = 5u/(1-5u), u = 2^-24), the relative error of
/// a local coordinate, and above the rounding of a frame's computed Gram matrix.
constexpr float kRound = 1e-5f;
/// Frames further than this from orthonormal (Frobenius norm of A·Aᵀ − I) are not bounded.
constexpr float kMaxSkew = 0.25f;

float Sq(float v) { return v * v; }
float Hypot3(float a, float b, float c) { return std::sqrt(a * a + b * b + c * c); }
bool IsOrdinary(float v) { return std::fabs(v) <= kOrdinaryLimit; }
float Component(const CVector& v, int i) { return i == 0 ? v.x : (i == 1 ? v.y : v.z); }

}  // namespace

// Why the bound is sound. Let A be the box's frame (rows a_k, as stored, not
// assumed orthonormal), o its origin, M_k = max(|outerMin_k|, |outerMax_k|)
// and x = p − o exactly. PushOut computes l_k = fl(fl(p − o) · a_k); with no
// overflow (ordinary points and boxes) its error is at most
// γ5·Σ_i |x_i||a_ki| + τ (τ: underflow, far below kUnderflowSlack). PushOut rejects
// unless |l_k| ≤ M_k, so a point it does not reject has
//   |(A x)_k| ≤ M_k + γ5·s·|x| + τ,      s = max_k Σ_i |a_ki|.
// With G = A·Aᵀ and ε ≥ ‖G − I‖₂ (the Frobenius norm of the computed G − I,
// widened for its own rounding), σ_min(A)² ≥ 1 − ε, so
//   |x| ≤ R = (|M| + kUnderflowSlack) / (√(1 − ε) − kRound·s),
// and with M'_k = M_k + kRound·s·R + kUnderflowSlack, since A⁻¹ = Aᵀ·G⁻¹ and
// ‖G⁻¹ − I‖₂ ≤ ε / (1 − ε),
//   |x_i| ≤ Σ_k |a_ki|·M'_k + |column i of A|·ε/(1 − ε)·|M'|.
// Half extent h_i is the smaller of the two. The float evaluation of these
// positive terms is off by a few tens of u at most, and lo = o − h, hi = o + h
// round by u·(|o| + h); widening h by 2^-10 relative and 2^-20·|o| absolute
// covers both. A point outside [lo, hi] on some axis therefore has some
// |x_i| > h_i and PushOut rejects it.
CBoxBound CBoxBound::Of(const CBox& box) {
    const CVector* a = box.axes.axis;
    const CVector m{std::max(std::fabs(box.outerMin.x), std::fabs(box.outerMax.x)),
                    std::max(std::fabs(box.outerMin.y), std::fabs(box.outerMax.y)),
                    std::max(std::fabs(box.outerMin.z), std::fabs(box.outerMax.z))};
    const CVector& o = box.origin;
    if (!IsOrdinary(m.x) || !IsOrdinary(m.y) || !IsOrdinary(m.z) || !IsOrdinary(o.x) ||
        !IsOrdinary(o.y) || !IsOrdinary(o.z)) {
        return Everything();
    }
    float skew = 0.0f;
    for (int k = 0; k < 3; ++k) {
        for (int l = 0; l < 3; ++l) skew += Sq(a[k].Dot(a[l]) - (k == l ? 1.0f : 0.0f));
    }
    const float eps = std::sqrt(skew) * (1.0f + kRound) + kRound;
    if (!(eps <= kMaxSkew)) return Everything();  // also a non-finite frame

    float s = 0.0f;
    for (int k = 0; k < 3; ++k) {
        s = std::max(s, std::fabs(a[k].x) + std::fabs(a[k].y) + std::fabs(a[k].z));
    }
    const float radius = (Hypot3(m.x, m.y, m.z) + kUnderflowSlack) / (std::sqrt(1.0f - eps) - kRound * s);
    const float grow = kRound * s * radius + kUnderflowSlack;
    const float mk[3] = {m.x + grow, m.y + grow, m.z + grow};
    const float spread = eps / (1.0f - eps) * Hypot3(mk[0], mk[1], mk[2]);

    float h[3];
    for (int i = 0; i < 3; ++i) {
        const float c[3] = {Component(a[0], i), Component(a[1], i), Component(a[2], i)};
        const float axial = std::fabs(c[0]) * mk[0] + std::fabs(c[1]) * mk[1] + std::fabs(c[2]) * mk[2];
        h[i] = std::min(radius, axial + Hypot3(c[0], c[1], c[2]) * spread);
    }
    for (int i = 0; i < 3; ++i) h[i] = h[i] * (1.0f + 0x1p-10f) + std::fabs(Component(o, i)) * 0x1p-20f + kUnderflowSlack;
    CBoxBound b;
    b.lo = {o.x - h[0], o.y - h[1], o.z - h[2]};
    b.hi = {o.x + h[0], o.y + h[1], o.z + h[2]};
    if (!b.lo.IsFinite() || !b.hi.IsFinite()) return Everything();
    return b;
}

CBoxBound CBoxBound::Everything() {
    const float inf = std::numeric_limits<float>::infinity();
    return {{-inf, -inf, -inf}, {inf, inf, inf}};
}

CBoxBound CBoxBound::Nothing() {
    const float inf = std::numeric_limits<float>::infinity();
    return {{inf, inf, inf}, {-inf, -inf, -inf}};
}

void CBoxBound::Include(const CBoxBound& b) {
    lo = {std::min(lo.x, b.lo.x), std::min(lo.y, b.lo.y), std::min(lo.z, b.lo.z)};
    hi = {std::max(hi.x, b.hi.x), std::max(hi.y, b.hi.y), std::max(hi.z, b.hi.z)};
}
