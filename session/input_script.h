#pragma once
// A text script of held controls for headless runs, one line each:
//   FROM TO PLAYER CONTROL...   # comment
// held during the updating ticks FROM to TO (from 1, inclusive). Player 1
// names keyboard keys (left right up down shift z x a c s d), player 2 the
// joystick (left right up down b1..b8); see session/script_words.h. A word
// starting with '#' starts a comment; blank lines are skipped.
// Once read, the script is an index by tick (CHeldControls), so a query costs
// O(log n) in the number of lines.

#include <cstddef>
#include <string>

#include "machine/system.h"
#include "session/held_controls.h"

class CLineReader;

class CInputScript {
public:
    /// Longest line accepted, in bytes without its line end; plenty for any script line.
    static constexpr std::size_t kMaxLineLength = 4096;
    /// Most lines of controls a script may hold: some 12 MB, hours of play.
    static constexpr long kMaxControlLines = 1000000;

    /// Reads and checks the script line by line; on failure returns false with a
    /// one-line message naming the file and, for bad content, the line.
    bool Load(const std::string& path, std::string& error);
    /// Parses script text; `name` is used in error messages.
    bool Parse(const std::string& text, const std::string& name, std::string& error);

    /// Whether player 1 holds `key` during updating tick `tick`.
    bool IsKeyHeld(long tick, platform::Key key) const;
    /// Player 2's held controls during `tick`, as CHeldControls::JoystickBit flags.
    unsigned JoystickHeld(long tick) const;

private:
    /// Bytes read at most, blank lines and comments included: far more than any script, a bound for a pipe.
    static constexpr std::size_t kMaxTotal = std::size_t{4} << 30;

    bool Read(CLineReader& reader, const std::string& name, std::string& error);

    CHeldControls held_;
};
