#pragma once
// A text script of held controls for headless runs, one line each:
//   FROM TO PLAYER CONTROL...
// held during the updating ticks FROM to TO (from 1, inclusive). Player 1
// names keyboard keys (left right up down shift z x a c s d), player 2 the
// joystick (left right up down b1..b8). Blank lines and '#' lines are skipped.

#include <string>
#include <vector>

#include "platform/platform.h"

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

    /// Reads and checks the script; on failure returns false with a one-line message naming the file and line.
    bool Load(const std::string& path, std::string& error);
    /// Parses script text; `name` is used in error messages.
    bool Parse(const std::string& text, const std::string& name, std::string& error);

    /// Whether player 1 holds `key` during updating tick `tick`.
    bool IsKeyHeld(long tick, platform::Key key) const;
    /// Player 2's held controls during `tick`, as JoystickBit flags.
    unsigned JoystickHeld(long tick) const;

private:
    struct Line {
        long from;
        long to;
        int player;
        unsigned keys;      ///< player 1: bit per platform::Key
        unsigned joystick;  ///< player 2: JoystickBit flags
    };
    std::vector<Line> lines_;
};
