#include <gtest/gtest.h>

#include "support/shared_checks.h"
#include "support/vector_expect.h"

#include "figure/body.h"

namespace {


void ExpectOrthonormal(const CAxes& f) {
    for (int i = 0; i < 3; ++i) {
        EXPECT_NEAR(f.axis[i].Length(), 1.0f, 1e-5f) << "axis " << i;
        for (int j = i + 1; j < 3; ++j) {
            EXPECT_NEAR(f.axis[i].Dot(f.axis[j]), 0.0f, 1e-5f) << "axes " << i << "," << j;
        }
    }
}

using testing_support::IsFinite;

struct Limb {
    const char* name;
    int root;
    int tip;
    bool hind;
};

constexpr Limb kLimbs[] = {
    {"left fore", 10, 13, false},
    {"right fore", 15, 18, false},
    {"left hind", 20, 23, true},
    {"right hind", 25, 28, true},
};

class FramesTest : public testing::Test {
protected:

    CVector P(int i) const { return body.points[i].position; }

    CBody body;  // home pose, untranslated
};

TEST_F(FramesTest, BodyFramesInTheHomePose) {
    const CAxes t = body.ShoulderFrame();
    const CAxes h = body.HipFrame();
    // Shoulders and hips differ only in x, so the side axes come out exact.
    EXPECT_EQ(t.axis[0], CVector(1, 0, 0));
    EXPECT_EQ(h.axis[0], CVector(1, 0, 0));

    ExpectVectorNear(t.axis[2], CVector(0, 0.05f, -2.32f).Normalized(), 1e-6f);  // pelvis to shoulders
    ExpectVectorNear(t.axis[1], t.axis[0].Cross(t.axis[2]), 1e-7f);
    ExpectVectorNear(t.axis[1], {0, 1, 0}, 0.025f);  // backward

    ExpectVectorNear(h.axis[2], CVector(0, 0.27f, -1.9f).Normalized(), 1e-6f);  // hips to pelvis
    ExpectVectorNear(h.axis[1], h.axis[0].Cross(h.axis[2]), 1e-7f);
    EXPECT_GT(h.axis[1].y, 0.98f);  // backward, tilted slightly down
    EXPECT_GT(h.axis[1].z, 0.1f);

    ExpectOrthonormal(t);
    ExpectOrthonormal(h);
}

TEST_F(FramesTest, LeftThighFrameRunsDownTheThighWithBackwardAxis1) {
    CAxes k;
    body.UpperLimbFrame(k, 20, true);
    ExpectVectorNear(k.axis[2], (P(21) - P(20)).Normalized(), 1e-7f);
    const CVector hipLine = P(25) - P(20);
    EXPECT_NEAR(k.axis[1].Dot(k.axis[2]), 0.0f, 1e-6f);
    EXPECT_NEAR(k.axis[1].Dot(hipLine), 0.0f, 1e-6f);
    EXPECT_GT(k.axis[1].y, 0.9f);
    EXPECT_GT(k.axis[0].x, 0.9f);  // to the figure's right
}

TEST_F(FramesTest, LeftFootPointsStraightForward) {
    CAxes foot;
    body.LimbTipFrame(foot, 20, 23, true);
    EXPECT_EQ(foot.axis[2], CVector(0, -1, 0));
}

TEST_F(FramesTest, ForeLimbUpperFramesHaveOppositeSideAxesAndForwardAxis1) {
    CAxes left;
    CAxes right;
    body.UpperLimbFrame(left, 10, false);
    body.UpperLimbFrame(right, 15, false);
    EXPECT_LT(left.axis[0].z, -0.95f);  // up
    EXPECT_GT(right.axis[0].z, 0.95f);  // down
    EXPECT_LT(left.axis[0].Dot(right.axis[0]), -0.95f);
    EXPECT_LT(left.axis[1].y, -0.95f);  // forward, both
    EXPECT_LT(right.axis[1].y, -0.95f);
    EXPECT_LT(left.axis[2].x, -0.95f);  // outward along each upper arm
    EXPECT_GT(right.axis[2].x, 0.95f);
}

TEST_F(FramesTest, LimbFramesAreRightHandedAndFollowTheirSegments) {
    for (const Limb& limb : kLimbs) {
        SCOPED_TRACE(limb.name);
        const int r = limb.root;
        CAxes frames[3];
        body.UpperLimbFrame(frames[0], r, limb.hind);
        body.LowerLimbFrame(frames[1], r, limb.hind);
        body.LimbTipFrame(frames[2], r, limb.tip, limb.hind);
        const int from[3] = {r, r + 1, r + 2};
        const int to[3] = {r + 1, r + 2, limb.tip};
        for (int s = 0; s < 3; ++s) {
            SCOPED_TRACE(s);
            ExpectOrthonormal(frames[s]);
            ExpectVectorNear(frames[s].axis[0].Cross(frames[s].axis[1]), frames[s].axis[2], 1e-5f);
            ExpectVectorNear(frames[s].axis[2], (P(to[s]) - P(from[s])).Normalized(), 1e-6f);
        }
        // The side axis is carried down the chain, so it turns only a little.
        EXPECT_GT(frames[0].axis[0].Dot(frames[1].axis[0]), 0.8f);
        EXPECT_GT(frames[1].axis[0].Dot(frames[2].axis[0]), 0.5f);
    }
}

TEST_F(FramesTest, LowerFrameCarriesTheSideAxisBentByTheUnscaledJointNormal) {
    // Level hips and a vertical thigh: the thigh frame is exactly x, y, z.
    struct Case {
        const char* name;
        float thighLength;
        CVector shin;
        CVector axis0, axis1;
    };
    const Case cases[] = {
        {"straight", 4, {0, 0, 5}, {1, 0, 0}, {0, 1, 0}},
        {"bent backward", 4, {0, 3, 4}, {1, 0, 0}, {0, 0.8f, -0.6f}},
        // The bend normal is not normalised: a right-angle bend below a thigh
        // longer than 9 outweighs the carried axis and flips it.
        {"sharp bend of a long thigh", 12, {0, 4, 0}, {-1, 0, 0}, {0, 0, 1}},
        // Bent sideways: the normal (0, 2.4, 0) is not along the carried x axis, and the
        // blend of the two is made perpendicular to the shin.
        {"bent sideways", 4, {3, 0, 4}, {0.7589466f, 0.3162278f, -0.5692100f}, {-0.2529822f, 0.9486833f, 0.1897367f}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        body.Reset();
        body.points[20].position = {-1, 0, 4};
        body.points[25].position = {1, 0, 4};
        body.points[21].position = P(20) + CVector(0, 0, c.thighLength);
        body.points[22].position = P(21) + c.shin;
        CAxes upper;
        body.UpperLimbFrame(upper, 20, true);
        ExpectVectorNear(upper.axis[0], {1, 0, 0}, 1e-7f);
        CAxes lower;
        body.LowerLimbFrame(lower, 20, true);
        ExpectVectorNear(lower.axis[2], c.shin.Normalized(), 1e-7f);
        ExpectVectorNear(lower.axis[0], c.axis0, 1e-6f);
        ExpectVectorNear(lower.axis[1], c.axis1, 1e-6f);
    }
}

TEST_F(FramesTest, TipFrameCarriesTheLowerSideAxisTheSameWay) {
    // Level hips, thigh and shin on one vertical line (lower axis[0] = x), foot
    // at a right angle to the shin.
    struct Case {
        const char* name;
        float shinLength;
        CVector foot;
        CVector axis0;
    };
    const Case cases[] = {
        {"foot forward", 5, {0, -1.5f, 0}, {1, 0, 0}},
        {"foot back under a long shin", 12, {0, 1.5f, 0}, {-1, 0, 0}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        body.Reset();
        body.points[20].position = {-1, 0, 4};
        body.points[25].position = {1, 0, 4};
        body.points[21].position = {-1, 0, 8};
        body.points[22].position = P(21) + CVector(0, 0, c.shinLength);
        body.points[23].position = P(22) + c.foot;
        CAxes tip;
        body.LimbTipFrame(tip, 20, 23, true);
        ExpectVectorNear(tip.axis[2], c.foot.Normalized(), 1e-7f);
        ExpectVectorNear(tip.axis[0], c.axis0, 1e-6f);
        ExpectVectorNear(tip.axis[1], {0, 0, 1}, 1e-6f);
    }
}

TEST_F(FramesTest, CoincidentSegmentEndsFallBackToFixedDirections) {
    body.points[11].position = P(10);
    CAxes upper;
    body.UpperLimbFrame(upper, 10, false);
    EXPECT_EQ(upper.axis[2], CVector(0, 0, 1));
    EXPECT_TRUE(IsFinite(upper));

    // Every point on one spot: the limb frames still come out finite.
    for (CBodyPoint& p : body.points) {
        if (p.used) p.position = {1, 2, 3};
    }
    for (const Limb& limb : kLimbs) {
        SCOPED_TRACE(limb.name);
        CAxes f;
        body.UpperLimbFrame(f, limb.root, limb.hind);
        EXPECT_TRUE(IsFinite(f));
        EXPECT_EQ(f.axis[2], CVector(0, 0, 1));
        body.LowerLimbFrame(f, limb.root, limb.hind);
        EXPECT_TRUE(IsFinite(f));
        body.LimbTipFrame(f, limb.root, limb.tip, limb.hind);
        EXPECT_TRUE(IsFinite(f));
    }
}

}  // namespace
