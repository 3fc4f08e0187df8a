// Idle processing: nothing ticks before a frame has been drawn; afterwards every
// idle call ticks the view and asks for more.

#include <gtest/gtest.h>

#include "app/body_app.h"
#include "platform/fake_system.h"
#include "world/body_view.h"
#include "world/profile.h"

namespace {

TEST(BodyAppIdle, BeforeTheFirstFrameOnlyTheFrameworkIdles) {
    CBodyApp app{CRunOptions{}};
    ASSERT_EQ(app.activeView, nullptr);
    EXPECT_TRUE(app.OnIdle(0)) << "one housekeeping pass";
    EXPECT_FALSE(app.OnIdle(1)) << "then wait for messages";
}

TEST(BodyAppIdle, OnceAViewDrewEveryIdleCallTicksIt) {
    platform::FakeSystem system;
    CFixedProfile profile(0, 1);
    CBodyView view(system, profile);
    CBodyApp app{CRunOptions{}};
    app.activeView = &view;
    system.now = 1000;
    for (long count = 0; count < 3; ++count) EXPECT_TRUE(app.OnIdle(count));
    EXPECT_EQ(system.sleepCalls, 3) << "each tick sleeps once";

    // Without the focus the tick returns at once, and idle still asks for more.
    system.focus = false;
    EXPECT_TRUE(app.OnIdle(5));
    EXPECT_EQ(system.sleepCalls, 3);
}

}  // namespace
