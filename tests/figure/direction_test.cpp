// CVector::HasDirection answers, with one or two comparisons, what the link
// solver, the pair damping and TryNormalized used to ask with a finiteness
// test of every quotient. These cases hold it to the plain question for
// vectors of every magnitude, including the edges where squares underflow
// or overflow and where components are infinite or NaN.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include "figure/vector.h"
#include "support/seeded_random.h"

namespace {

using testing_support::SeededRandom;

float FromBits(std::uint32_t bits) {
    float f;
    std::memcpy(&f, &bits, sizeof f);
    return f;
}

/// The plain form: d scaled by 1/|d|, every result tested.
bool ScaledIsFinite(const CVector& d) {
    const float length = d.Length();
    const float s = 1.0f / length;
    const CVector n = d * s;
    return length != 0.0f && std::isfinite(s) && n.IsFinite();
}

/// The plain form with a division per component, as the pair damping divides.
bool DividedIsFinite(const CVector& d) {
    const float length = d.Length();
    const CVector n = d / length;
    return length != 0.0f && n.IsFinite();
}

/// A float of any sign with its exponent drawn from the whole range, subnormals,
/// zeros, infinities and NaNs included.
float AnyMagnitude(std::mt19937& engine) {
    const std::uint32_t sign = (engine() & 1u) << 31;
    const std::uint32_t exponent = engine() % 256u;
    const std::uint32_t mantissa = (engine() % 4u == 0) ? 0u : (engine() & 0x7FFFFFu);
    return FromBits(sign | (exponent << 23) | mantissa);
}

std::string Shown(const CVector& d) {
    return testing::PrintToString(d.x) + ", " + testing::PrintToString(d.y) + ", " + testing::PrintToString(d.z);
}

std::vector<CVector> EdgeVectors() {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    const float big = std::numeric_limits<float>::max();
    const float tiny = std::numeric_limits<float>::denorm_min();
    const float values[] = {0.0f, -0.0f, 1.0f, -3.5f, 1e-23f, 3e-23f, 1e-19f, 2e-19f, 1e19f, 2e19f,
                            1e-38f, tiny, big, -big, inf, -inf, nan};
    std::vector<CVector> out;
    for (float x : values) {
        for (float y : values) {
            for (float z : values) out.push_back({x, y, z});
        }
    }
    return out;
}

TEST(VectorHasDirection, AgreesWithTestingEveryQuotient) {
    std::vector<CVector> cases = EdgeVectors();
    std::mt19937 engine(20261218u);
    for (int i = 0; i < 200000; ++i) cases.push_back({AnyMagnitude(engine), AnyMagnitude(engine), AnyMagnitude(engine)});
    // Vectors near the magnitudes where the sum of squares leaves the normal range.
    SeededRandom random(7);
    for (int i = 0; i < 20000; ++i) {
        const float scale = std::ldexp(1.0f, random.Index(80) - 100 + (random.Chance(0.5f) ? 160 : 0));
        cases.push_back(random.Vector(1.0f) * scale);
    }
    for (const CVector& d : cases) {
        const bool has = d.HasDirection(d.Length());
        ASSERT_EQ(has, ScaledIsFinite(d)) << Shown(d);
        ASSERT_EQ(has, DividedIsFinite(d)) << Shown(d);
        ASSERT_EQ(d.IsNormalizable(), ScaledIsFinite(d)) << Shown(d);
        CVector unit{-7.0f, -7.0f, -7.0f};
        ASSERT_EQ(d.TryNormalized(unit), ScaledIsFinite(d)) << Shown(d);
        if (has) {
            const CVector expected = d.Normalized();
            ASSERT_EQ(std::memcmp(&unit, &expected, sizeof unit), 0) << Shown(d);
        } else {
            ASSERT_EQ(unit, CVector(-7.0f, -7.0f, -7.0f)) << Shown(d);  // left alone
        }
    }
}

TEST(VectorHasDirection, OverflowingSquaresStillHaveADirection) {
    // |d|² overflows, so 1/|d| is zero and the scaled vector is zero but finite.
    const CVector d{3e19f, 0.0f, 0.0f};
    EXPECT_TRUE(std::isinf(d.Length()));
    EXPECT_TRUE(d.HasDirection(d.Length()));
    EXPECT_FALSE(CVector(std::numeric_limits<float>::infinity(), 0, 0).HasDirection(
        std::numeric_limits<float>::infinity()));
    EXPECT_FALSE(CVector(0, 0, 0).HasDirection(0.0f));
    EXPECT_FALSE(CVector(1e-23f, 0, 0).HasDirection(CVector(1e-23f, 0, 0).Length()));  // square underflows to 0
}

}  // namespace
