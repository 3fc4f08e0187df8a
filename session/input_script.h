#pragma once
// A text script of held controls for headless runs, one line each:
//   FROM TO PLAYER CONTROL...   # comment
// held during the updating ticks FROM to TO (from 1, inclusive). Player 1
// names keyboard keys (left right up down shift z x a c s d), player 2 the
// joystick (left right up down b1..b8). A word starting with '#' starts a
// comment; blank lines are skipped.
// Once read, the script is an index by tick (CHeldControls), so a query costs
// O(log n) in the number of lines.

#include <string>
#include <string_view>

#include "platform/platform.h"
#include "session/held_controls.h"

class CScriptLineReader;

class CInputScript {
public:
    /// Player 2's controls as bits: four directions, then buttons 1..8.
    enum JoystickBit : unsigned {
        kStickLeft = 1u << 0,
        kStickRight = 1u << 1,
        kStickUp = 1u << 2,
        kStickDown = 1u << 3,
        kFirstButton = 1u << 4,
    };

    /// Adds the script word for one of `player`'s controls (1: a key, 2: a stick direction or
    /// button) to held; false for a word the script does not know. Recordings share the words.
    static bool ParseControlWord(int player, std::string_view word, CHeldControls::CHeld& held);

    /// Reads and checks the script line by line; on failure returns false with a
    /// one-line message naming the file and, for bad content, the line.
    bool Load(const std::string& path, std::string& error);
    /// Parses script text; `name` is used in error messages.
    bool Parse(const std::string& text, const std::string& name, std::string& error);

    /// Whether player 1 holds `key` during updating tick `tick`.
    bool IsKeyHeld(long tick, platform::Key key) const;
    /// Player 2's held controls during `tick`, as JoystickBit flags.
    unsigned JoystickHeld(long tick) const;

private:
    bool Read(CScriptLineReader& reader, const std::string& name, std::string& error);

    CHeldControls held_;
};
