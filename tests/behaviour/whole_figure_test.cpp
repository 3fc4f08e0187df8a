// Whole figures in the whole world: the posture controller keeps them up by
// itself, the players walk them, kick, grab, jump and relax, and Shift pauses
// everything but the actions that do not need the step. Each update is what
// one updating tick does: poll both controllers, turn and follow the camera,
// run the update (fast-forward off, gravity on).

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <functional>
#include <initializer_list>
#include <string>

#include "support/shared_checks.h"
#include "figure/room.h"
#include "figure/body.h"
#include "platform/fake_system.h"
#include "world/body_view.h"
#include "world/profile.h"

using platform::Key;

namespace {

using testing_support::Centroid;
using testing_support::Horizontal;
using testing_support::Stands;

/// Screen-left on the floor for a camera yaw.
CVector ScreenLeft(float yaw) { return {-std::sin(yaw), std::cos(yaw), 0}; }

bool AnyFootGrounded(const CBody& b) {
    for (int i : {22, 23, 27, 28}) {
        if (b.points[i].grounded) return true;
    }
    return false;
}

class WholeFigure : public ::testing::Test {
protected:
    platform::FakeSystem sys;
    CFixedProfile prof{0 /*fast-forward off*/, 1 /*gravity*/};
    CBodyView world{sys, prof};
    int updates = 0;  ///< updates run so far; the first is update 1

    CBody& Figure(int i) { return world.bodies[i]; }

    /// One updating tick.
    void Update() {
        world.RunUpdatingTick([&] {
            ++updates;
            return true;
        });
    }
    /// Runs updates until `last` (inclusive), calling `each` after every one.
    void RunUntil(int last, const std::function<void()>& each = {}) {
        while (updates < last) {
            Update();
            if (each) each();
        }
    }
    /// Holds the keys for `count` updates, then releases them.
    void Hold(std::initializer_list<Key> keys, int count, const std::function<void()>& each = {}) {
        for (Key k : keys) sys.Press(k);
        RunUntil(updates + count, each);
        for (Key k : keys) sys.Press(k, false);
    }
    /// Lets both figures land and settle on their feet.
    void Settle() {
        RunUntil(300);
        ASSERT_TRUE(Stands(Figure(0)));
        ASSERT_TRUE(Stands(Figure(1)));
    }
};

// --- Standing ---

TEST_F(WholeFigure, BothStandStillWithoutInput) {
    RunUntil(2000);
    const CVector start[2] = {Figure(0).points[0].position, Figure(1).points[0].position};
    RunUntil(3000, [&] {
        for (int f = 0; f < 2; ++f) {
            const CBody& b = Figure(f);
            ASSERT_TRUE(Stands(b)) << "figure " << f << " at update " << updates;
            ASSERT_LT(Horizontal(b.points[0].position - start[f]), 1.0f)
                << "figure " << f << " drifted by update " << updates;
            ASSERT_TRUE(AnyFootGrounded(b)) << "figure " << f << " at update " << updates;
        }
    });
}

TEST_F(WholeFigure, StandingIsQuietNoFootStepsWithoutARequest) {
    Settle();
    const CVector feet[2] = {Figure(0).points[22].position, Figure(1).points[27].position};
    RunUntil(600);
    EXPECT_LT(Horizontal(Figure(0).points[22].position - feet[0]), 1.0f);
    EXPECT_LT(Horizontal(Figure(1).points[27].position - feet[1]), 1.0f);
}

// --- Walking ---

class WalkingLeft : public WholeFigure, public ::testing::WithParamInterface<float> {};

TEST_P(WalkingLeft, PlayerOneWalksTowardTheScreenLeft) {
    const float yaw = GetParam();
    world.cameraYaw = yaw;
    const CVector start = Centroid(Figure(0));
    sys.Press(Key::Left);
    int swaps = 0;
    int lastSwap = 0;
    int shortestGap = 1000;
    std::uint8_t stepping = Figure(0).leftStepping;
    RunUntil(150, [&] {
        if (Figure(0).leftStepping == stepping) return;
        stepping = Figure(0).leftStepping;
        if (swaps > 0) shortestGap = std::min(shortestGap, updates - lastSwap);
        lastSwap = updates;
        ++swaps;
    });
    EXPECT_GE(swaps, 3) << "the feet take turns";
    EXPECT_GE(shortestGap, 21) << "the shared timer has to pass 40 between swaps";
    const CVector moved = Centroid(Figure(0)) - start;
    EXPECT_GE(Horizontal(moved), 12.0f);
    const CVector left = ScreenLeft(yaw);
    EXPECT_GT((moved.x * left.x + moved.y * left.y) / Horizontal(moved), 0.9f)
        << "moved (" << moved.x << ", " << moved.y << ")";
    RunUntil(170);
    EXPECT_TRUE(Stands(Figure(0)));
}

// Yaw 10 is the start camera; 11.5 sends the figure toward +x, +y, clear of the obstacles.
INSTANTIATE_TEST_SUITE_P(WholeFigure, WalkingLeft, ::testing::Values(10.0f, 11.5f));

TEST_F(WholeFigure, PlayerTwoWalksWithTheStick) {
    sys.PlugJoystick();
    RunUntil(100);
    const CVector start = Centroid(Figure(1));
    sys.position.x = 0;  // stick hard left
    RunUntil(200);
    sys.position.x = 32767;
    const CVector moved = Centroid(Figure(1)) - start;
    EXPECT_GE(Horizontal(moved), 8.0f);
    const CVector left = ScreenLeft(world.cameraYaw);
    EXPECT_GT((moved.x * left.x + moved.y * left.y) / Horizontal(moved), 0.9f);
    RunUntil(220);
    EXPECT_TRUE(Stands(Figure(1)));
}

// --- Stepping up ---

TEST_F(WholeFigure, WalksUpOntoTheLowestStepAndStandsOnIt) {
    // Screen-left from the start leads into obstacle 4 (centre (25, -25), top z 15,
    // x 10..40, y -35..-15); letting go after 165 updates leaves the figure on it.
    const CObstacleSpec& step = kObstacles[4];
    auto onStep = [&](const CBodyPoint& p) {
        const CVector d = p.position - step.centre;
        return p.grounded && p.position.z < step.centre.z - step.halfExtents.z &&
               std::fabs(d.x) < step.halfExtents.x && std::fabs(d.y) < step.halfExtents.y;
    };
    auto overOtherStep = [&](const CBodyPoint& p) {
        for (int k : {2, 5}) {
            const CObstacleSpec& o = kObstacles[k];
            const CVector d = p.position - o.centre;
            if (std::fabs(d.x) < o.halfExtents.x + kObstacleMargin &&
                std::fabs(d.y) < o.halfExtents.y + kObstacleMargin) {
                return true;
            }
        }
        return false;
    };
    Hold({Key::Left}, 165);
    RunUntil(300);
    RunUntil(400, [&] {
        const CBody& b = Figure(0);
        ASSERT_TRUE(Stands(b)) << "update " << updates;
        int feetOnStep = 0;
        for (int i : {22, 23, 27, 28}) {
            if (onStep(b.points[i]) && !overOtherStep(b.points[i])) ++feetOnStep;
        }
        ASSERT_GE(feetOnStep, 1) << "update " << updates;
    });
}

// --- Kick ---

TEST_F(WholeFigure, KickActsThirtyOneUpdatesPerPressAndLiftsTheFoot) {
    Settle();
    CBody& b = Figure(0);
    float highestLift = 0;  // left ankle above the right ankle
    int update = 0;
    Hold({Key::X}, 40, [&] {
        ++update;
        EXPECT_EQ(b.leftKickCount, update < 31 ? update : 31);
        highestLift = std::max(highestLift, b.points[27].position.z - b.points[22].position.z);
    });
    EXPECT_EQ(b.rightKickCount, 0);
    EXPECT_GT(highestLift, 5.0f);

    Update();  // one update released re-arms
    EXPECT_EQ(b.leftKickCount, 0);
    sys.Press(Key::X);
    Update();
    EXPECT_EQ(b.leftKickCount, 1);
}

TEST_F(WholeFigure, RightKickKeyDrivesTheRightLeg) {
    Settle();
    Hold({Key::C}, 3);
    EXPECT_EQ(Figure(0).rightKickCount, 3);
    EXPECT_EQ(Figure(0).leftKickCount, 0);
}

// --- Grab ---

TEST_F(WholeFigure, WalkingUpWithGrabHeldLatchesOntoTheOtherWrist) {
    Settle();
    // Up walks away from the camera, which here heads toward figure 1.
    sys.Press(Key::Up);
    sys.Press(Key::A);
    int latchedAt = 0;
    float distanceAtLatch = 0;
    CVector lastA = Figure(0).points[12].position;
    CVector lastB = Figure(1).points[17].position;
    RunUntil(420, [&] {
        if (!latchedAt && Figure(0).leftGrabLatched) {
            latchedAt = updates;
            distanceAtLatch = (lastA - lastB).Length();
        }
        lastA = Figure(0).points[12].position;
        lastB = Figure(1).points[17].position;
    });
    ASSERT_GT(latchedAt, 0) << "never latched";
    EXPECT_LT(latchedAt, 360);
    // Measured after the previous update; the push of this update's move shifts it a little.
    EXPECT_LT(distanceAtLatch, 5.0f) << "the wrists were nearly within reach the update before";
    EXPECT_EQ(Figure(0).rightGrabLatched, 0);
    EXPECT_EQ(Figure(1).leftGrabLatched + Figure(1).rightGrabLatched, 0);

    sys.Press(Key::A, false);
    Update();
    EXPECT_EQ(Figure(0).leftGrabLatched, 0) << "releasing the key reopens the latch";
}

// --- Jump ---

TEST_F(WholeFigure, JumpLeavesTheGroundAndLandsOnItsFeet) {
    Settle();
    bool airborne = false;
    Hold({Key::S}, 5);
    RunUntil(320, [&] { airborne = airborne || !AnyFootGrounded(Figure(0)); });
    EXPECT_TRUE(airborne) << "all four foot points left the ground";
    RunUntil(380);
    EXPECT_TRUE(Stands(Figure(0)));
    EXPECT_TRUE(AnyFootGrounded(Figure(0)));
}

// --- Relax ---

TEST_F(WholeFigure, RelaxedFigureSinksAndStandsUpAgainWhenLetGo) {
    Settle();
    sys.Press(Key::D);
    RunUntil(360);
    EXPECT_EQ(Figure(0).relaxed, 1);
    EXPECT_FALSE(Stands(Figure(0))) << "without the stand-up the figure collapses";
    EXPECT_TRUE(Stands(Figure(1)));
    RunUntil(500);
    sys.Press(Key::D, false);
    RunUntil(600);
    EXPECT_EQ(Figure(0).relaxed, 0);
    EXPECT_TRUE(Stands(Figure(0)));
}

TEST_F(WholeFigure, RelaxedFigureTakesNoSteps) {
    Settle();
    // Relax first so the figure is down, then ask it to walk: it gets nowhere on its feet.
    sys.Press(Key::D);
    RunUntil(360);
    const CVector feet = Figure(0).points[22].position;
    const float timer = world.room.stepTimer;
    sys.Press(Key::Left);
    RunUntil(400);
    EXPECT_FALSE(Stands(Figure(0)));
    EXPECT_EQ(world.room.stepTimer, timer + 80.0f) << "the timer still counts every pass";
    EXPECT_LT(Horizontal(Figure(0).points[22].position - feet), 3.0f);
}

// --- Shift pauses the world ---

TEST_F(WholeFigure, ShiftStopsEveryStepAndIgnoresMovesKicksAndGrabs) {
    Settle();
    const CBody before[2] = {Figure(0), Figure(1)};
    const float timer = world.room.stepTimer;
    Hold({Key::Shift, Key::Left, Key::X, Key::C, Key::A, Key::Z}, 20);
    for (int f = 0; f < 2; ++f) {
        for (int i = 0; i < kPointCount; ++i) {
            EXPECT_EQ(Figure(f).points[i].position, before[f].points[i].position) << f << " " << i;
        }
    }
    EXPECT_EQ(world.room.stepTimer, timer) << "no posture pass ran";
    EXPECT_EQ(Figure(0).leftKickCount, 0);
    EXPECT_EQ(Figure(0).rightKickCount, 0);
    EXPECT_EQ(Figure(0).leftGrabLatched + Figure(0).rightGrabLatched, 0);
    EXPECT_EQ(Figure(0).idle, 1);
    EXPECT_EQ(Figure(0).moveDir, CVector(0, 0, 0));
    for (int i = 0; i < kPointCount; ++i) {
        EXPECT_EQ(Figure(0).points[i].velocity, CVector(0, 0, 0)) << "held figure stopped";
    }
}

TEST_F(WholeFigure, ShiftStillLetsJumpRelaxAndClearMoveAct) {
    Settle();
    CBody& b = Figure(0);
    b.idle = 0;  // as a move during the update would leave it
    b.moveDir = {1, 0, 0};
    const CVector hip = b.points[20].position;
    const CVector knee = b.points[21].position;
    Hold({Key::Shift, Key::S, Key::D}, 1);
    EXPECT_EQ(b.relaxed, 1);
    EXPECT_EQ(b.idle, 1) << "the move request was cleared";
    EXPECT_EQ(b.moveDir, CVector(0, 0, 0));
    EXPECT_NEAR(((b.points[20].position - b.points[21].position) - (hip - knee)).Length(), 1.2f, 1e-3f)
        << "the jump moved the hip 1.2 along the spine, the knee not at all";
}

TEST_F(WholeFigure, AKickPausedByShiftResumesWhereItWas) {
    Settle();
    Hold({Key::X}, 3);
    EXPECT_EQ(Figure(0).leftKickCount, 3);
    Hold({Key::Shift, Key::X}, 5);
    EXPECT_EQ(Figure(0).leftKickCount, 3);
    Hold({Key::X}, 1);
    EXPECT_EQ(Figure(0).leftKickCount, 4);
}

}  // namespace
