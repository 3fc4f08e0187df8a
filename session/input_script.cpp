#include "session/input_script.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>
#include <vector>

#include "session/printable_word.h"
#include "session/script_line_reader.h"

using platform::Key;

namespace {

// [SECTION] Words of a line

/// The words of one line, up to a comment.
using CWords = std::vector<std::string_view>;

bool IsSeparator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; }

/// Splits `line` at blanks; a word starting with '#' and the rest of the line are a comment.
void SplitWords(std::string_view line, CWords& words) {
    words.clear();
    size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && IsSeparator(line[i])) ++i;
        if (i == line.size() || line[i] == '#') return;
        const size_t start = i;
        while (i < line.size() && !IsSeparator(line[i])) ++i;
        words.push_back(line.substr(start, i - start));
    }
}

/// `word` as it goes into a message: quoted, escaped and cut.
std::string Quoted(std::string_view word) { return "'" + PrintableWord(word) + "'"; }

bool SameIgnoringCase(std::string_view word, std::string_view name) {
    if (word.size() != name.size()) return false;
    for (size_t i = 0; i < word.size(); ++i) {
        const char c = word[i] >= 'A' && word[i] <= 'Z' ? static_cast<char>(word[i] - 'A' + 'a') : word[i];
        if (c != name[i]) return false;
    }
    return true;
}

/// A whole word of decimal digits as a tick number (1 or more).
bool ParseTick(std::string_view word, long& value) {
    if (word.empty() || word.size() > 19) return false;  // 19 digits fit a long
    long v = 0;
    for (char c : word) {
        if (c < '0' || c > '9') return false;
        const long digit = c - '0';
        if (v > (LONG_MAX - digit) / 10) return false;
        v = v * 10 + digit;
    }
    value = v;
    return v >= 1;
}

// [SECTION] Controls

struct CControlName {
    const char* name;
    unsigned bit;
};

unsigned KeyBit(Key key) { return 1u << static_cast<int>(key); }

const CControlName kKeyNames[] = {
    {"left", KeyBit(Key::Left)}, {"right", KeyBit(Key::Right)}, {"up", KeyBit(Key::Up)},
    {"down", KeyBit(Key::Down)}, {"shift", KeyBit(Key::Shift)}, {"z", KeyBit(Key::Z)},
    {"x", KeyBit(Key::X)},       {"a", KeyBit(Key::A)},         {"c", KeyBit(Key::C)},
    {"s", KeyBit(Key::S)},       {"d", KeyBit(Key::D)},
};

const CControlName kJoystickNames[] = {
    {"left", CInputScript::kStickLeft},        {"right", CInputScript::kStickRight},
    {"up", CInputScript::kStickUp},            {"down", CInputScript::kStickDown},
    {"b1", CInputScript::kFirstButton << 0},   {"b2", CInputScript::kFirstButton << 1},
    {"b3", CInputScript::kFirstButton << 2},   {"b4", CInputScript::kFirstButton << 3},
    {"b5", CInputScript::kFirstButton << 4},   {"b6", CInputScript::kFirstButton << 5},
    {"b7", CInputScript::kFirstButton << 6},   {"b8", CInputScript::kFirstButton << 7},
};

template <size_t N>
bool ParseControl(std::string_view word, const CControlName (&names)[N], unsigned& bits) {
    for (const CControlName& c : names) {
        if (SameIgnoringCase(word, c.name)) {
            bits |= c.bit;
            return true;
        }
    }
    return false;
}

// [SECTION] Line kinds

/// FROM TO PLAYER CONTROL...: the controls are held during ticks FROM..TO.
bool ReadHeldControls(const CWords& words, CHeldControls& held, std::string& error) {
    long from = 0, to = 0;
    if (!ParseTick(words[0], from)) {
        error = Quoted(words[0]) + " is not a tick number (1 or more)";
        return false;
    }
    const std::string_view toWord = words.size() > 1 ? words[1] : std::string_view();
    if (!ParseTick(toWord, to)) {
        error = "expected FROM TO PLAYER CONTROL...; " + Quoted(toWord) + " is not a tick number";
        return false;
    }
    if (from > to) {
        error = "FROM " + std::string(words[0]) + " is after TO " + std::string(toWord);
        return false;
    }
    const std::string_view playerWord = words.size() > 2 ? words[2] : std::string_view();
    if (playerWord != "1" && playerWord != "2") {
        error = "player " + Quoted(playerWord) + " must be 1 or 2";
        return false;
    }
    if (words.size() == 3) {
        error = "no control named after the player";
        return false;
    }
    CHeldControls::CHeld controls;
    for (size_t k = 3; k < words.size(); ++k) {
        const bool known = playerWord == "1" ? ParseControl(words[k], kKeyNames, controls.keys)
                                             : ParseControl(words[k], kJoystickNames, controls.joystick);
        if (!known) {
            error = "unknown control " + Quoted(words[k]) + " for player " + std::string(playerWord);
            return false;
        }
    }
    held.Add(from, to, controls);
    return true;
}

/// One kind of script line: which lines it takes, and how it reads one.
struct CLineKind {
    /// Whether a line with this first word is of this kind; null takes every line.
    bool (*Takes)(std::string_view firstWord);
    /// Adds the line to the script; false with a message (no "file:line: " before it).
    bool (*Read)(const CWords& words, CHeldControls& held, std::string& error);
};

// Tried in order; the last takes whatever the others leave, so its messages
// describe the usual line.
const CLineKind kLineKinds[] = {
    {nullptr, ReadHeldControls},  // FROM TO PLAYER CONTROL...
};

const CLineKind& KindOf(std::string_view firstWord) {
    for (const CLineKind& kind : kLineKinds) {
        if (!kind.Takes || kind.Takes(firstWord)) return kind;
    }
    return kLineKinds[sizeof kLineKinds / sizeof kLineKinds[0] - 1];
}

}  // namespace

bool CInputScript::ParseControlWord(int player, std::string_view word, CHeldControls::CHeld& held) {
    return player == 1 ? ParseControl(word, kKeyNames, held.keys) : ParseControl(word, kJoystickNames, held.joystick);
}

bool CInputScript::Load(const std::string& path, std::string& error) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = path + ": cannot open the input script: " + std::strerror(errno);
        return false;
    }
    CScriptLineReader reader(file);
    const bool ok = Read(reader, path, error);
    std::fclose(file);
    return ok;
}

bool CInputScript::Parse(const std::string& text, const std::string& name, std::string& error) {
    CScriptLineReader reader(text);
    return Read(reader, name, error);
}

bool CInputScript::Read(CScriptLineReader& reader, const std::string& name, std::string& error) {
    held_.Clear();
    std::string line;
    CWords words;
    for (;;) {
        const CScriptLineReader::Result result = reader.Next(line);
        const auto where = [&] { return name + ":" + std::to_string(reader.LineNumber()) + ": "; };
        if (result == CScriptLineReader::Result::End) break;
        if (result == CScriptLineReader::Result::ReadError) {
            error = name + ": cannot read the input script: " + std::strerror(reader.ReadErrno());
            held_.Clear();
            return false;
        }
        if (result == CScriptLineReader::Result::TooLong) {
            error = where() + "line longer than " + std::to_string(CScriptLineReader::kMaxLineLength) +
                    " bytes; a script line is FROM TO PLAYER CONTROL...";
            held_.Clear();
            return false;
        }
        SplitWords(line, words);
        if (words.empty()) continue;
        std::string what;
        if (!KindOf(words[0]).Read(words, held_, what)) {
            error = where() + what;
            held_.Clear();
            return false;
        }
    }
    held_.Index();
    return true;
}

bool CInputScript::IsKeyHeld(long tick, Key key) const {
    return (held_.At(tick).keys & KeyBit(key)) != 0;
}

unsigned CInputScript::JoystickHeld(long tick) const { return held_.At(tick).joystick; }
