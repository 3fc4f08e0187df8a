// Script text to held controls: which ticks hold what, and how text that is
// not a script is turned away.

#include <gtest/gtest.h>

#include <string>

#include "session/input_script.h"

using platform::Key;

namespace {

// Parses script text with CInputScript and asks what is held at chosen ticks: player 1's controls
// are read back as keys through IsKeyHeld, player 2's as bits through JoystickHeld. The failing
// texts must give the exact message, with the name passed to Parse and the line number, and must
// leave nothing held.
TEST(InputScript, HoldsEachControlExactlyOverItsTicks) {
    CInputScript script;
    std::string error;
    ASSERT_TRUE(script.Parse("3 5 1 left x\n5 9 1 x\n4 4 2 up b8\n7 7 2 b1\n", "s", error)) << error;
    struct Case {
        long tick;
        bool left, x;
        unsigned joystick;
    };
    // Buttons are consecutive bits, so button n is kFirstButton shifted left by n - 1.
    const unsigned up = CHeldControls::kStickUp, b1 = CHeldControls::kFirstButton,
                   b8 = CHeldControls::kFirstButton << 7;
    // Both ends of a range count: at tick 5 the x ranges 3-5 and 5-9 meet and left is still held,
    // while at tick 6 only x remains.
    const Case cases[] = {{2, false, false, 0},  {3, true, true, 0},  {4, true, true, up | b8},
                          {5, true, true, 0},    {6, false, true, 0}, {7, false, true, b1},
                          {9, false, true, 0},   {10, false, false, 0}};
    for (const Case& c : cases) {
        EXPECT_EQ(script.IsKeyHeld(c.tick, Key::Left), c.left) << "tick " << c.tick;
        EXPECT_EQ(script.IsKeyHeld(c.tick, Key::X), c.x) << "tick " << c.tick;
        EXPECT_FALSE(script.IsKeyHeld(c.tick, Key::Up)) << "player 2's up is not a key";
        EXPECT_EQ(script.JoystickHeld(c.tick), c.joystick) << "tick " << c.tick;
    }
}

TEST(InputScript, AFailedParseHoldsNothing) {
    CInputScript script;
    std::string error;
    ASSERT_TRUE(script.Parse("1 9 1 left\n", "s", error));
    EXPECT_FALSE(script.Parse("1 9 1 up\n2 3 1 jump\n", "s", error));
    EXPECT_EQ(error, "s:2: unknown control 'jump' for player 1");
    EXPECT_FALSE(script.IsKeyHeld(1, Key::Left));
    EXPECT_FALSE(script.IsKeyHeld(1, Key::Up));
}

enum class Outcome { HoldsLeft, HoldsNothing, Fails };

struct TextCase {
    const char* label;
    std::string text;
    Outcome outcome;
    const char* error = "";  ///< the whole message when it fails
};

// "1 1 1 left" is 10 bytes, so padding with 4096 - 10 spaces fills the line exactly and 4096 - 9
// makes 4097; the line feed is not counted. The byte-order mark is a literal of its own because a
// hex escape would swallow the digits after it.
const TextCase kTexts[] = {
    {"byte-order mark first", "\xEF\xBB\xBF" "1 1 1 left\n", Outcome::HoldsLeft},
    {"only a byte-order mark", "\xEF\xBB\xBF", Outcome::HoldsNothing},
    {"line at the bound", "1 1 1 left" + std::string(4096 - 10, ' ') + "\n", Outcome::HoldsLeft},
    {"line one past the bound", "1 1 1 left" + std::string(4096 - 9, ' ') + "\n", Outcome::Fails,
     "s:1: line longer than 4096 bytes; a script line is FROM TO PLAYER CONTROL..."},
    {"numbered after blank lines", "\n\r\n\n1 1 1 left\n\n5 4 1 up\n", Outcome::Fails,
     "s:6: FROM 5 is after TO 4"},
    {"tick 0 as FROM", "0 5 1 left\n", Outcome::Fails, "s:1: '0' is not a tick number (1 or more)"},
    {"tick 0 as TO", "1 0 1 left\n", Outcome::Fails,
     "s:1: expected FROM TO PLAYER CONTROL...; '0' is not a tick number"},
    {"tick past the range of a long", "1 99999999999999999999 1 left\n", Outcome::Fails,
     "s:1: expected FROM TO PLAYER CONTROL...; '99999999999999999999' is not a tick number"},
};

TEST(InputScript, TextIsBoundedAndNumberedByLine) {
    for (const TextCase& c : kTexts) {
        SCOPED_TRACE(c.label);
        CInputScript script;
        std::string error;
        const bool ok = script.Parse(c.text, "s", error);
        EXPECT_EQ(ok, c.outcome != Outcome::Fails) << error;
        if (!ok) {
            EXPECT_EQ(error, c.error);
        }
        // Checked after failures too: some failing texts hold a good left line for tick 1 before
        // the bad one.
        EXPECT_EQ(script.IsKeyHeld(1, Key::Left), c.outcome == Outcome::HoldsLeft);
    }
}

}  // namespace
