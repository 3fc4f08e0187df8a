#pragma once
// Small value types of the simulation: a three-component vector and a frame
// of three axes. Single precision throughout; nothing allocates.

#include <cmath>
#if defined(__SSE2__)
#include <emmintrin.h>
#endif

/// The largest finite float: a magnitude above it is an infinity, and one not at or below it a NaN too.
constexpr float kLargestFloat = 3.40282347e38f;

/// A point or direction in world units (x, y on the floor, z downward).
struct CVector {
    float x = 0.0f;
    float y = 0.0f;
    float z = 0.0f;

    CVector() = default;
    constexpr CVector(float x_, float y_, float z_) : x(x_), y(y_), z(z_) {}

    CVector operator+(const CVector& b) const { return {x + b.x, y + b.y, z + b.z}; }
    CVector operator-(const CVector& b) const { return {x - b.x, y - b.y, z - b.z}; }
    CVector operator-() const { return {-x, -y, -z}; }
    /// Scales each component by s.
    CVector operator*(float s) const { return {x * s, y * s, z * s}; }
    /// Divides each component by s (means are sums divided by the count).
    CVector operator/(float s) const { return {x / s, y / s, z / s}; }
    CVector& operator+=(const CVector& b) { x += b.x; y += b.y; z += b.z; return *this; }
    CVector& operator-=(const CVector& b) { x -= b.x; y -= b.y; z -= b.z; return *this; }
    bool operator==(const CVector& b) const { return x == b.x && y == b.y && z == b.z; }
    bool operator!=(const CVector& b) const { return !(*this == b); }

    /// Dot product, summed x, y, z in that order.
    float Dot(const CVector& b) const { return x * b.x + y * b.y + z * b.z; }
    /// Euclidean length.
    float Length() const { return std::sqrt(x * x + y * y + z * z); }
    /// this × b (right-handed).
    CVector Cross(const CVector& b) const {
        return {y * b.z - z * b.y, z * b.x - x * b.z, x * b.y - y * b.x};
    }
    /// The vector times 1/|v|, the reciprocal computed once. Unguarded: a zero
    /// vector gives non-finite components, so callers that can meet one use
    /// NormalizedOr or IsNormalizable first.
    CVector Normalized() const {
        float s = 1.0f / std::sqrt(x * x + y * y + z * z);
        return {x * s, y * s, z * s};
    }
    /// True when Normalized() gives finite components.
    bool IsNormalizable() const { return HasDirection(Length()); }
    /// Writes Normalized() to unit and returns true when it is finite (IsNormalizable);
    /// otherwise leaves unit alone. One square root and one division for both.
    bool TryNormalized(CVector& unit) const {
        const float length = Length();
        const float s = 1.0f / length;
        if (!HasDirection(length)) return false;
        unit = {x * s, y * s, z * s};
        return true;
    }
    /// With length = Length(): true exactly when this / length and this · (1 / length)
    /// are finite in every component (and so is 1 / length), for every input, at
    /// the cost of one or two comparisons instead of four finiteness tests.
    ///
    /// Why. A finite non-zero length is at least sqrt(2^-149) > 2^-75, so 1/length
    /// is finite and below 2^75; a component whose square is normal is at most
    /// length·(1 + 2^-22), one whose square is not is below 2^-63: either way each
    /// quotient is far from overflow. A zero or NaN length gives 0/0, x/0 or NaN.
    /// An infinite length comes from an infinite (or NaN) component, whose
    /// quotient is NaN, or from squares of finite components that overflow, whose
    /// quotients are all zero: only then is the vector itself tested.
    bool HasDirection(float length) const {
        return length > 0.0f && (length <= kLargestFloat || IsFinite());
    }
    /// Normalized(), or fallback when the vector has no usable direction.
    CVector NormalizedOr(const CVector& fallback) const {
        CVector u = fallback;
        TryNormalized(u);
        return u;
    }
    bool IsFinite() const { return std::isfinite(x) && std::isfinite(y) && std::isfinite(z); }
};

/// s · v, the same products as v · s.
inline CVector operator*(float s, const CVector& v) { return v * s; }

#if defined(__SSE2__)
/// x, y, z of a vector in the low three lanes (the fourth is zero), loaded the
/// way StoreLanes writes them, so a store feeds the next load directly.
inline __m128 LoadLanes(const CVector& v) {
    const __m128 xy = _mm_castpd_ps(_mm_load_sd(reinterpret_cast<const double*>(&v.x)));
    return _mm_movelh_ps(xy, _mm_load_ss(&v.z));
}

/// Writes the low three lanes to x, y, z.
inline void StoreLanes(CVector& v, __m128 lanes) {
    _mm_storel_pi(reinterpret_cast<__m64*>(&v.x), lanes);
    _mm_store_ss(&v.z, _mm_movehl_ps(lanes, lanes));
}
#endif

/// A frame of three rows. As a rotation, (a, b, c) stands for
/// a·axis[0] + b·axis[1] + c·axis[2].
struct CAxes {
    CVector axis[3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};

    /// The frame with these three axes, as given.
    static CAxes Of(const CVector& a0, const CVector& a1, const CVector& a2) {
        CAxes f;
        f.axis[0] = a0;
        f.axis[1] = a1;
        f.axis[2] = a2;
        return f;
    }

    /// Coordinates of point in the frame placed at origin.
    CVector ToLocal(const CVector& point, const CVector& origin) const {
        CVector d = point - origin;
        return {d.Dot(axis[0]), d.Dot(axis[1]), d.Dot(axis[2])};
    }
    /// local.x·axis[0] + local.y·axis[1] + local.z·axis[2] + origin.
    CVector ToWorld(const CVector& local, const CVector& origin) const {
        return Rotate(local) + origin;
    }
    /// local.x·axis[0] + local.y·axis[1] + local.z·axis[2] (a direction).
    CVector Rotate(const CVector& local) const {
        return axis[0] * local.x + axis[1] * local.y + axis[2] * local.z;
    }
    /// Unit rows, axis[1] made perpendicular to axis[0], axis[2] = axis[0] × axis[1].
    void Orthonormalize();
    /// All nine components finite; comparisons only, four at a time where the machine can.
    bool IsFinite() const {
#if defined(__SSE2__)
        static_assert(sizeof(CVector) == 3 * sizeof(float), "the rows are nine floats in a row");
        const float* f = &axis[0].x;
        const __m128 magnitude = _mm_castsi128_ps(_mm_set1_epi32(0x7FFFFFFF));
        const __m128 largest = _mm_set1_ps(kLargestFloat);
        // |v| <= largest fails for infinities and NaNs alike.
        const __m128 first = _mm_cmple_ps(_mm_and_ps(_mm_loadu_ps(f), magnitude), largest);
        const __m128 second = _mm_cmple_ps(_mm_and_ps(_mm_loadu_ps(f + 4), magnitude), largest);
        return _mm_movemask_ps(_mm_and_ps(first, second)) == 0xF && std::isfinite(f[8]);
#else
        return axis[0].IsFinite() && axis[1].IsFinite() && axis[2].IsFinite();
#endif
    }
};
