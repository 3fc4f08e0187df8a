// Player input: the keyboard mapping of controller 1 and the joystick
// conversion of controller 2.

#include <gtest/gtest.h>

#include <cmath>
#include <initializer_list>

#include "machine/controller.h"
#include "platform/fake_system.h"

using platform::Key;

namespace {

// The keys live in an array tied to the initializer_list that was first initialised with them.
// Copying a KeyCase does not copy its keys, so use the table's rows by reference.
struct KeyCase {
    const char* label;
    std::initializer_list<Key> keys;
    float x, y, z, r;
    // -1 equals no index from 0 to 7, so such a row expects every button released.
    int button;  // the one button expected held, or -1
};

// Up is negative y and left is negative x. Opposite arrows do not cancel: the positive direction
// wins. With Shift held, x and y stay at zero while z and r move.
const KeyCase kKeyCases[] = {
    {"nothing", {}, 0, 0, 0, 0, -1},
    {"left", {Key::Left}, -1, 0, 0, 0, -1},
    {"right", {Key::Right}, 1, 0, 0, 0, -1},
    {"left and right: the later test wins", {Key::Left, Key::Right}, 1, 0, 0, 0, -1},
    {"up", {Key::Up}, 0, -1, 0, 0, -1},
    {"up and down", {Key::Up, Key::Down}, 0, 1, 0, 0, -1},
    {"shift moves the arrows to the camera axes", {Key::Shift, Key::Left, Key::Up}, 0, 0, -1, -1, -1},
    {"shift right down", {Key::Shift, Key::Right, Key::Down}, 0, 0, 1, 1, -1},
    {"Z", {Key::Z}, 0, 0, 0, 0, 0},
    {"X", {Key::X}, 0, 0, 0, 0, 1},
    {"A", {Key::A}, 0, 0, 0, 0, 2},
    {"C", {Key::C}, 0, 0, 0, 0, 3},
    {"S", {Key::S}, 0, 0, 0, 0, 4},
    {"D", {Key::D}, 0, 0, 0, 0, 5},
    {"letters work with shift", {Key::Shift, Key::X}, 0, 0, 0, 0, 1},
};

TEST(KeyboardController, MapsKeysToAxesAndButtons) {
    for (const KeyCase& c : kKeyCases) {
        SCOPED_TRACE(c.label);
        // A new system for each row keeps one row's pressed keys out of the next.
        platform::FakeSystem system;
        system.PlugJoystick();  // the keyboard controller never reads it
        // Position 0 would read as -1 and 0xFF as all eight buttons held, so any leak from the
        // joystick fails even the row without keys.
        system.position.x = 0;
        system.position.buttons = 0xFF;
        for (Key k : c.keys) system.Press(k);
        CController controller(system);
        controller.Open(1);
        EXPECT_TRUE(controller.Poll());
        EXPECT_EQ(controller.axisX, c.x);
        EXPECT_EQ(controller.axisY, c.y);
        EXPECT_EQ(controller.axisZ, c.z);
        EXPECT_EQ(controller.axisR, c.r);
        EXPECT_EQ(controller.axisU, 0);
        EXPECT_EQ(controller.axisV, 0);
        for (int b = 0; b < 8; ++b) EXPECT_EQ(controller.buttons[b], b == c.button) << b;
    }
}

// The controller is constructed from the system, so the system must be declared first. Tests
// choose the joystick with Open(2); Open(1) is the keyboard.
class JoystickController : public ::testing::Test {
protected:
    platform::FakeSystem system;
    CController controller{system};
};

TEST_F(JoystickController, ScalesAxesAroundTheMiddleOfTheRange) {
    system.PlugJoystick(true);
    controller.Open(2);
    struct Case { std::uint32_t position; float expected; };
    // The conversion is (position - 32767) / 32767, so the top end comes out slightly above 1, at
    // about 1.00003. The dead zone cuts without rescaling: 3276 / 32767 is just under 0.1 and
    // gives 0, while 3300 / 32767 passes through as about 0.1007.
    const Case cases[] = {
        {0, -1.0f}, {32767, 0.0f}, {65535, 65535.0f / 32767.0f - 1.0f},
        {32767 + 3276, 0.0f},                      // inside the 10 % dead zone
        {32767 + 3300, 3300.0f / 32767.0f},        // just outside it
        {16383, (16383.0f - 32767.0f) / 32767.0f},
    };
    for (const Case& c : cases) {
        // All six axes get the same raw position, so one expected value checks each of them.
        system.position.x = system.position.y = system.position.z = c.position;
        system.position.r = system.position.u = system.position.v = c.position;
        ASSERT_TRUE(controller.Poll());
        for (float axis : {controller.axisX, controller.axisY, controller.axisZ, controller.axisR,
                           controller.axisU, controller.axisV}) {
            EXPECT_FLOAT_EQ(axis, c.expected) << c.position;
        }
    }
}

TEST_F(JoystickController, OptionalAxesOnlyWhenTheDeviceHasThem) {
    system.PlugJoystick(false);
    // Raw 0 would convert to -1, so a zero result shows that the missing axes were not read.
    system.position.z = system.position.r = 0;
    controller.Open(2);
    ASSERT_TRUE(controller.Poll());
    EXPECT_EQ(controller.axisZ, 0);
    EXPECT_EQ(controller.axisR, 0);
}

TEST_F(JoystickController, ButtonsOneToEightOnly) {
    system.PlugJoystick();
    controller.Open(2);
    // Bits 8 and 12 lie beyond the eight buttons and must not wrap round onto buttons 0 and 4.
    system.position.buttons = (1u << 0) | (1u << 5) | (1u << 8) | (1u << 12);
    ASSERT_TRUE(controller.Poll());
    for (int b = 0; b < 8; ++b) EXPECT_EQ(controller.buttons[b], b == 0 || b == 5) << b;
}

TEST_F(JoystickController, IgnoresTheKeyboard) {
    system.PlugJoystick();
    controller.Open(2);
    // On controller 1 these keys would give x = -1 and hold button 0.
    system.Press(Key::Left);
    system.Press(Key::Z);
    ASSERT_TRUE(controller.Poll());
    EXPECT_EQ(controller.axisX, 0);
    EXPECT_FALSE(controller.buttons[0]);
}

TEST_F(JoystickController, FailedReadGivesAllZero) {
    system.PlugJoystick();
    controller.Open(2);
    system.position.x = 0;
    system.position.buttons = 1;
    // This poll must first leave nonzero values behind; otherwise the zeros after unplugging could
    // simply be the starting state.
    ASSERT_TRUE(controller.Poll());
    ASSERT_EQ(controller.axisX, -1);
    system.UnplugJoystick();
    EXPECT_FALSE(controller.Poll());
    EXPECT_EQ(controller.axisX, 0);
    EXPECT_FALSE(controller.buttons[0]);
}

TEST_F(JoystickController, JoystickPluggedInAfterStartIsPickedUp) {
    controller.Open(2);  // nothing plugged in: no capabilities
    EXPECT_FALSE(controller.Poll());
    system.PlugJoystick(true);
    system.position.x = 65535;
    system.position.z = 0;
    ASSERT_TRUE(controller.Poll());
    EXPECT_GT(controller.axisX, 0.99f);
    // Reading z at all shows that the capabilities were fetched after Open, since an axis the
    // device is not known to have stays at 0.
    EXPECT_FLOAT_EQ(controller.axisZ, -1.0f);
}

TEST_F(JoystickController, DegenerateRangeNeverDividesByZero) {
    system.PlugJoystick();
    // Set before Open so that the controller cannot pick up the normal range first.
    system.caps.xMax = 1;  // half range 0
    controller.Open(2);
    system.position.x = 65535;
    ASSERT_TRUE(controller.Poll());
    // Rejects both infinity and NaN, and leaves the actual value open.
    EXPECT_TRUE(std::isfinite(controller.axisX));
}

}  // namespace
