// The scripted machine of --simulate: player 2's script reaches controller 2
// through the real joystick poll, with exactly -1, 0 and +1 on the stick.

#include <gtest/gtest.h>

#include <string>

#include "machine/controller.h"
#include "session/input_script.h"
#include "session/scripted_system.h"
#include "support/case_name.h"

namespace {

// Each stick case turns its control words into one script line, parses it, and polls a CController
// opened as player 2 over a CScriptedSystem, so the path from script text to axes and buttons is
// checked as a whole. The tests set system.tick by hand before polling, as the tick selects the
// script line in force. Two further tests cover a system given no script and a line for player 1,
// which must leave player 2's stick centred.
struct StickCase {
    const char* controls;
    float axisX;
    float axisY;
    // Control bN is bit N-1: "b2 b4 b5 b7" gives 0x02 + 0x08 + 0x10 + 0x40 = 0x5A.
    unsigned buttons;  ///< bit k = buttons[k]
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in StickCase's namespace.
void PrintTo(const StickCase& c, std::ostream* os) { *os << c.controls; }

class ScriptedJoystick : public ::testing::TestWithParam<StickCase> {};

TEST_P(ScriptedJoystick, PollReadsTheHeldControls) {
    const StickCase& c = GetParam();
    CInputScript script;
    std::string error;
    ASSERT_TRUE(script.Parse(std::string("1 5 2 ") + c.controls + "\n", "test", error)) << error;
    CScriptedSystem system(&script);
    CController controller(system);
    controller.Open(2);
    // Tick 3 lies inside the line's span of 1 to 5; tick 6 below is the first one past it.
    system.tick = 3;
    ASSERT_TRUE(controller.Poll());
    EXPECT_EQ(controller.axisX, c.axisX);  // exact: the trace depends on it
    EXPECT_EQ(controller.axisY, c.axisY);
    EXPECT_EQ(controller.axisZ, 0.0f);
    EXPECT_EQ(controller.axisR, 0.0f);
    for (int k = 0; k < 8; ++k) EXPECT_EQ(controller.buttons[k], ((c.buttons >> k) & 1u) != 0) << k;

    system.tick = 6;  // after the line: centred, nothing held
    ASSERT_TRUE(controller.Poll());
    EXPECT_EQ(controller.axisX, 0.0f);
    EXPECT_EQ(controller.axisY, 0.0f);
    for (bool b : controller.buttons) EXPECT_FALSE(b);
}

INSTANTIATE_TEST_SUITE_P(Controls, ScriptedJoystick, ::testing::Values(
    StickCase{"left", -1, 0, 0},
    StickCase{"right", 1, 0, 0},
    StickCase{"up", 0, -1, 0},
    StickCase{"down", 0, 1, 0},
    StickCase{"left right", 1, 0, 0},  // the later of a pair wins
    StickCase{"right left", 1, 0, 0},
    StickCase{"up down", 0, 1, 0},
    StickCase{"left up", -1, -1, 0},
    StickCase{"b1", 0, 0, 0x01},
    StickCase{"b8", 0, 0, 0x80},
    StickCase{"b2 b4 b5 b7 right", 1, 0, 0x5A}),
    [](const ::testing::TestParamInfo<StickCase>& info) { return testing_support::CaseName(info.param.controls); });

TEST(ScriptedSystem, WithoutAScriptThereIsNoJoystickAndNoKey) {
    CScriptedSystem system(nullptr);
    CController pad(system);
    pad.Open(2);
    EXPECT_FALSE(pad.Poll());
    EXPECT_FALSE(system.IsKeyDown(platform::Key::Up));
}

TEST(ScriptedSystem, PlayerOnesKeysDoNotReachTheJoystick) {
    CInputScript script;
    std::string error;
    ASSERT_TRUE(script.Parse("1 5 1 left z\n", "test", error)) << error;
    CScriptedSystem system(&script);
    system.tick = 2;
    CController keyboard(system), pad(system);
    keyboard.Open(1);
    pad.Open(2);
    ASSERT_TRUE(keyboard.Poll());
    // With a script present the poll succeeds even though no line names player 2; only a null
    // script makes it fail.
    ASSERT_TRUE(pad.Poll());
    EXPECT_EQ(keyboard.axisX, -1.0f);
    EXPECT_TRUE(keyboard.buttons[0]);
    EXPECT_EQ(pad.axisX, 0.0f);
    EXPECT_FALSE(pad.buttons[0]);
}

}  // namespace
