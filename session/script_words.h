#pragma once
// The words of the script format, which input scripts and recordings share:
// a line is words between blanks, up to a word starting with '#'; ticks are
// whole numbers from 1; player 1 names keys, player 2 stick directions and
// buttons. A recording adds only line kinds of its own.

#include <string>
#include <string_view>
#include <vector>

#include "machine/system.h"
#include "session/held_controls.h"

namespace script {

/// The words of one line, up to a comment; views into the line.
using CWords = std::vector<std::string_view>;

/// Splits `line` at blanks (space, tab, CR, VT, FF); a word starting with '#' and the rest are a comment.
void SplitWords(std::string_view line, CWords& words);
/// Whether `word` is `name` (lower case) in any ASCII case.
bool SameIgnoringCase(std::string_view word, std::string_view name);
/// `word` as it goes into a message: quoted, escaped and cut.
std::string Quoted(std::string_view word);

/// A whole word of decimal digits no greater than max (which fits a long).
bool ParseWhole(std::string_view word, long max, long& value);
/// A tick number: a whole number from 1 that fits a long.
bool ParseTick(std::string_view word, long& tick);

/// Adds the word for one of `player`'s controls (1: a key, 2: a stick direction or button,
/// any case) to held; false for a word the format does not know.
bool ParseControlWord(int player, std::string_view word, CHeldControls::CHeld& held);
/// FROM TO PLAYER CONTROL...: controls held during ticks FROM..TO, inclusive.
struct CHeldLine {
    long from = 0;
    long to = 0;
    int player = 0;  ///< 1 or 2
    CHeldControls::CHeld held;
};
/// Reads a line of held controls; false with a message (no "file:line: " before it). Words that
/// name no control are an error, or, given `unknown`, collected there for the caller's own kinds.
bool ReadHeldLine(const CWords& words, CHeldLine& line, std::string& error, CWords* unknown = nullptr);

/// The word for player 1's key, or null for a key the world never reads.
const char* KeyName(platform::Key key);
/// The bit of key in CHeldControls::CHeld::keys.
unsigned KeyBit(platform::Key key);

}  // namespace script
