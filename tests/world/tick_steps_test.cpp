// The tick's named steps: the hook after every update, and a hook that stops
// the run; the window's gated tick and the clockless updating tick agree.

#include <gtest/gtest.h>

#include "figure/room.h"
#include "platform/fake_system.h"
#include "world/body_view.h"
#include "world/profile.h"

namespace {

// Looks at positions alone, so a difference in velocity shows only once a later update has moved
// the points.
bool SamePoints(const CBodyView& a, const CBodyView& b) {
    for (int f = 0; f < 2; ++f) {
        for (int i = 0; i < kPointCount; ++i) {
            if (!(a.bodies[f].points[i].position == b.bodies[f].points[i].position)) return false;
        }
    }
    return true;
}

class TickSteps : public ::testing::TestWithParam<bool> {
protected:
    platform::FakeSystem system;
    // GoogleTest sets the parameter before it builds the fixture, so GetParam may be used in a
    // member initializer. True means fast-forward.
    CFixedProfile profile{GetParam() ? 1 : 0, 1};
    CBodyView world{system, profile};
};

TEST_P(TickSteps, HookRunsAfterEveryUpdate) {
    int calls = 0;
    for (int t = 0; t < 3; ++t) {
        // The count is above 0 from the first call on, so this hook never stops a tick. Three
        // ticks give 6 calls with fast-forward and 3 without.
        EXPECT_TRUE(world.RunUpdatingTick([&] { return ++calls > 0; }));
    }
    EXPECT_EQ(calls, 3 * world.UpdatesPerTick());
    EXPECT_EQ(world.UpdatesPerTick(), GetParam() ? 2 : 1);
}

TEST_P(TickSteps, HookReturningFalseStopsAfterThatUpdate) {
    platform::FakeSystem twinSystem;
    CBodyView twin(twinSystem, profile);
    int calls = 0;
    // The first call makes calls 1, and 1 < 1 is false. The tick reports the stop even with one
    // update per tick, when there is no second one to skip.
    EXPECT_FALSE(world.RunUpdatingTick([&] { return ++calls < 1; }));
    EXPECT_EQ(calls, 1) << "no second update after the hook said stop";

    // The updating tick written out by hand: poll, turn the camera once, then a single update.
    twin.PollControllers();
    twin.TurnAndFollowCamera();
    twin.Update();
    EXPECT_TRUE(SamePoints(world, twin)) << "the stopped tick ran exactly one update";
}

TEST_P(TickSteps, GatedTickAndUpdatingTickMoveTheWorldAlike) {
    platform::FakeSystem twinSystem;
    CBodyView twin(twinSystem, profile);
    system.Press(platform::Key::Up);
    twinSystem.Press(platform::Key::Up);
    for (int t = 1; t <= 40; ++t) {
        // Steps of 21 ms are the smallest that pass the 20 ms gate, so all 40 ticks from 21 to 840
        // run an update. The twin needs no clock.
        system.now = static_cast<std::uint32_t>(21 * t);
        world.Tick();
    }
    for (int t = 1; t <= 40; ++t) twin.RunUpdatingTick([] { return true; });
    EXPECT_TRUE(SamePoints(world, twin));
    EXPECT_EQ(world.cameraTarget, twin.cameraTarget);
}

INSTANTIATE_TEST_SUITE_P(FastForward, TickSteps, ::testing::Bool(),
                         [](const ::testing::TestParamInfo<bool>& info) {
                             return info.param ? "TwoUpdatesPerTick" : "OneUpdatePerTick";
                         });

}  // namespace
