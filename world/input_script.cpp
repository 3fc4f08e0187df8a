/*
 * Reads a text script of timed controls and answers which of them are held at a given tick. Load
 * takes in the whole file and passes it to Parse, which checks each line and appends it to lines_;
 * the two query methods then scan that list on every call. Ranges may overlap and are kept as
 * written, so a query combines the lines that cover its tick. Player 1's lines carry keys and
 * player 2's carry joystick bits.
 */
#include "world/input_script.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <fstream>
#include <sstream>

using platform::Key;

namespace {

struct CKeyName {
    const char* name;
    Key key;
};

// Names are in lower case because Parse lowers each word before the lookup.
constexpr CKeyName kKeyNames[] = {
    {"left", Key::Left}, {"right", Key::Right}, {"up", Key::Up}, {"down", Key::Down},
    {"shift", Key::Shift}, {"z", Key::Z}, {"x", Key::X}, {"a", Key::A},
    {"c", Key::C}, {"s", Key::S}, {"d", Key::D},
};

std::string Lower(std::string word) {
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return word;
}

// The enumerator's value is the bit's position, so it must stay below the width of unsigned.
unsigned KeyBit(Key key) { return 1u << static_cast<int>(key); }

// Adds to bits rather than replacing them, so several controls on one line are held together.
bool ParseKey(const std::string& word, unsigned& bits) {
    for (const CKeyName& k : kKeyNames) {
        if (word == k.name) {
            bits |= KeyBit(k.key);
            return true;
        }
    }
    return false;
}

bool ParseJoystick(const std::string& word, unsigned& bits) {
    if (word == "left") { bits |= CInputScript::kStickLeft; return true; }
    if (word == "right") { bits |= CInputScript::kStickRight; return true; }
    if (word == "up") { bits |= CInputScript::kStickUp; return true; }
    if (word == "down") { bits |= CInputScript::kStickDown; return true; }
    if (word.size() == 2 && word[0] == 'b' && word[1] >= '1' && word[1] <= '8') {
        // The digit gives the shift: b1 is kFirstButton itself, b3 is that bit moved up by 2.
        bits |= CInputScript::kFirstButton << (word[1] - '1');
        return true;
    }
    return false;
}

/// A whole word of decimal digits as a tick number (1 or more).
bool ParseTick(const std::string& word, long& value) {
    if (word.empty()) return false;
    for (char c : word) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    errno = 0;
    value = std::strtol(word.c_str(), nullptr, 10);
    return errno == 0 && value >= 1;
}

}  // namespace

bool CInputScript::Load(const std::string& path, std::string& error) {
    std::ifstream file(path, std::ios::binary);
    if (!file) {
        error = path + ": cannot open the input script";
        return false;
    }
    std::ostringstream text;
    text << file.rdbuf();
    // An empty file is no error: the failed insertion marks text, not file, and the script simply
    // has no lines.
    if (file.bad()) {
        error = path + ": cannot read the input script";
        return false;
    }
    return Parse(text.str(), path, error);
}

bool CInputScript::Parse(const std::string& text, const std::string& name, std::string& error) {
    lines_.clear();
    std::istringstream in(text);
    std::string raw;
    // Skipped lines are counted too, so the number in an error matches the file.
    for (int number = 1; std::getline(in, raw); ++number) {
        // The file is read in binary, so a Windows line end leaves its carriage return here.
        if (!raw.empty() && raw.back() == '\r') raw.pop_back();
        std::istringstream words(raw);
        std::string first;
        // A # starts a comment only as the first visible character; later in a line it is read as
        // a control and rejected.
        if (!(words >> first) || first[0] == '#') continue;

        const std::string where = name + ":" + std::to_string(number) + ": ";
        // The masks must start at zero, since the parsers only add bits.
        Line line{};
        std::string toWord, playerWord;
        if (!ParseTick(first, line.from)) {
            error = where + "'" + first + "' is not a tick number (1 or more)";
            return false;
        }
        if (!(words >> toWord) || !ParseTick(toWord, line.to)) {
            error = where + "expected FROM TO PLAYER CONTROL...; '" + toWord + "' is not a tick number";
            return false;
        }
        // FROM equal to TO is allowed and holds for one tick.
        if (line.from > line.to) {
            error = where + "FROM " + first + " is after TO " + toWord;
            return false;
        }
        if (!(words >> playerWord) || (playerWord != "1" && playerWord != "2")) {
            error = where + "player '" + playerWord + "' must be 1 or 2";
            return false;
        }
        line.player = playerWord == "1" ? 1 : 2;
        std::string control;
        int controls = 0;
        while (words >> control) {
            // The lowered copy is for the lookup; the error shows the word as written.
            const std::string word = Lower(control);
            const bool known = line.player == 1 ? ParseKey(word, line.keys)
                                                : ParseJoystick(word, line.joystick);
            if (!known) {
                error = where + "unknown control '" + control + "' for player " + playerWord;
                return false;
            }
            ++controls;
        }
        if (controls == 0) {
            error = where + "no control named after the player";
            return false;
        }
        lines_.push_back(line);
    }
    return true;
}

// Both ends of a range are included, so "5 8 1 up" holds the key on ticks 5, 6, 7 and 8.
bool CInputScript::IsKeyHeld(long tick, Key key) const {
    for (const Line& line : lines_) {
        if (line.player == 1 && tick >= line.from && tick <= line.to && (line.keys & KeyBit(key))) {
            return true;
        }
    }
    return false;
}

// Merges all matching lines: with "1 10 2 left" and "5 8 2 b1", tick 6 gives both bits, tick 9
// only left and tick 11 zero.
unsigned CInputScript::JoystickHeld(long tick) const {
    unsigned bits = 0;
    for (const Line& line : lines_) {
        if (line.player == 2 && tick >= line.from && tick <= line.to) bits |= line.joystick;
    }
    return bits;
}
