/*
 * Turns one line of text into words, and those words into ticks, a player and control bits.
 * SplitWords fills the list, and ReadHeldLine reads it by position: FROM, TO, player, then
 * controls, each looked up in that player's name table. The number parsers store a result only on
 * success, whereas ReadHeldLine resets its output first and may leave it partly filled when it
 * fails. KeyName goes the other way, from a key to its word, through the same table that parsing
 * uses.
 */
#include "session/script_words.h"

#include <climits>

#include "session/printable_word.h"

using platform::Key;

namespace script {

namespace {

// Newline is not a separator: one left at the end of a line would become part of the last word.
bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

struct CControlName {
    const char* name;
    unsigned bit;
};

using Bits = CHeldControls::JoystickBit;

// Each bit is 1 shifted by the key's enum value, the same rule as KeyBit, which KeyName relies on
// when it searches here. Names must be lower case, because SameIgnoringCase folds only the word it
// is given.
const CControlName kKeyNames[] = {
    {"left", 1u << static_cast<int>(Key::Left)}, {"right", 1u << static_cast<int>(Key::Right)},
    {"up", 1u << static_cast<int>(Key::Up)},     {"down", 1u << static_cast<int>(Key::Down)},
    {"shift", 1u << static_cast<int>(Key::Shift)}, {"z", 1u << static_cast<int>(Key::Z)},
    {"x", 1u << static_cast<int>(Key::X)},       {"a", 1u << static_cast<int>(Key::A)},
    {"c", 1u << static_cast<int>(Key::C)},       {"s", 1u << static_cast<int>(Key::S)},
    {"d", 1u << static_cast<int>(Key::D)},
};

// The eight buttons take consecutive bits from kFirstButton, so CStickPosition::FromHeld can
// recover their mask with one division: b3 is kFirstButton * 4 and comes out as 4.
const CControlName kJoystickNames[] = {
    {"left", Bits::kStickLeft},        {"right", Bits::kStickRight},
    {"up", Bits::kStickUp},            {"down", Bits::kStickDown},
    {"b1", Bits::kFirstButton << 0},   {"b2", Bits::kFirstButton << 1},
    {"b3", Bits::kFirstButton << 2},   {"b4", Bits::kFirstButton << 3},
    {"b5", Bits::kFirstButton << 4},   {"b6", Bits::kFirstButton << 5},
    {"b7", Bits::kFirstButton << 6},   {"b8", Bits::kFirstButton << 7},
};

template <size_t N>
bool ParseControl(std::string_view word, const CControlName (&names)[N], unsigned& bits) {
    for (const CControlName& c : names) {
        if (SameIgnoringCase(word, c.name)) {
            // The bit joins those already set, so naming a control twice changes nothing.
            bits |= c.bit;
            return true;
        }
    }
    return false;
}

}  // namespace

void SplitWords(std::string_view line, CWords& words) {
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsSeparator(line[i])) ++i;
        // Only a '#' that begins a word starts a comment; in "left#x" it stays part of the word.
        if (i == line.size() || line[i] == '#') return;
        const size_t start = i;
        while (i < line.size() && !IsSeparator(line[i])) ++i;
        words.push_back(line.substr(start, i - start));
    }
}

bool SameIgnoringCase(std::string_view word, std::string_view name) {
    if (word.size() != name.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
        const char c = word[i] >= 'A' && word[i] <= 'Z' ? static_cast<char>(word[i] - 'A' + 'a') : word[i];
        if (c != name[i]) return false;
    }
    return true;
}

std::string Quoted(std::string_view word) { return "'" + PrintableWord(word) + "'"; }

bool ParseWhole(std::string_view word, long max, long& value) {
    if (word.empty() || word.size() > 19) return false;  // 19 digits fit a long
    long v = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return false;
        const long digit = c - '0';
        // Checked before multiplying, because signed overflow is undefined. With a 64-bit long and
        // v = 922337203685477580, digit 7 gives a limit of 922337203685477580 and passes, while
        // digit 8 gives 922337203685477579 and is refused.
        if (v > (LONG_MAX - digit) / 10) return false;
        v = v * 10 + digit;
    }
    if (v > max) return false;
    value = v;
    return true;
}

bool ParseTick(std::string_view word, long& tick) {
    // Parsed into a local, so that "0", a whole number but not a tick, leaves the caller's value
    // alone.
    long v = 0;
    if (!ParseWhole(word, LONG_MAX, v) || v < 1) return false;
    tick = v;
    return true;
}

bool ParseControlWord(int player, std::string_view word, CHeldControls::CHeld& held) {
    return player == 1 ? ParseControl(word, kKeyNames, held.keys) : ParseControl(word, kJoystickNames, held.joystick);
}

bool ReadHeldLine(const CWords& words, CHeldLine& line, std::string& error, CWords* unknown) {
    line = CHeldLine();
    // The first word is read without a size check, so the list must not be empty: a blank or
    // comment line must be skipped before this call.
    if (!ParseTick(words[0], line.from)) {
        error = Quoted(words[0]) + " is not a tick number (1 or more)";
        return false;
    }
    // A missing word becomes an empty view, which ParseTick refuses, so a short line fails in the
    // same branch as a wrong word.
    const std::string_view toWord = words.size() > 1 ? words[1] : std::string_view();
    if (!ParseTick(toWord, line.to)) {
        error = "expected FROM TO PLAYER CONTROL...; " + Quoted(toWord) + " is not a tick number";
        return false;
    }
    if (line.from > line.to) {
        error = "FROM " + std::string(words[0]) + " is after TO " + std::string(toWord);
        return false;
    }
    const std::string_view playerWord = words.size() > 2 ? words[2] : std::string_view();
    if (playerWord != "1" && playerWord != "2") {
        error = "player " + Quoted(playerWord) + " must be 1 or 2";
        return false;
    }
    line.player = playerWord == "1" ? 1 : 2;
    if (words.size() == 3) {
        error = "no control named after the player";
        return false;
    }
    if (unknown) unknown->clear();
    for (size_t k = 3; k < words.size(); ++k) {
        // With `unknown` given, the line succeeds even if none of its words named a control, and
        // the caller has to judge the collected ones.
        if (ParseControlWord(line.player, words[k], line.held)) continue;
        if (unknown) {
            unknown->push_back(words[k]);
            continue;
        }
        error = "unknown control " + Quoted(words[k]) + " for player " + std::string(playerWord);
        return false;
    }
    return true;
}

const char* KeyName(Key key) {
    for (const CControlName& k : kKeyNames) {
        if (k.bit == KeyBit(key)) return k.name;
    }
    return nullptr;
}

unsigned KeyBit(Key key) { return 1u << static_cast<int>(key); }

}  // namespace script
