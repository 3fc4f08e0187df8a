// The gait on a home-pose figure (hip axis exactly (1, 0, 0), facing -y):
// when it acts, when it turns instead of stepping, how far and where the
// stepping foot goes, the ground height it lands on and when the feet swap.

#include <gtest/gtest.h>

#include "support/shared_checks.h"
#include "support/vector_expect.h"

#include <cmath>
#include <initializer_list>
#include <string>

#include "figure/room.h"
#include "figure/body.h"
#include "platform/fake_system.h"
#include "world/body_view.h"
#include "world/profile.h"

namespace {


using testing_support::HomeForward;

/// A horizontal direction whose normalised y is exactly `y`, with x of the given sign.
CVector DirectionWithUnitY(float y, float xSign) {
    const float x0 = xSign * std::sqrt(1.0f - y * y);
    float a = x0, b = x0;
    for (int k = 0; k < 4000; ++k) {
        for (float x : {a, b}) {
            const CVector d{x, y, 0};
            if (d.Normalized().y == y) return d;
        }
        a = std::nextafter(a, 2.0f);
        b = std::nextafter(b, -2.0f);
    }
    ADD_FAILURE() << "no direction with unit y " << y;
    return {x0, y, 0};
}

class Gait : public ::testing::Test {
protected:
    CRoom room;  // empty unless a test furnishes it
    CBody body;
    CBody other;

    void SetUp() override {
        body.idle = 0;
        body.leftStepping = 0;  // the right foot steps: ankle 27, toe 28, wrist 17
    }

    CVector P(const CBody& b, int i) const { return b.points[i].position; }
    /// Motion of point i against the standing (left) ankle.
    CVector Moved(const CBody& before, int i) const {
        return (P(body, i) - P(body, 22)) - (P(before, i) - P(before, 22));
    }
    /// Request zero, support at (x, 0.5, z): the right ankle's target is (2x + 2, 0.5).
    void SupportAt(float x, float z = 15.3f) {
        body.moveDir = {0, 0, 0};
        body.supportPoint = {x, 0.5f, z};
    }
};

// --- When it acts ---

struct GateCase {
    const char* name;
    bool relaxed;
    int feetDown;
    int forePointsDown;
    bool idle;
    int otherLatch;  // 0 none, 1 left, 2 right
    bool steps;
};

void PrintTo(const GateCase& c, std::ostream* os) { *os << c.name; }

class GaitGate : public Gait, public ::testing::WithParamInterface<GateCase> {};

TEST_P(GaitGate, StepsOnlyOnFeetWhenMovedOrHeld) {
    const GateCase c = GetParam();
    body.relaxed = c.relaxed;
    body.idle = c.idle;
    other.leftGrabLatched = c.otherLatch == 1;
    other.rightGrabLatched = c.otherLatch == 2;
    body.moveDir = {0, -1, 0};
    body.supportPoint = {0, 0, 15.3f};
    const CBody before = body;
    body.Gait(other, room, c.feetDown, c.forePointsDown);

    EXPECT_EQ(room.stepTimer, 1.0f) << "every pass counts";
    if (c.steps) {
        // Support moved to (0, -1); target is the left ankle mirrored through it.
        ExpectVectorNear(Moved(before, 27), {0, -0.5f, 0});
        ExpectVectorNear(Moved(before, 28), {0, -0.5f, 0});
        ExpectVectorNear(Moved(before, 17), {0, 0.05f, 0});
    } else {
        for (int i = 0; i < kPointCount; ++i) EXPECT_EQ(P(body, i), P(before, i)) << i;
    }
}

INSTANTIATE_TEST_SUITE_P(
    Gait, GaitGate,
    ::testing::Values(GateCase{"Moved", false, 1, 0, false, 0, true},
                      GateCase{"BothFeet", false, 2, 0, false, 0, true},
                      GateCase{"Relaxed", true, 2, 0, false, 0, false},
                      GateCase{"Airborne", false, 0, 0, false, 0, false},
                      GateCase{"Crawling", false, 2, 1, false, 0, false},
                      GateCase{"IdleAndFree", false, 2, 0, true, 0, false},
                      GateCase{"IdleHeldByLeft", false, 2, 0, true, 1, true},
                      GateCase{"IdleHeldByRight", false, 2, 0, true, 2, true}),
    [](const ::testing::TestParamInfo<GateCase>& info) { return std::string(info.param.name); });

TEST_F(Gait, AHeldIdleFigureStepsTowardTheMirrorOfItsStandingFoot) {
    body.idle = 1;
    other.rightGrabLatched = 1;
    SupportAt(1.0f);  // target (4, 0.5), two to the right of the stepping ankle
    const CVector support = body.supportPoint;
    const CBody before = body;
    body.Gait(other, room, 2, 0);
    ExpectVectorNear(body.supportPoint, support);
    ExpectVectorNear(Moved(before, 27), {0.5f, 0, 0});
}

// --- Turn or step ---

struct HeadingCase {
    const char* name;
    float unitY;   // sine of the angle to the hip axis is |unitY|
    float xSign;
    float turn;    // 0 for a step
};

void PrintTo(const HeadingCase& c, std::ostream* os) { *os << c.name; }

class GaitHeading : public Gait, public ::testing::WithParamInterface<HeadingCase> {};

TEST_P(GaitHeading, TurnsOnlyBetweenSines0Point1And0Point5) {
    const HeadingCase c = GetParam();
    body.moveDir = DirectionWithUnitY(c.unitY, c.xSign);
    body.supportPoint = {0, 0, 15.3f};
    const CBody before = body;
    body.Gait(other, room, 2, 0);

    const CVector hips = (P(body, 20) - P(body, 25)) - (P(before, 20) - P(before, 25));
    if (c.turn != 0) {
        ExpectVectorNear(hips, HomeForward() * (0.2f * c.turn));
        ExpectVectorNear(Moved(before, 27), {0, 0, 0});
        ExpectVectorNear(body.supportPoint, before.supportPoint);
    } else {
        ExpectVectorNear(hips, {0, 0, 0});
        EXPECT_GT(Moved(before, 27).Length(), 0.1f) << "the stepping foot moves";
        ExpectVectorNear(body.supportPoint, before.supportPoint + body.moveDir);
    }
}

INSTANTIATE_TEST_SUITE_P(
    Gait, GaitHeading,
    ::testing::Values(HeadingCase{"Ahead", -1.0f, 1, 0}, HeadingCase{"AlongHipAxis", 0.0f, 1, 0},
                      HeadingCase{"SineExactlyHalf", -0.5f, 1, 0},
                      HeadingCase{"SineExactlyTenth", -0.1f, 1, 0},
                      HeadingCase{"TowardItsRight", -0.3f, 1, 1.0f},
                      HeadingCase{"TowardItsLeft", -0.3f, -1, -1.0f},
                      HeadingCase{"BehindToItsLeft", 0.3f, -1, -1.0f}),
    [](const ::testing::TestParamInfo<HeadingCase>& info) { return std::string(info.param.name); });

TEST_F(Gait, StepsSidewaysAlongTheHipAxis) {
    body.moveDir = {1, 0, 0};
    body.supportPoint = {0, 0, 15.3f};
    const CBody before = body;
    body.Gait(other, room, 2, 0);
    // Support (1, 0): target is the left ankle (-2, 0.5) mirrored, (4, -0.5); the right ankle is at (2, 0.5).
    const CVector v{2.0f, -1.0f, 0};
    ExpectVectorNear(Moved(before, 27), v * (0.5f / v.Length()));
}

// --- Where and how far ---

TEST_F(Gait, StepIsHalfAUnitOrHalfTheRemainingWayUnderOne) {
    struct Case {
        float supportX;
        float step;
    };
    for (const Case c : {Case{1.0f, 0.5f}, Case{0.3f, 0.3f}, Case{5.0f, 0.5f}, Case{-0.5f, -0.5f}}) {
        CBody start = body;
        body.moveDir = {0, 0, 0};
        body.supportPoint = {c.supportX, 0.5f, 15.3f};
        const CBody before = body;
        body.Gait(other, room, 2, 0);
        SCOPED_TRACE(c.supportX);
        ExpectVectorNear(Moved(before, 27), {c.step, 0, 0});
        ExpectVectorNear(Moved(before, 28), {c.step, 0, 0});
        ExpectVectorNear(Moved(before, 17), {-0.1f * c.step, 0, 0});
        body = start;
    }
}

TEST_F(Gait, NearTheSupportTheFootReachesOneUnitBeyondIt) {
    body.moveDir = {0, 0, 0};
    body.supportPoint = {2.0f, 0.5f, 13.5f};  // 0.5 from the stepping ankle
    const CBody before = body;
    body.Gait(other, room, 2, 0);
    const CVector away = (body.supportPoint - P(before, 22)).Normalized();
    // Target (2 + away.x, 0.5 + away.y) is less than one unit off: half of it is taken.
    ExpectVectorNear(Moved(before, 27), {0.5f * away.x, 0.5f * away.y, 0});
}

TEST_F(Gait, LeftStepperMovesTheLeftFootAndSwingsTheLeftWrist) {
    body.leftStepping = 1;
    body.moveDir = {0, 0, 0};
    body.supportPoint = {-1.0f, 0.5f, 15.3f};  // right ankle (2, 0.5) mirrored: (-4, 0.5)
    const CBody before = body;
    body.Gait(other, room, 2, 0);
    auto moved = [&](int i) { return (P(body, i) - P(body, 27)) - (P(before, i) - P(before, 27)); };
    ExpectVectorNear(moved(22), {-0.5f, 0, 0});
    ExpectVectorNear(moved(23), {-0.5f, 0, 0});
    ExpectVectorNear(moved(12), {0.05f, 0, 0});
    ExpectVectorNear(moved(17), {0, 0, 0});
}

TEST_F(Gait, PinnedPointsDoNotStepAndTheFootstepIsNotRecentred) {
    body.SetLocked(28, true);
    body.SetSelected(17, true);
    body.selectionHeld = 1;
    SupportAt(1.0f);
    const CBody before = body;
    body.Gait(other, room, 2, 0);
    EXPECT_EQ(P(body, 28), P(before, 28));
    EXPECT_EQ(P(body, 17), P(before, 17));
    // Only the feet moved, and they are left out of the mean: nothing else shifts.
    for (int i : {0, 1, 2, 12, 20, 25}) EXPECT_EQ(P(body, i), P(before, i)) << i;
    ExpectVectorNear(P(body, 27) - P(before, 27), {0.5f, 0, 0});
}

// --- Ground ahead ---

class GaitOnObstacle : public Gait {
protected:
    platform::FakeSystem sys;
    CFixedProfile prof{0, 1};
    CBodyView world{sys, prof};

    GaitOnObstacle() { room = world.room; }

    /// Puts the figure so the probe ahead of the right toe lies at (-15, -15), inside
    /// obstacle 0 (top z 12, margin box z 11.2..16.8), with the right ankle at ankleZ.
    void PlaceProbeInObstacle(float ankleZ) {
        body.Translate(-17.0f, -13.0f, ankleZ - 13.0f);
        body.moveDir = {0, 0, 0};
        body.supportPoint = P(body, 22) + CVector(3.0f, 0, 0);  // target 2 beyond the stepping ankle
    }
};

TEST_F(GaitOnObstacle, FootTakesTheHeightAheadWhenWithin3) {
    PlaceProbeInObstacle(14.0f);
    body.Gait(other, room, 2, 0);
    const float ground = 14.0f + 0.9f * (11.2f - 14.0f);  // 11.48, 2.52 above the ankle
    EXPECT_NEAR(P(body, 27).z, ground, 1e-4f);
    EXPECT_NEAR(P(body, 28).z, ground, 1e-4f);
}

TEST_F(GaitOnObstacle, FootKeepsItsHeightWhenTheGroundAheadIs3OrMoreAway) {
    PlaceProbeInObstacle(15.3f);  // ground found at 11.61, 3.69 above
    const CBody before = body;
    body.Gait(other, room, 2, 0);
    EXPECT_NEAR(P(body, 27).z, P(before, 27).z, 1e-5f);
    EXPECT_NEAR(P(body, 28).z, P(before, 28).z, 1e-5f);
}

TEST_F(GaitOnObstacle, PinnedFootStillTakesTheHeightButStaysInPlace) {
    PlaceProbeInObstacle(14.0f);
    body.SetLocked(27, true);
    const CBody before = body;
    body.Gait(other, room, 2, 0);
    EXPECT_EQ(P(body, 27).x, P(before, 27).x);
    EXPECT_EQ(P(body, 27).y, P(before, 27).y);
    EXPECT_NEAR(P(body, 27).z, 11.48f, 1e-4f);
}

// --- Swapping feet ---

struct SwapCase {
    const char* name;
    float timerBefore;
    float supportX;  // 1.5: the right (stepping) ankle is nearer; -1.5: the left
    bool swaps;
};

void PrintTo(const SwapCase& c, std::ostream* os) { *os << c.name; }

class GaitSwap : public Gait, public ::testing::WithParamInterface<SwapCase> {};

TEST_P(GaitSwap, SwapsWhenTheTimerPasses40AndTheStepperIsNearer) {
    const SwapCase c = GetParam();
    room.stepTimer = c.timerBefore;
    SupportAt(c.supportX, 13.0f);
    body.Gait(other, room, 2, 0);
    EXPECT_EQ(body.leftStepping, c.swaps ? 1 : 0);
    EXPECT_EQ(room.stepTimer, c.swaps ? 0.0f : c.timerBefore + 1.0f);
}

INSTANTIATE_TEST_SUITE_P(Gait, GaitSwap,
                         ::testing::Values(SwapCase{"Swaps", 40.0f, 1.5f, true},
                                           SwapCase{"TimerAt40", 39.0f, 1.5f, false},
                                           SwapCase{"StepperFarther", 40.0f, -1.5f, false}),
                         [](const ::testing::TestParamInfo<SwapCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(Gait, BothFiguresOfARoomShareOneStepTimer) {
    CBody second = body;
    SupportAt(1.5f, 13.0f);
    second.moveDir = {0, 0, 0};
    second.supportPoint = body.supportPoint;
    room.stepTimer = 40.0f;
    body.Gait(other, room, 2, 0);  // swaps and restarts the shared count
    EXPECT_EQ(body.leftStepping, 1);
    second.Gait(other, room, 2, 0);
    EXPECT_EQ(second.leftStepping, 0) << "the other figure's swap restarted the wait";
    EXPECT_EQ(room.stepTimer, 1.0f);
    body.Gait(other, room, 0, 0);  // gated, still counted
    EXPECT_EQ(room.stepTimer, 2.0f);
}

}  // namespace
