// What each side's keys and joystick become on the wire, and what the world
// is answered for a tick: the host's keys as player 1's, the joiner's record
// as player 2's stick through the controller the tick polls.

#include <gtest/gtest.h>

#include <algorithm>
#include <initializer_list>
#include <string>
#include <vector>

#include "machine/controller.h"
#include "net/network_system.h"
#include "platform/fake_system.h"

using net::CPlayerInput;
using platform::Key;

namespace {

// Keys are handled as a word with one bit per key, built here for the expected and the given side
// alike. HostInput and JoinerInput turn such words into one tick's records, SetTick hands both
// records to the network system, and the tests then ask that system, or a controller polling it,
// what the world would see. The last two tests cover the step before, where a fake local machine
// supplies held keys and a joystick.
unsigned Bits(std::initializer_list<Key> keys) {
    unsigned bits = 0;
    for (Key k : keys) bits |= 1u << static_cast<int>(k);
    return bits;
}

// The axes are what the controller reports after its poll, -1 to 1 with 0 at rest, not the raw
// values on the wire.
struct JoinerCase {
    const char* name;
    unsigned keys;
    float axisX, axisY, axisZ, axisR;
    std::vector<int> buttons;  ///< controller buttons held, 0-based
};

void PrintTo(const JoinerCase& c, std::ostream* os) { *os << c.name; }

class JoinerKeys : public ::testing::TestWithParam<JoinerCase> {};

// The host's record is left at its default, so whatever the controller shows comes from the
// joiner's keys. Player 2 is the controller opened, since that is where the joiner's record is
// answered.
TEST_P(JoinerKeys, ReachPlayer2sControllerByTheActionTable) {
    const JoinerCase& c = GetParam();
    net::CNetworkSystem machine(nullptr);
    machine.SetTick(CPlayerInput{}, net::JoinerInput(c.keys));
    CController controller(machine);
    controller.Open(2);
    controller.Poll();
    EXPECT_EQ(controller.axisX, c.axisX);
    EXPECT_EQ(controller.axisY, c.axisY);
    EXPECT_EQ(controller.axisZ, c.axisZ);
    EXPECT_EQ(controller.axisR, c.axisR);
    // All eight buttons are compared, so one that is pressed without being listed fails as surely
    // as a listed one that is not.
    for (int b = 0; b < 8; ++b) {
        const bool held = std::find(c.buttons.begin(), c.buttons.end(), b) != c.buttons.end();
        EXPECT_EQ(controller.buttons[b], held) << "button " << b + 1;
    }
}

// Opposite arrows don't cancel out: Left with Right gives 1, not 0. With Shift held the arrows
// leave X and Y at 0 and move Z and R instead.
INSTANTIATE_TEST_SUITE_P(
    Keys, JoinerKeys,
    ::testing::Values(JoinerCase{"Nothing", 0, 0, 0, 0, 0, {}},
                      JoinerCase{"LeftIsTheFullStickLeft", Bits({Key::Left}), -1, 0, 0, 0, {}},
                      JoinerCase{"LeftAndRightGiveRight", Bits({Key::Left, Key::Right}), 1, 0, 0, 0, {}},
                      JoinerCase{"UpAndDownGiveDown", Bits({Key::Up, Key::Down}), 0, 1, 0, 0, {}},
                      JoinerCase{"ShiftArrowsTurnTheCameraAxes", Bits({Key::Shift, Key::Left, Key::Up}), 0, 0, -1,
                                 -1, {}},
                      JoinerCase{"LettersAreButtonsOneToSix",
                                 Bits({Key::Z, Key::X, Key::A, Key::C, Key::S, Key::D}), 0, 0, 0, 0,
                                 {0, 1, 2, 3, 4, 5}},
                      JoinerCase{"XKicksLeftAsButtonTwo", Bits({Key::X, Key::Down}), 0, 1, 0, 0, {1}}),
    [](const ::testing::TestParamInfo<JoinerCase>& info) { return std::string(info.param.name); });

TEST(NetworkSystem, ShiftOnEitherSidePausesAndTheHostsArrowsRestMeanwhile) {
    net::CNetworkSystem machine(nullptr);
    // The Shift comes from the joiner alone. Merged with the host's Left it would read as
    // Shift+Left, so Left is withheld while Z, which is no arrow, still passes.
    machine.SetTick(net::HostInput(Bits({Key::Left, Key::Z})), net::JoinerInput(Bits({Key::Shift})));
    EXPECT_TRUE(machine.IsKeyDown(Key::Shift));
    EXPECT_FALSE(machine.IsKeyDown(Key::Left)) << "no camera turn the host did not ask for";
    EXPECT_TRUE(machine.IsKeyDown(Key::Z));

    machine.SetTick(net::HostInput(Bits({Key::Shift, Key::Left})), net::JoinerInput(Bits({Key::Shift})));
    EXPECT_TRUE(machine.IsKeyDown(Key::Left)) << "the host's own Shift+Left turns its camera";

    // Each SetTick replaces the previous answer completely: neither Shift lingers, and Left is an
    // ordinary arrow again.
    machine.SetTick(net::HostInput(Bits({Key::Left})), net::JoinerInput(0));
    EXPECT_FALSE(machine.IsKeyDown(Key::Shift));
    EXPECT_TRUE(machine.IsKeyDown(Key::Left));
    EXPECT_TRUE(machine.ViewHasFocus()) << "a session ticks without the focus";
}

TEST(NetworkSystem, LocalKeysCountAsReleasedWithoutTheFocus) {
    platform::FakeSystem local;
    local.Press(Key::Left);
    local.Press(Key::S);
    EXPECT_EQ(net::HeldKeys(local), Bits({Key::Left, Key::S}));
    // Both keys stay pressed in the fake; only the focus changes, so the 0 comes from the focus
    // check.
    local.focus = false;
    EXPECT_EQ(net::HeldKeys(local), 0u);
}

TEST(NetworkSystem, AJoinersJoystickDrivesFigure1AndItsKeysWinWhereTheyPress) {
    platform::FakeSystem local;
    local.PlugJoystick(true);
    local.position.x = 0;           // full left
    local.position.y = 65535;       // full back
    local.position.buttons = 1u << 2;  // button 3: grab left
    CPlayerInput in = net::JoinerInput(0, local);
    EXPECT_EQ(in.axes[0], 0);
    EXPECT_EQ(in.axes[1], 65535);
    EXPECT_EQ(in.buttons, 1u << 2);
    in = net::JoinerInput(Bits({Key::Right, Key::S}), local);
    // The arrow's full right is 65534, one short of the stick's 65535, so the number also tells
    // which of the two set the axis.
    EXPECT_EQ(in.axes[0], 65534) << "the Right arrow wins over the stick";
    EXPECT_EQ(in.axes[1], 65535) << "the stick keeps the axis no key pushes";
    // Buttons are joined, not replaced: the stick's button 3 is bit 2 and S is button 5, bit 4,
    // giving 4 + 16 = 20.
    EXPECT_EQ(in.buttons, (1u << 2) | (1u << 4));
    // The fake's position still holds the old axes and button, so an all-default record shows that
    // they are not read once the stick is gone.
    local.UnplugJoystick();
    EXPECT_EQ(net::JoinerInput(0, local), CPlayerInput{});
}

}  // namespace
