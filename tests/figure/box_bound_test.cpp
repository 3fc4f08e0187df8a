// The contact bound of a box: every point CBox::PushOut can hit lies inside
// it, whatever the frame's rounding or skew; boxes it cannot bound, and points
// it cannot judge, are left to the exact test.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>

#include "figure/box.h"
#include "figure/box_bound.h"
#include "support/seeded_random.h"

namespace {

using Random = testing_support::SeededRandom;

/// A placed, sized box; its stored frame is skewed by up to `skew` after orthonormalising.
CBox RandomBox(Random& random, float skew) {
    CBox box;
    box.SetFrame(CAxes::Of(random.Vector(1), random.Vector(1), random.Vector(1)), random.Vector(40));
    box.SetSize(random.Uniform(0.01f, 20), random.Uniform(0.01f, 20), random.Uniform(0.01f, 20),
                random.Uniform(0, 1.5f));
    // The skew goes straight into the stored axes after SetFrame, because SetFrame would
    // orthonormalise it away.
    for (CVector& a : box.axes.axis) a += random.Vector(skew);
    return box;
}

TEST(BoxBound, EveryPointABoxHitsLiesInsideItsBound) {
    // The fixed seed repeats the same sequence on each run, so a failing box and point number can
    // be found again.
    Random random(20261218);
    long hits = 0;
    for (int b = 0; b < 3000; ++b) {
        // A third of the boxes keep the frame as SetFrame left it, a third are off by
        // rounding-sized amounts, and a third are visibly skewed by up to 0.05.
        const float skew = b % 3 == 0 ? 0.0f : (b % 3 == 1 ? 1e-6f : 0.05f);
        const CBox box = RandomBox(random, skew);
        const CBoxBound bound = CBoxBound::Of(box);
        const CVector reach = box.outerMax;
        // Reaches 1.2 times the contact box's half diagonal, so samples fall on both sides of its
        // surface. With outerMax (1.5, 1.5, 1.5) that is about 2.6 * 1.2 = 3.1.
        const float r = std::sqrt(reach.Dot(reach)) * 1.2f;
        for (int n = 0; n < 400; ++n) {
            // Points near the bound's faces and the box's corners, where rounding decides.
            CVector p = box.origin + random.Vector(r);
            if (n % 4 == 0) p = box.axes.ToWorld({reach.x, reach.y, reach.z}, box.origin) + random.Vector(1e-4f);
            // Puts x exactly on a face of the bound while y and z stay random. The points with n %
            // 4 of 2 or 3 keep their plain random position.
            if (n % 4 == 1) p.x = random.Chance(0.5f) ? bound.lo.x : bound.hi.x;
            CVector out;
            std::uint8_t flag = 0;
            // The promise runs one way: a point that hits must lie inside the bound, but a point
            // inside the bound may well miss the box, so misses prove nothing.
            if (!box.PushOut(p, out, false, flag)) continue;
            ++hits;
            ASSERT_FALSE(bound.Excludes(p)) << "box " << b << " point " << n;
        }
    }
    // Guards against an empty pass: if nearly all of the 1.2 million samples missed, the assertion
    // above would hardly ever run.
    EXPECT_GT(hits, 10000);
}

TEST(BoxBound, AnOrthonormalBoxIsBoundedTightly) {
    CBox box;
    box.SetFrame(CAxes{}, {10, -5, 3});
    box.SetSize(1, 2, 3, 0.5f);
    const CBoxBound bound = CBoxBound::Of(box);
    // Each face is origin plus or minus half size and margin: 10 - 1.5 = 8.5, -5 + 2.5 = -2.5 and
    // 3 + 3.5 = 6.5. The 0.01 leaves room for a little padding.
    EXPECT_NEAR(bound.lo.x, 8.5f, 0.01f);
    EXPECT_NEAR(bound.hi.y, -2.5f, 0.01f);
    EXPECT_NEAR(bound.hi.z, 6.5f, 0.01f);
    EXPECT_TRUE(bound.Excludes({12.1f, -5, 3}));
    // The point lies on the contact face, 10 + 1.5 = 11.5, and a boundary point counts as a hit,
    // so it must not be excluded.
    EXPECT_FALSE(bound.Excludes({11.5f, -5, 3}));
}

struct Unboundable {
    const char* name;
    CVector axis0;
    CVector origin;
    float halfSize;
};

// gtest finds this by argument-dependent lookup and prints the case name instead of the raw bytes
// of the struct.
void PrintTo(const Unboundable& c, std::ostream* os) { *os << c.name; }

class UnboundableBox : public ::testing::TestWithParam<Unboundable> {};

TEST_P(UnboundableBox, GetsTheWholeSpaceSoItIsAlwaysTestedExactly) {
    const Unboundable& c = GetParam();
    CBox box;
    box.SetFrame(CAxes{}, c.origin);
    box.SetSize(c.halfSize, 1, 1, 0.5f);
    // Written after SetFrame, which would otherwise normalise the long axis and repair the
    // collapsed one before the bound saw them.
    box.axes.axis[0] = c.axis0;
    const CBoxBound bound = CBoxBound::Of(box);
    // A bound that covers all space excludes neither a very distant point nor the origin.
    EXPECT_FALSE(bound.Excludes({1e29f, -1e29f, 1e29f}));
    EXPECT_FALSE(bound.Excludes({0, 0, 0}));
}

const float kInf = std::numeric_limits<float>::infinity();
const float kNaN = std::numeric_limits<float>::quiet_NaN();

// Each case spoils one field and keeps the others at unit x axis, zero origin and half size 1. The
// names become part of the test names, so they must be unique and hold only letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(
    Cases, UnboundableBox,
    ::testing::Values(Unboundable{"nan_axis", {kNaN, 0, 0}, {0, 0, 0}, 1},
                      Unboundable{"infinite_axis", {kInf, 0, 0}, {0, 0, 0}, 1},
                      Unboundable{"collapsed_axis", {0, 1, 0}, {0, 0, 0}, 1},
                      Unboundable{"zero_axis", {0, 0, 0}, {0, 0, 0}, 1},
                      Unboundable{"long_axis", {1.5f, 0, 0}, {0, 0, 0}, 1},
                      Unboundable{"far_origin", {1, 0, 0}, {1e31f, 0, 0}, 1},
                      Unboundable{"huge_size", {1, 0, 0}, {0, 0, 0}, 1e31f},
                      Unboundable{"infinite_size", {1, 0, 0}, {0, 0, 0}, kInf}),
    [](const ::testing::TestParamInfo<Unboundable>& info) { return info.param.name; });

struct Extraordinary {
    const char* name;
    CVector point;
};

void PrintTo(const Extraordinary& c, std::ostream* os) { *os << c.name; }

class ExtraordinaryPoint : public ::testing::TestWithParam<Extraordinary> {};

// Such points can meet a box through NaN local coordinates, so no bound may judge them.
TEST_P(ExtraordinaryPoint, IsNotForTheBound) { EXPECT_FALSE(IsOrdinaryPoint(GetParam().point)); }

// The value 3e38 is still finite, below the float maximum of about 3.4e38, so a plain finiteness
// test would not be enough here.
INSTANTIATE_TEST_SUITE_P(Cases, ExtraordinaryPoint,
                         ::testing::Values(Extraordinary{"nan", {kNaN, 0, 0}},
                                           Extraordinary{"infinite", {0, -kInf, 0}},
                                           Extraordinary{"huge", {0, 0, 3e38f}}),
                         [](const ::testing::TestParamInfo<Extraordinary>& info) { return info.param.name; });

TEST(BoxBound, AnInfinitePointCanHitAnExactTestSoItIsNeverOrdinary) {
    CBox box;
    box.SetFrame(CAxes{}, {0, 0, 0});
    box.SetSize(1, 1, 1, 0.5f);
    CVector out;
    std::uint8_t flag = 0;
    // With identity axes, local x is inf * 1 + (-inf) * 0, and infinity times zero is NaN.
    // Comparisons with NaN are false, so the point is not rejected as outside.
    EXPECT_TRUE(box.PushOut({kInf, -kInf, 0}, out, false, flag));
    EXPECT_FALSE(IsOrdinaryPoint({kInf, -kInf, 0}));
}

}  // namespace
