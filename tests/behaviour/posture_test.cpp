// The posture controller, one pass at a time: the measures it takes, where it
// finds the ground, and what each of its phases does. Phases are isolated by
// running two copies of a figure that differ only in what the phase tests
// (relaxed or not, a paw on the ground or not) and comparing the results.

#include <gtest/gtest.h>

#include "support/vector_expect.h"

#include <cmath>
#include <initializer_list>
#include <string>

#include "figure/body.h"
#include "platform/fake_system.h"
#include "world/body_view.h"
#include "world/profile.h"

namespace {


/// Makes the current shape the smoothed one, so the pair damping has nothing to do.
void SettleDistances(CBody& b) {
    for (int i = 0; i < kPointCount; ++i) {
        for (int j = 0; j < kPointCount; ++j) {
            b.pairDistance[i][j] = (b.points[i].position - b.points[j].position).Length();
        }
    }
}

class Posture : public ::testing::Test {
protected:
    platform::FakeSystem sys;
    CFixedProfile prof{0, 1};
    CBodyView world{sys, prof};  // the obstacles
    CBody body;                  // a home-pose figure near the origin, clear of every obstacle
    CBody other;

    void SetUp() override {
        body.idle = 1;  // idle and not held: the gait stays out of the way
    }

    CVector P(const CBody& b, int i) const { return b.points[i].position; }
    void StandOnFeet(CBody& b) {
        for (int i : {22, 23, 27, 28}) b.points[i].grounded = 1;
    }
    /// How much more point i rose or shifted against the left knee in `b` than in `a`.
    CVector Extra(const CBody& b, const CBody& a, int i) const {
        return (P(b, i) - P(b, 21)) - (P(a, i) - P(a, 21));
    }
};

// --- Measures and support ---

TEST_F(Posture, MeasuresCentroidAndHorizontalMeanVelocity) {
    CVector sum{0, 0, 0};
    for (int i = 0; i < kPointCount; ++i) {
        if (!body.points[i].used) continue;
        body.points[i].velocity = {0.02f * static_cast<float>(i), 0.01f, 0.3f};
    }
    for (const CBodyPoint& p : body.points) {
        if (p.used) sum += p.position;
    }
    const CVector centroid = sum / 20.0f;
    body.ControlPosture(other, world.room);

    ExpectVectorNear(body.centroid, centroid);
    // Slots 0, 1, 2, 3, 10..13, 15..18, 20..23, 25..28 sum to 310.
    ExpectVectorNear(body.meanVel, {0.02f * 310.0f / 20.0f, 0.01f, 0});
    ExpectVectorNear(body.supportPoint, {centroid.x, centroid.y, 15.3f});
}

TEST_F(Posture, SupportPointOverAnObstacleComesOutThroughItsTop) {
    // Obstacle 0: centre (-15, -15, 14), top at z 12, margin box z 11.2..16.8.
    body.Translate(-15.0f, -15.0f, 0);
    body.ControlPosture(other, world.room);
    EXPECT_NEAR(body.supportPoint.x, body.centroid.x, 1e-5f);
    EXPECT_NEAR(body.supportPoint.y, body.centroid.y, 1e-5f);
    EXPECT_NEAR(body.supportPoint.z, 11.61f, 1e-4f);  // 15.3 + 0.9 (11.2 - 15.3)
}

// --- Limb ends ---

TEST_F(Posture, ForePawIsDrawnAFifthTowardTheLineOfTheForearm) {
    body.relaxed = 1;
    body.points[13].position = P(body, 12) + CVector(0, 0, 1);  // paw hanging down
    for (bool lockedPaw : {false, true}) {
        CBody b = body;
        b.SetLocked(13, lockedPaw);  // a direct edit: the lock does not hold the paw
        SettleDistances(b);
        const CBody before = b;
        b.ControlPosture(other, world.room);

        const CVector wrist = P(before, 12);
        const CVector target = wrist + (wrist - P(before, 11)).Normalized() * 1.0f;
        const CVector d = (P(before, 13) - target) * 0.2f;
        SCOPED_TRACE(lockedPaw);
        if (lockedPaw) {
            ExpectVectorNear(P(b, 13) - P(before, 13), -d);  // kept out of the recentring
        } else {
            ExpectVectorNear((P(b, 13) - P(b, 11)) - (P(before, 13) - P(before, 11)), -d);
        }
        ExpectVectorNear((P(b, 12) - P(b, 11)) - (wrist - P(before, 11)), d);
    }
}

TEST_F(Posture, ToeIsDrawnAFifthTowardAFootSquareToTheShin) {
    body.relaxed = 1;
    body.points[23].position = P(body, 22) + CVector(0, 0, 1.5f);  // toe pointing down
    for (bool lockedToe : {false, true}) {
        CBody b = body;
        b.SetLocked(23, lockedToe);
        SettleDistances(b);
        const CBody before = b;
        CAxes shin;
        before.LowerLimbFrame(shin, 20, true);
        b.ControlPosture(other, world.room);

        const CVector target = P(before, 22) - shin.axis[1] * 1.5f;
        const CVector d = (P(before, 23) - target) * 0.2f;
        SCOPED_TRACE(lockedToe);
        if (lockedToe) {
            ExpectVectorNear(P(b, 23) - P(before, 23), -d);
        } else {
            ExpectVectorNear((P(b, 23) - P(b, 21)) - (P(before, 23) - P(before, 21)), -d);
        }
        ExpectVectorNear((P(b, 22) - P(b, 21)) - (P(before, 22) - P(before, 21)), d);
    }
}

// --- Head-low push-up ---

struct PushUpCase {
    const char* name;
    float headZ;
    int groundedPaw;  // 13, 18 or 0 for none
    int groundedFront;  // 1 (chest), 2 (head) or 0 for none
    bool lockedHead;
    bool pushes;
};

void PrintTo(const PushUpCase& c, std::ostream* os) { *os << c.name; }

class PushUp : public Posture, public ::testing::WithParamInterface<PushUpCase> {};

TEST_P(PushUp, LiftsTheFrontOnlyWhenCrawlingWithTheHeadBelow8) {
    const PushUpCase c = GetParam();
    body.relaxed = 1;  // no stand-up, so the push-up is the only difference
    body.points[2].position.z = c.headZ;
    body.SetLocked(2, c.lockedHead);
    if (c.groundedFront) body.points[c.groundedFront].grounded = 1;
    SettleDistances(body);
    CBody without = body;
    CBody with = body;
    if (c.groundedPaw) with.points[c.groundedPaw].grounded = 1;
    without.ControlPosture(other, world.room);
    with.ControlPosture(other, world.room);

    const float rise = c.pushes ? -0.2f : 0.0f;
    EXPECT_NEAR(Extra(with, without, 1).z, rise, 1e-4f);
    EXPECT_NEAR(Extra(with, without, 10).z, rise, 1e-4f);
    if (c.lockedHead) {
        EXPECT_EQ(P(with, 2), P(without, 2));
    } else {
        EXPECT_NEAR(Extra(with, without, 2).z, rise, 1e-4f);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Posture, PushUp,
    ::testing::Values(PushUpCase{"LeftPaw", 9.0f, 13, 0, false, true},
                      PushUpCase{"RightPaw", 9.0f, 18, 0, false, true},
                      PushUpCase{"HeadAtExactly8", 8.0f, 13, 0, false, false},
                      PushUpCase{"NoPawDown", 9.0f, 0, 0, false, false},
                      PushUpCase{"ChestDown", 9.0f, 13, 1, false, false},
                      PushUpCase{"HeadDown", 9.0f, 13, 2, false, false},
                      PushUpCase{"LockedHeadStays", 9.0f, 13, 0, true, true}),
    [](const ::testing::TestParamInfo<PushUpCase>& info) { return std::string(info.param.name); });

// --- Stand-up ---

/// Runs the same figure relaxed and not; what differs is the stand-up step.
class StandUp : public Posture {
protected:
    CBody relaxed;
    CBody active;
    void Run(const CBody& start) {
        relaxed = start;
        relaxed.relaxed = 1;
        active = start;
        active.relaxed = 0;
        relaxed.ControlPosture(other, world.room);
        active.ControlPosture(other, world.room);
    }
    /// Half the horizontal offset from where the pelvis is heading to the support point.
    CVector HalfOffset(const CBody& start) const {
        const CVector heading = P(start, 0) + start.points[0].velocity;
        return {0.5f * (active.supportPoint.x - heading.x), 0.5f * (active.supportPoint.y - heading.y), 0};
    }
};

TEST_F(StandUp, LiftsFastFarAboveTheSupportAndGentlyNearIt) {
    struct Case {
        float drop;
        float lift;
    };
    // Pelvis 13.2 above the floor point, then 5.2 (within 6).
    for (const Case c : {Case{0, 0.9f}, Case{8.0f, 0.4f}}) {
        CBody start = body;
        start.Translate(0, 0, c.drop);
        StandOnFeet(start);
        SettleDistances(start);
        Run(start);
        const CVector half = HalfOffset(start);
        SCOPED_TRACE(c.drop);
        for (int i : {0, 1, 2, 10, 15}) {
            const CVector extra = Extra(active, relaxed, i);
            EXPECT_NEAR(extra.z, -c.lift, 1e-4f) << i;
            EXPECT_NEAR(extra.x, half.x, 0.01f) << i;
            EXPECT_NEAR(extra.y, half.y, 0.01f) << i;
        }
        for (int i : {20, 22, 25, 28}) ExpectVectorNear(Extra(active, relaxed, i), {0, 0, 0});
    }
}

TEST_F(StandUp, BalancesAPelvisHeadingAwayFromTheSupport) {
    CBody start = body;
    StandOnFeet(start);
    start.points[0].velocity = {2.0f, 0, 0};  // heading 2 to the side: more than 0.8 off
    SettleDistances(start);
    Run(start);
    const CVector lean = ((P(start, 20) + P(start, 25)) * 0.5f - P(start, 0)).Normalized();
    ExpectVectorNear(Extra(active, relaxed, 0), {lean.x - 1.0f, lean.y, -0.3f}, 0.01f);
    ExpectVectorNear(Extra(active, relaxed, 20), {-lean.x, -lean.y, 0}, 0.01f);
    ExpectVectorNear(Extra(active, relaxed, 25), {-lean.x, -lean.y, 0}, 0.01f);
    for (int i : {1, 2, 22}) ExpectVectorNear(Extra(active, relaxed, i), {0, 0, 0});
}

TEST_F(StandUp, BalanceLeavesALockedPelvisButStillMovesTheHips) {
    CBody start = body;
    StandOnFeet(start);
    start.points[0].velocity = {2.0f, 0, 0};
    start.SetLocked(0, true);
    SettleDistances(start);
    Run(start);
    EXPECT_EQ(P(active, 0), P(relaxed, 0));
    const CVector lean = ((P(start, 20) + P(start, 25)) * 0.5f - P(start, 0)).Normalized();
    ExpectVectorNear(Extra(active, relaxed, 20), {-lean.x, -lean.y, 0}, 0.01f);
}

TEST_F(StandUp, AFigureLyingFlatAlwaysLifts) {
    CBody start = body;
    StandOnFeet(start);
    start.points[0].position.z = P(start, 1).z;  // pelvis level with the chest
    start.points[0].velocity = {3.0f, 0, 0};      // far off the support: would balance if upright
    SettleDistances(start);
    Run(start);
    EXPECT_NEAR(Extra(active, relaxed, 2).z, -0.9f, 1e-4f);
    EXPECT_NEAR(Extra(active, relaxed, 2).x, HalfOffset(start).x, 0.01f);
}

TEST_F(StandUp, LiftMovesADraggedPelvisButNotALockedOne) {
    CBody start = body;
    StandOnFeet(start);
    SettleDistances(start);
    start.selectionHeld = 1;
    start.SetSelected(0, true);
    Run(start);
    const CVector half = HalfOffset(start);
    ExpectVectorNear(P(active, 0) - P(relaxed, 0), {half.x, half.y, -0.9f}, 0.01f);

    start.SetSelected(0, false);
    start.SetLocked(0, true);
    Run(start);
    EXPECT_EQ(P(active, 0), P(relaxed, 0));
}

TEST_F(StandUp, DoesNothingWithFoldedLegsOrNoFootDown) {
    CBody folded = body;
    StandOnFeet(folded);
    folded.points[21].position.z = P(folded, 20).z + 1.0f;  // exactly 1 below: not pointing down
    folded.points[26].position.z = P(folded, 25).z + 0.5f;
    SettleDistances(folded);

    CBody airborne = body;
    SettleDistances(airborne);

    for (const CBody* start : {&folded, &airborne}) {
        Run(*start);
        for (int i = 0; i < kPointCount; ++i) EXPECT_EQ(P(active, i), P(relaxed, i)) << i;
    }
}

// --- Chest centring ---

TEST_F(Posture, ChestIsPulledHalfwayBetweenTheShoulders) {
    body.relaxed = 1;
    body.points[1].position += {0.4f, 0, 0};
    SettleDistances(body);
    const CBody before = body;
    body.ControlPosture(other, world.room);
    const CVector mid = (P(before, 10) + P(before, 15)) * 0.5f;
    const CVector e = (P(before, 1) - mid) * 0.5f;
    ExpectVectorNear((P(body, 1) - P(body, 0)) - (P(before, 1) - P(before, 0)), -e);
    ExpectVectorNear((P(body, 10) - P(body, 0)) - (P(before, 10) - P(before, 0)), e * 0.01f);
}

TEST_F(Posture, APinnedChestIsNotCentred) {
    body.relaxed = 1;
    body.points[1].position += {0.4f, 0, 0};
    SettleDistances(body);
    for (bool dragged : {false, true}) {
        CBody b = body;
        if (dragged) {
            b.SetSelected(1, true);
        } else {
            b.SetLocked(1, true);
        }
        b.selectionHeld = dragged;
        const CBody before = b;
        b.ControlPosture(other, world.room);
        SCOPED_TRACE(dragged);
        ExpectVectorNear(P(b, 1), P(before, 1), 1e-5f);  // the pair damping may still nudge a dragged point
        const CVector e = (P(before, 1) - (P(before, 10) + P(before, 15)) * 0.5f) * 0.5f;
        ExpectVectorNear((P(b, 10) - P(b, 0)) - (P(before, 10) - P(before, 0)), e * 0.01f);
    }
}

}  // namespace
