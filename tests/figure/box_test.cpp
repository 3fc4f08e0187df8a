// The one contact query: a point against an oriented box with a margin.

#include <gtest/gtest.h>

#include "support/vector_expect.h"

#include <cstdint>

#include "figure/box.h"

namespace {

/// Identity axes at the origin, half extents 1, margin 0.5: the contact box is ±1.5.
CBox UnitBox() {
    CBox box;
    box.SetFrame(CAxes(), {0, 0, 0});
    box.SetSize(1, 1, 1, 0.5f);
    return box;
}


TEST(Box, ConstructedBoxIsUnplacedAndNeverHits) {
    CBox box;
    EXPECT_EQ(box.placed, 0);
    EXPECT_EQ(box.innerMin, CVector(-0.5f, -0.5f, -1));
    EXPECT_EQ(box.innerMax, CVector(0.5f, 0.5f, 1));
    // Origin and size are set but SetFrame is not called, so placed stays 0 and even the centre
    // point misses.
    box.origin = {0, 0, 0};
    box.SetSize(1, 1, 1, 0.5f);
    // The nines are a marker: a miss has to leave the result and the flag as the caller set them.
    CVector r{9, 9, 9};
    std::uint8_t supported = 0;
    EXPECT_FALSE(box.PushOut({0, 0, 0}, r, true, supported));
    EXPECT_EQ(r, CVector(9, 9, 9));
    EXPECT_EQ(supported, 0);
}

TEST(Box, SetSizeGrowsTheContactBoxByTheMargin) {
    CBox box;
    box.SetSize(1, 2, 3, 0.25f);
    EXPECT_EQ(box.innerMax, CVector(1, 2, 3));
    EXPECT_EQ(box.innerMin, CVector(-1, -2, -3));
    // The margin is added once on each side, 1 + 0.25 = 1.25. These values are exact in binary, so
    // plain equality works.
    EXPECT_EQ(box.outerMax, CVector(1.25f, 2.25f, 3.25f));
    EXPECT_EQ(box.outerMin, CVector(-1.25f, -2.25f, -3.25f));
}

TEST(Box, SetFrameOrthonormalisesAndPlaces) {
    CBox box;
    CAxes skewed;
    // Axis 0 is only scaled to unit length. Axis 1 loses its part along axis 0, so (1, 3, 0)
    // becomes (0, 1, 0). Axis 2 comes out as +z although -5 went in, which keeps the frame
    // right-handed.
    skewed.axis[0] = {2, 0, 0};
    skewed.axis[1] = {1, 3, 0};
    skewed.axis[2] = {0, 0, -5};
    box.SetFrame(skewed, {1, 2, 3});
    EXPECT_EQ(box.placed, 1);
    EXPECT_EQ(box.origin, CVector(1, 2, 3));
    ExpectVectorNear(box.axes.axis[0], {1, 0, 0}, 1e-5f);
    ExpectVectorNear(box.axes.axis[1], {0, 1, 0}, 1e-5f);
    ExpectVectorNear(box.axes.axis[2], {0, 0, 1}, 1e-5f);
}

TEST(Box, PointIsMovedNinetyPercentTowardTheNearestFace) {
    struct Case {
        const char* what;
        CVector point;
        CVector expected;
    };
    // The depth to the nearest face is multiplied by 0.9: from x = -1.2 the face at -1.5 is 0.3
    // away, so the point moves 0.27 to -1.47. On a boundary the depth is 0 and nothing moves.
    // Equal depths go to the lowest face number; from the centre that is 0.9 * 1.5 = 1.35 toward
    // -x.
    const Case cases[] = {
        {"face 0 (-x)", {-1.2f, 0.1f, 0.2f}, {-1.47f, 0.1f, 0.2f}},
        {"face 1 (-y)", {0.1f, -1.2f, 0.2f}, {0.1f, -1.47f, 0.2f}},
        {"face 2 (-z, top)", {0.1f, 0.2f, -1.2f}, {0.1f, 0.2f, -1.47f}},
        {"face 3 (+x)", {1.2f, 0.1f, 0.2f}, {1.47f, 0.1f, 0.2f}},
        {"face 4 (+y)", {0.1f, 1.2f, 0.2f}, {0.1f, 1.47f, 0.2f}},
        {"face 5 (+z, bottom)", {0.1f, 0.2f, 1.2f}, {0.1f, 0.2f, 1.47f}},
        {"on the +x boundary: a hit, unchanged", {1.5f, 0, 0}, {1.5f, 0, 0}},
        {"on the -z boundary", {0, 0, -1.5f}, {0, 0, -1.5f}},
        {"on the -x boundary", {-1.5f, 0.2f, 0}, {-1.5f, 0.2f, 0}},
        {"centre: six equal depths go to face 0", {0, 0, 0}, {-1.35f, 0, 0}},
        {"tie of faces 3 and 4 goes to 3", {0.5f, 0.5f, 0}, {1.4f, 0.5f, 0}},
        {"tie of faces 1 and 2 goes to 1", {0, -0.5f, -0.5f}, {0, -1.4f, -0.5f}},
    };
    const CBox box = UnitBox();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVector r;
        std::uint8_t supported = 0;
        ASSERT_TRUE(box.PushOut(c.point, r, false, supported));
        ExpectVectorNear(r, c.expected, 1e-5f);
        EXPECT_EQ(supported, 0) << "only support mode sets the flag";
    }
}

TEST(Box, PointsOutsideTheContactBoxMiss) {
    const CBox box = UnitBox();
    // One axis out of range is enough for a miss: the last point is inside in x and y and fails on
    // z alone.
    const CVector outside[] = {{1.6f, 0, 0}, {0, -1.6f, 0}, {0, 0, 1.51f}, {1.4f, 1.4f, 1.6f}};
    for (const CVector& p : outside) {
        CVector r{7, 7, 7};
        std::uint8_t supported = 0;
        EXPECT_FALSE(box.PushOut(p, r, true, supported));
        EXPECT_EQ(r, CVector(7, 7, 7)) << "result untouched on a miss";
    }
}

TEST(Box, SupportModeLiftsTopAndBottomHitsOntoTheTop) {
    struct Case {
        const char* what;
        CVector point;
        float expectedZ;
        bool supported;
    };
    // In support mode a hit nearest the bottom is sent toward the top face at -1.5 instead: 1.2 +
    // 0.9 * (-2.7) = -1.23. A hit nearest a side keeps its z and sets no flag.
    const Case cases[] = {
        {"near the bottom", {0, 0, 1.2f}, 1.2f + 0.9f * (-1.5f - 1.2f), true},
        {"near the top", {0, 0, -1.2f}, -1.47f, true},
        {"near a side", {1.2f, 0, 0.3f}, 0.3f, false},
    };
    const CBox box = UnitBox();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        CVector r;
        std::uint8_t supported = 0;
        ASSERT_TRUE(box.PushOut(c.point, r, true, supported));
        EXPECT_NEAR(r.z, c.expectedZ, 1e-5f);
        EXPECT_EQ(supported, c.supported ? 1 : 0);
    }
}

// PushOut sets the flag but does not reset it, so a caller can pass one flag through several boxes
// and must clear it before starting a new round.
TEST(Box, SupportedFlagIsNeverCleared) {
    const CBox box = UnitBox();
    CVector r;
    std::uint8_t supported = 1;
    EXPECT_FALSE(box.PushOut({5, 0, 0}, r, true, supported));
    EXPECT_EQ(supported, 1);
    EXPECT_TRUE(box.PushOut({1.2f, 0, 0}, r, true, supported));  // a side hit
    EXPECT_EQ(supported, 1);
}

TEST(Box, RotatedAndMovedBoxWorksInItsOwnFrame) {
    // Box x along world +y, box y along world -x, centred at (10, 0, 0), long along its x.
    CAxes turned;
    turned.axis[0] = {0, 1, 0};
    turned.axis[1] = {-1, 0, 0};
    turned.axis[2] = {0, 0, 1};
    CBox box;
    box.SetFrame(turned, {10, 0, 0});
    // Sizes follow the box's own axes, so with the margin the box reaches 2.5 along world y and
    // 1.5 along world x.
    box.SetSize(2, 1, 1, 0.5f);
    CVector r;
    std::uint8_t supported = 0;
    ASSERT_TRUE(box.PushOut({10, 2.2f, 0}, r, false, supported));  // box x = 2.2: face 3
    // Box x is 2.2 and its face is at 2.5, so the point moves 0.27 along world +y to 2.47.
    ExpectVectorNear(r, {10, 2.47f, 0}, 1e-5f);
    ASSERT_TRUE(box.PushOut({11.2f, 0, 0}, r, false, supported));  // box y = -1.2: face 1
    // The offset 1.2 along world x is box y = -1.2, which moves to -1.47. Box y points along world
    // -x, so this is 10 + 1.47 = 11.47.
    ExpectVectorNear(r, {11.47f, 0, 0}, 1e-5f);
    EXPECT_FALSE(box.PushOut({12.6f, 0, 0}, r, false, supported));
}

}  // namespace
