/*
 * Checks the vector and frame arithmetic against hand-worked values and identities. The cross
 * product and normalising come first, because an orthonormal frame rests on both. The frame tests
 * then call Orthonormalize before converting points to local coordinates and back, since ToWorld
 * undoes ToLocal only when the rows are unit length and perpendicular. The last test builds its
 * frame orthonormal by hand and can skip that call.
 */
#include <gtest/gtest.h>

#include "support/vector_expect.h"

#include <cmath>

#include "figure/vector.h"

namespace {

// Allows 4 units in the last place per component, which near zero is almost exact; results with
// larger rounding go through ExpectVectorNear.
void ExpectVectorEq(const CVector& actual, const CVector& expected) {
    EXPECT_FLOAT_EQ(actual.x, expected.x);
    EXPECT_FLOAT_EQ(actual.y, expected.y);
    EXPECT_FLOAT_EQ(actual.z, expected.z);
}


TEST(VectorCross, FollowsTheRightHandRule) {
    struct Case {
        CVector a, b, expected;
    };
    const Case cases[] = {
        {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}},
        {{0, 1, 0}, {0, 0, 1}, {1, 0, 0}},
        {{0, 0, 1}, {1, 0, 0}, {0, 1, 0}},
        {{0, 1, 0}, {1, 0, 0}, {0, 0, -1}},
        {{2, 3, 4}, {5, 6, 7}, {-3, 6, -3}},
        {{1, 2, 3}, {2, 4, 6}, {0, 0, 0}},  // parallel
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << c.a.x << "," << c.a.y << "," << c.a.z);
        ExpectVectorEq(c.a.Cross(c.b), c.expected);
        // Swapping the operands flips the sign, so each row also checks the reverse order.
        ExpectVectorEq(c.b.Cross(c.a), -c.expected);
    }
}

TEST(VectorNormalize, UnitLengthAndFallbackForZero) {
    ExpectVectorEq(CVector(0, -3, 4).Normalized(), {0, -0.6f, 0.8f});
    EXPECT_FALSE(CVector(0, 0, 0).IsNormalizable());
    EXPECT_TRUE(CVector(0, 0, 1e-3f).IsNormalizable());
    // The fallback is returned only when there is no direction to keep; the next line shows it
    // ignored for a usable vector.
    ExpectVectorEq(CVector(0, 0, 0).NormalizedOr({0, 0, 1}), {0, 0, 1});
    ExpectVectorEq(CVector(0, 2, 0).NormalizedOr({0, 0, 1}), {0, 1, 0});
}

TEST(AxesOrthonormalize, ScaledSkewedFrameBecomesIdentity) {
    CAxes f = CAxes::Of({2, 0, 0}, {1, 3, 0}, {0, 0, -5});
    f.Orthonormalize();
    ExpectVectorEq(f.axis[0], {1, 0, 0});
    ExpectVectorEq(f.axis[1], {0, 1, 0});
    ExpectVectorEq(f.axis[2], {0, 0, 1});  // the incoming -z is replaced, right-handed
}

TEST(AxesOrthonormalize, KeepsAxis0AndGivesOrthonormalRightHandedRows) {
    // The third row is filler: Orthonormalize replaces it, so its value must not matter.
    CAxes f = CAxes::Of({0.3f, -1.2f, 0.5f}, {2, 0.4f, -0.7f}, {9, 9, 9});
    // Taken before the call, which overwrites the row.
    const CVector a0 = f.axis[0].Normalized();
    f.Orthonormalize();
    ExpectVectorNear(f.axis[0], a0, 1e-6f);
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(f.axis[i].Length(), 1.0f, 1e-6f);
        for (int j = i + 1; j < 3; ++j) EXPECT_NEAR(f.axis[i].Dot(f.axis[j]), 0.0f, 1e-6f);
    }
    // Unit length and right angles would also hold for a mirrored frame; this line settles the
    // handedness.
    ExpectVectorNear(f.axis[0].Cross(f.axis[1]), f.axis[2], 1e-6f);
}

TEST(AxesTransforms, ToWorldUndoesToLocal) {
    CAxes f = CAxes::Of({0.3f, -1.2f, 0.5f}, {2, 0.4f, -0.7f}, {0, 0, 1});
    f.Orthonormalize();
    const CVector origin(4.5f, -2.0f, 13.0f);
    const CVector points[] = {{0, 0, 0}, {1, 2, 3}, {-7.5f, 0.25f, 15.3f}, origin};
    for (const CVector& p : points) {
        ExpectVectorNear(f.ToWorld(f.ToLocal(p, origin), origin), p, 1e-5f);
    }
}

TEST(AxesTransforms, LocalCoordinatesAreDotsWithTheRows) {
    // A frame turned a quarter turn about z: x -> y, y -> -x.
    const CAxes f = CAxes::Of({0, 1, 0}, {-1, 0, 0}, {0, 0, 1});
    // The offset from the origin is (0, 2, 4); its dots with the rows give 2, 0 and 4.
    ExpectVectorEq(f.ToLocal({1, 3, 5}, {1, 1, 1}), {2, 0, 4});
    ExpectVectorEq(f.ToWorld({2, 0, 4}, {1, 1, 1}), {1, 3, 5});
    // Rotate takes no origin: 1 * (0, 1, 0) + 2 * (-1, 0, 0) + 3 * (0, 0, 1) = (-2, 1, 3).
    ExpectVectorEq(f.Rotate({1, 2, 3}), {-2, 1, 3});
}

}  // namespace
