// The idle-time tick: focus test, the 20 ms gate on an unsigned counter,
// camera turning and following, fast-forward and the Shift pause.

#include <gtest/gtest.h>

#include <cmath>

#include "figure/room.h"
#include "platform/fake_system.h"
#include "world/body_view.h"
#include "world/profile.h"

using platform::Key;

namespace {

class CountingRenderer : public IFrameRenderer {
public:
    int frames = 0;
    void RenderFrame() override { ++frames; }
};

class Tick : public ::testing::Test {
protected:
    platform::FakeSystem system;
    CFixedProfile profile{0, 1};
    CBodyView world{system, profile};
    CountingRenderer renderer;

    void SetUp() override {
        world.SetRenderer(&renderer);
    }
    /// True when the tick at `now` ran an update (the camera target only moves in one).
    bool TickUpdates(std::uint32_t now) {
        system.now = now;
        // Taken before the tick, as the update is inferred from the target's movement. This works
        // while the target is still away from the figures' midpoint; once it rests there, an
        // update would look like none.
        const CVector before = world.cameraTarget;
        world.Tick();
        return world.cameraTarget != before;
    }
};

TEST_F(Tick, UpdatesOnlyWhenMoreThan20msHavePassed) {
    world.lastUpdateTick = 1000;
    // 1020 - 1000 is exactly 20, which is not enough. A refused tick leaves lastUpdateTick alone,
    // so waiting time adds up until 1021 passes; 1030 is then just 9 ms later.
    EXPECT_FALSE(TickUpdates(1020));
    EXPECT_EQ(world.lastUpdateTick, 1000u);
    EXPECT_TRUE(TickUpdates(1021));
    EXPECT_EQ(world.lastUpdateTick, 1021u);
    EXPECT_FALSE(TickUpdates(1030));
    EXPECT_EQ(renderer.frames, 3) << "every focused tick draws a frame";
    EXPECT_EQ(system.sleepCalls, 3);
    // The three sleeps total 30 ms, although one of the three ticks ran an update.
    EXPECT_EQ(system.sleptMs, 30u);
}

TEST_F(Tick, GateSurvivesTheCounterWrapping) {
    // The gate relies on unsigned subtraction: 4 - 0xFFFFFFF0 wraps to 20 and 5 - 0xFFFFFFF0 to
    // 21.
    world.lastUpdateTick = 0xFFFFFFF0u;
    EXPECT_FALSE(TickUpdates(4));   // 20 ms across the wrap
    EXPECT_TRUE(TickUpdates(5));    // 21 ms
    EXPECT_EQ(world.lastUpdateTick, 5u);
}

TEST_F(Tick, WithoutFocusNothingHappensAtAll) {
    system.focus = false;
    world.controllers[0].axisX = 0.5f;  // a poll would clear it
    const CVector before = world.bodies[0].points[0].position;
    system.now = 5000;
    world.Tick();
    EXPECT_EQ(world.controllers[0].axisX, 0.5f);
    EXPECT_EQ(world.bodies[0].points[0].position, before);
    // Still 0 although 5000 ms is far past the gate, so an unfocused tick does not use up the
    // elapsed time.
    EXPECT_EQ(world.lastUpdateTick, 0u);
    EXPECT_EQ(renderer.frames, 0);
    EXPECT_EQ(system.sleepCalls, 0);
}

TEST_F(Tick, CameraTurnsFromShiftArrowsOncePerTick) {
    world.fastForward = true;
    system.Press(Key::Shift);
    system.Press(Key::Left);
    system.Press(Key::Down);
    ASSERT_TRUE(TickUpdates(100));
    // rate += 0.2 * axis; angle += 0.2 * rate; rate -= 0.2 * rate, once even with two updates.
    EXPECT_FLOAT_EQ(world.cameraYaw, 10.0f + 0.2f * (0.2f * -1.0f));
    // With axis -1 the rate becomes -0.2, the yaw moves by -0.04 to 9.96, and only then does the
    // rate decay to -0.16. A second turn in the same tick would change all three values.
    EXPECT_FLOAT_EQ(world.cameraYawRate, -0.2f - 0.2f * -0.2f);
    EXPECT_FLOAT_EQ(world.cameraPitch, -0.3f + 0.2f * 0.2f);
}

TEST_F(Tick, CameraGlidesTowardTheMidpointAndKeepsItsMinimumDistance) {
    const CVector p0 = world.bodies[0].points[0].position;
    const CVector p1 = world.bodies[1].points[0].position;
    world.TurnAndFollowCamera();
    // The target starts at the origin, keeps 95% of itself and takes 5% of the midpoint, which is
    // 0.025 of the sum of both positions.
    const CVector expected = CVector(0, 0, 0) * 0.95f + (p0 + p1) * 0.025f;
    EXPECT_EQ(world.cameraTarget, expected);
    EXPECT_FLOAT_EQ(world.cameraDistance, 2.0f * (p0 - p1).Length());  // about 2 * 27 > 50

    world.bodies[1].Translate(0, -20, 10);  // close together: the distance floor holds
    world.TurnAndFollowCamera();
    EXPECT_FLOAT_EQ(world.cameraDistance, 50.0f);
}

TEST_F(Tick, FastForwardRunsTwoUpdatesPerTick) {
    world.fastForward = true;
    ASSERT_TRUE(TickUpdates(100));
    CBody afterTick[2] = {world.bodies[0], world.bodies[1]};

    platform::FakeSystem twinSystem;
    CBodyView twin(twinSystem, profile);
    // The twin's profile has fast-forward off, so the two updates are called by hand after a
    // single camera step. No key is pressed, so polling is left out.
    twin.TurnAndFollowCamera();
    twin.Update();
    twin.Update();
    for (int f = 0; f < 2; ++f) {
        for (int i = 0; i < kPointCount; ++i) {
            EXPECT_EQ(afterTick[f].points[i].position, twin.bodies[f].points[i].position) << f << "/" << i;
        }
    }
}

TEST_F(Tick, ShiftPausesThePhysics) {
    system.Press(Key::Shift);
    CBody before[2] = {world.bodies[0], world.bodies[1]};
    // Steps of 25 ms pass the gate each time, giving 36 ticks from 100 to 975. The assertion shows
    // that the camera target still moves, so the points stand still because of Shift and not
    // because the ticks were refused.
    for (std::uint32_t t = 100; t < 1000; t += 25) ASSERT_TRUE(TickUpdates(t));
    for (int f = 0; f < 2; ++f) {
        for (int i = 0; i < kPointCount; ++i) {
            EXPECT_EQ(world.bodies[f].points[i].position, before[f].points[i].position);
        }
    }
}

}  // namespace
