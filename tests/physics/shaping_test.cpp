#include <gtest/gtest.h>

#include "support/shared_checks.h"
#include "support/vector_expect.h"

#include <functional>
#include <initializer_list>
#include <ostream>
#include <string>

#include "figure/body.h"

namespace {


using testing_support::AllFinite;

class ShapingTest : public testing::Test {
protected:

    CVector P(int i) const { return body.points[i].position; }
    CVector Moved(int i) const { return P(i) - home.points[i].position; }
    /// Call after editing the pose, so Moved() measures the pass alone.
    void Snapshot() { home = body; }

    CBody body;  // home pose, untranslated
    CBody home;
};

TEST_F(ShapingTest, HomePoseThighsAreDrawnForwardByTheirBackwardAndOutwardOffsets) {
    Snapshot();
    const CAxes h = body.HipFrame();
    body.ShapeSkeleton();
    // Knee 1.2 behind and 0.32 outside its hip: hip and knee shift by about
    // 0.1 x 1.52 (plus the hip limit's half percent of 1.2 on the hip).
    for (int hip : {20, 25}) {
        SCOPED_TRACE(hip);
        const CVector t = home.points[hip + 1].position - home.points[hip].position;
        const float outward = hip == 20 ? -t.Dot(h.axis[0]) : t.Dot(h.axis[0]);
        EXPECT_NEAR(outward, 0.32f, 1e-5f);
        const float shift = 0.1f * (t.Dot(h.axis[1]) + outward);
        EXPECT_NEAR(shift, 0.152f, 1e-3f);
        EXPECT_NEAR(Moved(hip).Dot(h.axis[1]), shift, 0.007f);
        EXPECT_GT(Moved(hip).Dot(h.axis[1]), shift);
    }
}

TEST_F(ShapingTest, HomePoseLeavesHeadArmsPawsAndToesToTheJointLimits) {
    Snapshot();
    body.ShapeSkeleton();
    // Snout centred and in front of the neck: untouched, as are the parts the pass never edits.
    for (int i : {0, 1, 2, 3, 13, 18, 23, 28}) EXPECT_EQ(P(i), home.points[i].position) << i;
    // The arm corrections are inactive, so the arms match a bare joint-limit call.
    CBody limitsOnly = home;
    limitsOnly.LimitJoints();
    for (int i : {10, 11, 12, 15, 16, 17}) {
        EXPECT_EQ(P(i), limitsOnly.points[i].position) << i;
    }
}

TEST_F(ShapingTest, PinnedKneeStaysWhileItsHipTakesItsShare) {
    body.SetLocked(21, true);
    Snapshot();
    const CAxes h = body.HipFrame();
    body.ShapeSkeleton();
    EXPECT_EQ(P(21), home.points[21].position);
    EXPECT_NEAR(Moved(20).Dot(h.axis[1]), 0.152f, 0.008f);
}

TEST_F(ShapingTest, KneeIsKeptInFrontOfTheHipByItsOutwardOffsetAndHalfItsRise) {
    // Left knee placed at (side, back, up) in the pelvis frame and pinned; the
    // hip takes the whole 0.1 share of the correction (plus at most a hip-limit step).
    struct Case {
        const char* name;
        CVector offset;
        float shift;
    };
    const Case cases[] = {
        {"raised in front", {0, -0.5f, 2}, 0.05f},
        {"level, well in front", {0, -1, -4}, 0},
        {"in front but further out", {-0.5f, -0.3f, -4}, 0.02f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        body.Reset();
        const CAxes h = body.HipFrame();
        body.points[21].position = h.ToWorld(c.offset, P(20));
        body.SetLocked(21, true);
        Snapshot();
        body.ShapeSkeleton();
        EXPECT_NEAR(Moved(20).Dot(h.axis[1]), c.shift, 0.006f);
    }
}

TEST_F(ShapingTest, LeftKneeDisplacedInwardIsCorrectedTwiceTheRightOnce) {
    // Both knees 0.48 inside their hips.
    body.points[21].position.x = P(20).x + 0.48f;
    body.points[26].position.x = P(25).x - 0.48f;
    Snapshot();
    body.ShapeSkeleton();
    // Hip line along x: the hips move inward by 0.1 * 0.48 per correction.
    EXPECT_NEAR(Moved(20).x, 2 * 0.1f * 0.48f, 1e-3f);
    EXPECT_NEAR(Moved(25).x, -0.1f * 0.48f, 1e-3f);
}

TEST_F(ShapingTest, SnoutBehindTheNeckIsBroughtToTheFrontAtOnce) {
    const CAxes t = body.ShoulderFrame();
    const CVector neck = (P(1) + P(2)) / 2.0f;
    body.points[3].position = neck + 0.3f * t.axis[1] + CVector(0, 0, -0.5f);
    body.ShapeSkeleton();
    EXPECT_NEAR((P(3) - neck).Dot(t.axis[1]), -0.1f, 1e-5f);
}

TEST_F(ShapingTest, SnoutToTheSideIsDrawnATenthBack) {
    body.points[3].position.x = 0.5f;
    Snapshot();
    body.ShapeSkeleton();
    EXPECT_NEAR(Moved(3).Length(), 0.05f, 1e-6f);  // 0.1 * side along a unit axis
    EXPECT_LT(Moved(3).x, -0.04f);                  // toward the mid-plane
}

TEST_F(ShapingTest, ArmsFoldedInwardAndBackwardArePushedOut) {
    // Each elbow 0.2 inside its shoulder, each wrist behind its elbow. Only the
    // shoulders (upper-arm rule) and the wrists (forearm rule) are free to move.
    struct Case {
        const char* name;
        int shoulder;
        float inward;  // +x for the left arm, -x for the right
    };
    const Case cases[] = {{"left", 10, 1}, {"right", 15, -1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        body.Reset();
        const int elbow = c.shoulder + 1;
        const int wrist = c.shoulder + 2;
        body.points[elbow].position = P(c.shoulder) + CVector(0.2f * c.inward, -0.5f, 1.0f);
        body.points[wrist].position = P(elbow) + CVector(-1.0f * c.inward, 1.0f, 0.0f);
        Snapshot();
        const CAxes t = body.ShoulderFrame();
        for (int i = 0; i < kPointCount; ++i) {
            body.SetLocked(i, body.points[i].used && i != c.shoulder && i != wrist);
        }
        body.ShapeSkeleton();
        const float x = (P(elbow) - home.points[c.shoulder].position).Dot(t.axis[0]);
        const float expected = 0.1f * (x + 0.1f * c.inward);  // plus a shoulder-limit step
        EXPECT_NEAR(Moved(c.shoulder).Dot(t.axis[0]), expected, 2e-3f);
        // The wrist comes forward by a tenth of how far it lay behind the elbow.
        EXPECT_NEAR(Moved(wrist).Dot(t.axis[1]), -0.1f, 0.01f);
    }
}

TEST_F(ShapingTest, ShinIsKeptBentBackwardAndInTheThighPlane) {
    // Knee pinned, ankle free, shin at (side, back, along) in the thigh frame.
    // Within the knee limits, so only the shaping steps move the ankle.
    struct Case {
        const char* name;
        int hip;
        CVector shin;
        CVector expected;
    };
    const Case cases[] = {
        // Left: bend at least 0.1 (+0.005), 3 % of the side removed, drawn a
        // tenth toward 1 behind the knee.
        {"left, nearly straight", 20, {0.05f, 0.05f, 4}, {0.0485f, 0.1495f, 4}},
        {"left, well bent", 20, {0.05f, 2, 4}, {0.0485f, 2, 4}},
        // Right: no minimum-bend step.
        {"right, nearly straight", 25, {0.05f, 0.05f, 4}, {0.0485f, 0.145f, 4}},
        {"right, well bent", 25, {-0.05f, 2, 4}, {-0.0485f, 2, 4}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        body.Reset();
        CAxes k;
        body.UpperLimbFrame(k, c.hip, true);
        const int knee = c.hip + 1;
        const int ankle = c.hip + 2;
        body.points[ankle].position = k.ToWorld(c.shin, P(knee));
        for (int i = 0; i < kPointCount; ++i) body.SetLocked(i, body.points[i].used && i != ankle);
        body.ShapeSkeleton();
        ExpectVectorNear(k.ToLocal(P(ankle), P(knee)), c.expected, 2e-5f);
    }
}

TEST_F(ShapingTest, AnkleAboveTheHipIsPushedDownByAFixedStepAndTheHeightAboveTheKnee) {
    // Knee straight below its hip, ankle folded up to 2 above the hip; only the
    // ankle is free. Along the pelvis up axis it drops by the fixed 0.1 x 2
    // (ankle above hip) plus 0.1 x (2 + 4) (ankle above knee), and the knee
    // limit adds a little.
    for (int hip : {20, 25}) {
        SCOPED_TRACE(hip);
        body.Reset();
        const CAxes h = body.HipFrame();
        body.points[hip + 1].position = P(hip) - 4.0f * h.axis[2];
        body.points[hip + 2].position = P(hip) + 2.0f * h.axis[2];
        for (int i = 0; i < kPointCount; ++i) {
            body.SetLocked(i, body.points[i].used && i != hip + 2);
        }
        Snapshot();
        body.ShapeSkeleton();
        EXPECT_NEAR(Moved(hip + 2).Dot(h.axis[2]), -0.8f, 0.015f);
    }
}

struct CrossingCase {
    const char* name;
    float leftAnkleX;   // left ankle's offset to the right of the left hip (c1)
    float rightAnkleX;  // right ankle's offset to the right of the right knee (c2)
    float rightMove;
    float leftMove;
};

void PrintTo(const CrossingCase& c, std::ostream* os) { *os << c.name; }

class FeetCrossingTest : public ShapingTest,
                         public testing::WithParamInterface<CrossingCase> {};

TEST_P(FeetCrossingTest, MovesOnlyTheAnklesAndIgnoresTheirPins) {
    const CrossingCase& c = GetParam();
    body.points[22].position.x = P(20).x + c.leftAnkleX;
    body.points[27].position.x = P(26).x + c.rightAnkleX;
    // Pinned ankles, hips and knees: only the direct ankle edits can move anything there.
    for (int i : {20, 22, 25, 26, 27}) body.SetLocked(i, true);
    body.SetSelected(21, true);
    body.selectionHeld = true;
    Snapshot();
    body.ShapeSkeleton();
    ExpectVectorNear(Moved(27), {c.rightMove, 0, 0}, 1e-5f);
    ExpectVectorNear(Moved(22), {c.leftMove, 0, 0}, 1e-5f);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FeetCrossingTest,
    testing::Values(CrossingCase{"home", -1.12f, 0.8f, 0, 0},
                    CrossingCase{"both across", 1.0f, -0.5f, 0.15f, -0.15f},
                    CrossingCase{"left across", 0.5f, 0.2f, 0.03f, 0},
                    CrossingCase{"right across", -0.2f, -0.5f, 0, -0.03f},
                    CrossingCase{"level", 0.3f, 0.3f, 0, 0}),
    [](const testing::TestParamInfo<CrossingCase>& info) {
        std::string name = info.param.name;
        for (char& ch : name) {
            if (ch == ' ') ch = '_';
        }
        return name;
    });

struct Collapse {
    const char* name;
    std::function<void(CBody&)> apply;
};

void PrintTo(const Collapse& c, std::ostream* os) { *os << c.name; }

class DegenerateShapeTest : public ShapingTest, public testing::WithParamInterface<Collapse> {};

TEST_P(DegenerateShapeTest, PassesKeepEveryPositionAndBoxFinite) {
    body.PlaceBoxes();
    GetParam().apply(body);
    for (int iteration = 0; iteration < 200; ++iteration) {
        body.ShapeSkeleton();
        body.LimitJoints();
        if (iteration % 5 == 4) body.PlaceBoxes();
        ASSERT_TRUE(AllFinite(body)) << "iteration " << iteration;
    }
}

void Gather(CBody& b, std::initializer_list<int> slots, int onto) {
    for (int i : slots) b.points[i].position = b.points[onto].position;
}

INSTANTIATE_TEST_SUITE_P(
    Cases, DegenerateShapeTest,
    testing::Values(
        Collapse{"all_points_on_one_spot",
                 [](CBody& b) {
                     for (CBodyPoint& p : b.points) {
                         if (p.used) p.position = {3, -2, 10};
                     }
                 }},
        Collapse{"hips_coincident", [](CBody& b) { Gather(b, {25}, 20); }},
        Collapse{"hips_on_the_pelvis", [](CBody& b) { Gather(b, {20, 25}, 0); }},
        Collapse{"shoulders_coincident", [](CBody& b) { Gather(b, {15}, 10); }},
        Collapse{"spine_collapsed", [](CBody& b) { Gather(b, {1, 2}, 0); }},
        Collapse{"snout_on_the_neck_line",
                 [](CBody& b) {
                     b.points[3].position = b.points[2].position * 2.0f - b.points[1].position;
                 }},
        Collapse{"limbs_folded_onto_their_roots",
                 [](CBody& b) {
                     for (int r : {10, 15, 20, 25}) Gather(b, {r + 1, r + 2, r + 3}, r);
                 }},
        Collapse{"ankles_on_the_hips", [](CBody& b) {
                     Gather(b, {22}, 20);
                     Gather(b, {27}, 25);
                 }}),
    [](const testing::TestParamInfo<Collapse>& info) { return std::string(info.param.name); });

}  // namespace
