#include "session/recording.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "session/input_script.h"
#include "session/printable_word.h"

using platform::Key;

namespace {

struct CKeyName {
    const char* name;
    Key key;
};

// The input script's words for player 1's keys.
constexpr CKeyName kKeyNames[] = {
    {"left", Key::Left}, {"right", Key::Right}, {"up", Key::Up}, {"down", Key::Down},
    {"shift", Key::Shift}, {"z", Key::Z}, {"x", Key::X}, {"a", Key::A},
    {"c", Key::C}, {"s", Key::S}, {"d", Key::D},
};

constexpr const char* kAxisNames[6] = {"x", "y", "z", "r", "u", "v"};

// A range of 0..65535 halves to 32767, so these convert to exactly -1, 0 and +1.
constexpr std::uint32_t kStickLow = 0;
constexpr std::uint32_t kStickCentre = 32767;
constexpr std::uint32_t kStickHigh = 65534;
constexpr std::uint32_t kStickMax = 65535;
/// As for input scripts: no line of a recording comes near this.
constexpr std::size_t kLongestLine = 4096;
/// Some fifty hours of play; a bigger file is not one of ours.
constexpr std::size_t kLargestRecording = std::size_t{256} << 20;

struct CEditName {
    CWorldEdit::Kind kind;
    const char* name;
};

constexpr CEditName kEditNames[] = {
    {CWorldEdit::Figure, "figure"}, {CWorldEdit::Drag, "drag"},       {CWorldEdit::Select, "select"},
    {CWorldEdit::Lock, "lock"},     {CWorldEdit::Place, "place"},     {CWorldEdit::Move, "move"},
    {CWorldEdit::Gravity, "gravity"}, {CWorldEdit::FastForward, "fast-forward"},
};

unsigned KeyBit(Key key) { return 1u << static_cast<int>(key); }

std::string Lower(std::string word) {
    for (char& c : word) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
    return word;
}

/// A whole word of decimal digits, at most max.
bool ParseWhole(const std::string& word, long max, long& value) {
    if (word.empty() || word.size() > 12) return false;
    for (char c : word) {
        if (!std::isdigit(static_cast<unsigned char>(c))) return false;
    }
    errno = 0;
    value = std::strtol(word.c_str(), nullptr, 10);
    return errno == 0 && value <= max;
}

bool ParseTick(const std::string& word, long& tick) { return ParseWhole(word, 1000000000L, tick) && tick >= 1; }

/// Far beyond any place the mouse can reach (the room spans +-50, the view 400), and far
/// enough from the float range that no distance or square computed from it overflows.
constexpr float kLargestCoordinate = 1e6f;

/// A float written with %.9g or %a, within kLargestCoordinate; reads back to the bits it was written from.
bool ParseFloat(const std::string& word, float& value) {
    if (word.empty()) return false;
    char* end = nullptr;
    errno = 0;
    value = std::strtof(word.c_str(), &end);
    return end == word.c_str() + word.size() && errno == 0 && std::isfinite(value) &&
           std::fabs(value) <= kLargestCoordinate;
}

/// The lines of text and whether the last one is complete (ends in a newline).
std::vector<std::string> SplitLines(const std::string& text) {
    std::vector<std::string> lines;
    std::size_t start = 0;
    while (start < text.size()) {
        const std::size_t end = text.find('\n', start);
        // A last line without its newline was cut short: the session was killed while writing it.
        if (end == std::string::npos) break;
        std::string line = text.substr(start, end - start);
        if (!line.empty() && line.back() == '\r') line.pop_back();
        lines.push_back(line);
        start = end + 1;
    }
    return lines;
}

/// The words of a line, up to a word starting with '#' (a comment).
std::vector<std::string> Words(const std::string& line) {
    std::vector<std::string> words;
    const auto blank = [](char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\v' || c == '\f'; };
    std::size_t i = 0;
    while (i < line.size()) {
        while (i < line.size() && blank(line[i])) ++i;
        if (i == line.size() || line[i] == '#') break;
        const std::size_t start = i;
        while (i < line.size() && !blank(line[i])) ++i;
        words.emplace_back(line, start, i - start);
    }
    return words;
}

/// The line's text after its first word, single-spaced.
std::string Rest(const std::vector<std::string>& words) {
    std::string rest;
    for (std::size_t i = 1; i < words.size(); ++i) rest += (i > 1 ? " " : "") + words[i];
    return rest;
}

}  // namespace

const char* CRecording::EditName(CWorldEdit::Kind kind) {
    for (const CEditName& e : kEditNames) {
        if (e.kind == kind) return e.name;
    }
    return "?";
}

const char* CRecording::KeyName(Key key) {
    for (const CKeyName& k : kKeyNames) {
        if (k.key == key) return k.name;
    }
    return nullptr;
}

const char* CRecording::AxisName(int a) { return kAxisNames[a]; }

bool CRecording::LooksLikeRecording(const std::string& text) {
    for (const std::string& line : SplitLines(text + "\n")) {
        const std::vector<std::string> words = Words(line);
        if (!words.empty()) return words[0] == "version";
    }
    return false;
}

bool CRecording::Load(const std::string& path, const char* programVersion, std::string& error,
                      std::string& warning) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (!file) {
        error = path + ": cannot open the recording: " + std::strerror(errno);
        return false;
    }
    // Read in blocks, and stop at a line past the bound: /dev/zero is no recording either.
    std::string text;
    char block[64 * 1024];
    std::size_t sinceNewline = 0;
    bool tooLong = false;
    std::size_t n = 0;
    while (!tooLong && (n = std::fread(block, 1, sizeof block, file)) > 0) {
        for (std::size_t i = 0; i < n && !tooLong; ++i) {
            sinceNewline = block[i] == '\n' ? 0 : sinceNewline + 1;
            tooLong = sinceNewline > kLongestLine;
        }
        text.append(block, n);
        if (text.size() > kLargestRecording) {
            error = path + ": larger than " + std::to_string(kLargestRecording >> 20) + " MB; is this a recording?";
            std::fclose(file);
            return false;
        }
    }
    const bool failed = std::ferror(file) != 0;
    const int readErrno = errno;
    std::fclose(file);
    if (failed) {
        error = path + ": cannot read the recording: " + std::strerror(readErrno);
        return false;
    }
    // A line past the bound is reported as such, complete or not.
    if (tooLong) text += '\n';
    return Parse(text, path, programVersion, error, warning);
}

bool CRecording::Parse(const std::string& text, const std::string& name, const char* programVersion,
                       std::string& error, std::string& warning) {
    *this = CRecording();
    held_.Clear();
    editStart_ = {0, 0};
    const std::vector<std::string> lines = SplitLines(text);
    int number = 0;
    for (const std::string& line : lines) {
        ++number;
        if (line.size() > kLongestLine) {
            error = name + ":" + std::to_string(number) + ": line longer than " + std::to_string(kLongestLine) +
                    " bytes; is this a recording?";
            return false;
        }
        const std::vector<std::string> words = Words(line);
        if (words.empty()) continue;
        const std::string where = name + ":" + std::to_string(number) + ": ";
        if (version_.empty()) {
            if (words[0] != "version" || words.size() < 2) {
                error = where + "a recording starts with its version line ('version Vovazudor Version 1.4')";
                return false;
            }
            version_ = Rest(words);
            continue;
        }
        if (ended_) {
            error = where + "nothing may follow the end line";
            return false;
        }
        if (!ParseLine(words, where, error)) return false;
    }
    if (version_.empty()) {
        error = name + ": empty recording (no version line)";
        return false;
    }
    // Edits of a tick that never ran were cut off with the session, unless it ended there.
    if (!ended_) edits_.resize(editStart_[static_cast<std::size_t>(lastTick_) + 1]);
    editStart_.push_back(edits_.size());
    held_.Index();
    BuildPositions();
    if (programVersion && version_ != programVersion) {
        warning = name + ": recorded by " + PrintableWord(version_) + ", this is " + programVersion +
                  "; the replay may differ";
    }
    return true;
}

bool CRecording::ParseLine(const std::vector<std::string>& words, const std::string& where,
                           std::string& error) {
    long tick = 0;
    if (!ParseTick(words[0], tick)) {
        error = where + "'" + PrintableWord(words[0]) + "' is not a tick number (1 or more)";
        return false;
    }
    if (words.size() < 2) {
        error = where + "a tick number alone; expected FROM TO PLAYER CONTROL... or TICK KIND...";
        return false;
    }
    long ignored = 0;
    if (ParseWhole(words[1], 1000000000L, ignored)) return ParseRange(words, where, error);

    const std::string& kind = words[1];
    const long next = lastTick_ + 1;
    if (kind == "from") {
        if (words.size() != 2) {
            error = where + "'from' takes nothing after it";
            return false;
        }
        fromTick_ = tick;
        return true;
    }
    if (tick != next) {
        error = where + "tick " + PrintableWord(words[0]) + " out of order: tick " + std::to_string(lastTick_) +
                " has run, so this line must be for tick " + std::to_string(next);
        return false;
    }
    if (kind == "tick" || kind == "end") {
        if (words.size() != 2) {
            error = where + "'" + kind + "' takes nothing after it";
            return false;
        }
        if (kind == "end") {
            ended_ = true;
            return true;
        }
        lastTick_ = tick;
        editStart_.push_back(edits_.size());
        return true;
    }
    return ParseEdit(tick, words, where, error);
}

bool CRecording::ParseRange(const std::vector<std::string>& words, const std::string& where,
                            std::string& error) {
    long from = 0, to = 0;
    if (!ParseTick(words[0], from) || !ParseTick(words[1], to)) {
        error = where + "'" + PrintableWord(words[1]) + "' is not a tick number (1 or more)";
        return false;
    }
    if (from > to) {
        error = where + "FROM " + PrintableWord(words[0]) + " is after TO " + PrintableWord(words[1]);
        return false;
    }
    if (words.size() < 3 || (words[2] != "1" && words[2] != "2")) {
        error = where + "player '" + (words.size() < 3 ? std::string() : PrintableWord(words[2])) + "' must be 1 or 2";
        return false;
    }
    const int player = words[2] == "1" ? 1 : 2;
    if (words.size() < 4) {
        error = where + "no control named after the player";
        return false;
    }
    CHeldControls::CHeld held;
    CPositions named{from, to, 0, {}};
    for (std::size_t i = 3; i < words.size(); ++i) {
        // The script's words, and for player 2 exact positions: AXIS=0..65535.
        if (CInputScript::ParseControlWord(player, words[i], held)) continue;
        const std::string word = Lower(words[i]);
        const std::size_t eq = player == 2 ? word.find('=') : std::string::npos;
        int axis = -1;
        for (int a = 0; a < 6 && eq != std::string::npos; ++a) {
            if (word.compare(0, eq, kAxisNames[a]) == 0) axis = a;
        }
        if (axis < 0) {
            error = where + "unknown control '" + PrintableWord(words[i]) + "' for player " + words[2];
            return false;
        }
        long value = 0;
        if (!ParseWhole(word.substr(eq + 1), kStickMax, value)) {
            error = where + "stick position '" + PrintableWord(words[i]) + "' must be 0 to 65535";
            return false;
        }
        named.axes[axis] = static_cast<std::uint32_t>(value);
        named.axisSet |= 1 << axis;
    }
    held_.Add(from, to, held);
    if (named.axisSet) positions_.push_back(named);
    return true;
}

bool CRecording::ParseEdit(long tick, const std::vector<std::string>& words, const std::string& where,
                           std::string& error) {
    (void)tick;
    const std::string& kind = words[1];
    const CEditName* found = nullptr;
    for (const CEditName& e : kEditNames) {
        if (kind == e.name) found = &e;
    }
    if (!found) {
        error = where + "unknown line kind '" + PrintableWord(kind) + "'";
        return false;
    }
    CWorldEdit e;
    e.kind = found->kind;
    // Arguments by kind: FIGURE, then POINT, then 0|1 or three coordinates.
    const bool hasFigure = e.kind != CWorldEdit::Drag && e.kind != CWorldEdit::Gravity &&
                           e.kind != CWorldEdit::FastForward;
    const bool hasPoint = e.kind == CWorldEdit::Select || e.kind == CWorldEdit::Lock || e.kind == CWorldEdit::Place;
    const bool hasSwitch = e.kind != CWorldEdit::Figure && e.kind != CWorldEdit::Place && e.kind != CWorldEdit::Move;
    const bool hasVector = e.kind == CWorldEdit::Place || e.kind == CWorldEdit::Move;
    const std::size_t expected = 2 + (hasFigure ? 1 : 0) + (hasPoint ? 1 : 0) + (hasSwitch ? 1 : 0) + (hasVector ? 3 : 0);
    static const char* const kUsage[] = {"figure F", "drag 0|1", "select F POINT 0|1", "lock F POINT 0|1",
                                         "place F POINT X Y Z", "move F DX DY DZ", "gravity 0|1",
                                         "fast-forward 0|1"};
    const std::string usage = std::string("expected TICK ") + kUsage[e.kind];
    if (words.size() != expected) {
        error = where + usage;
        return false;
    }
    std::size_t i = 2;
    long value = 0;
    if (hasFigure) {
        if (!ParseWhole(words[i++], 1, value)) {
            error = where + "figure '" + PrintableWord(words[i - 1]) + "' must be 0 or 1";
            return false;
        }
        e.figure = static_cast<int>(value);
    }
    if (hasPoint) {
        if (!ParseWhole(words[i++], 34, value)) {
            error = where + "point '" + PrintableWord(words[i - 1]) + "' must be 0 to 34";
            return false;
        }
        e.point = static_cast<int>(value);
    }
    if (hasSwitch) {
        if (words[i] != "0" && words[i] != "1") {
            error = where + "'" + PrintableWord(words[i]) + "' must be 0 or 1";
            return false;
        }
        e.on = words[i++] == "1";
    }
    if (hasVector) {
        float c[3];
        for (float& v : c) {
            if (!ParseFloat(words[i++], v)) {
                error = where + "'" + PrintableWord(words[i - 1]) + "' is not a coordinate (a number within +-1000000)";
                return false;
            }
        }
        e.position = {c[0], c[1], c[2]};
    }
    edits_.push_back(e);
    return true;
}

void CRecording::BuildPositions() {
    // Ranges of named positions are clipped to the ticks that ran; ours cover one tick each.
    positionTicks_.assign(static_cast<std::size_t>(lastTick_) + 1, CStick{});
    positionSet_.assign(positionTicks_.size(), 0);
    for (const CPositions& r : positions_) {
        const long to = r.to < lastTick_ ? r.to : lastTick_;
        for (long t = r.from; t <= to; ++t) {
            for (int a = 0; a < 6; ++a) {
                if (!(r.axisSet & (1 << a))) continue;
                positionTicks_[static_cast<std::size_t>(t)].axes[a] = r.axes[a];
                positionSet_[static_cast<std::size_t>(t)] |= static_cast<std::uint8_t>(1 << a);
            }
        }
    }
    positions_.clear();
}

bool CRecording::IsKeyHeld(long tick, Key key) const {
    if (tick < 1 || tick > lastTick_) return false;
    return (held_.At(tick).keys & KeyBit(key)) != 0;
}

CRecording::CStick CRecording::Stick(long tick) const {
    CStick s{};
    for (std::uint32_t& a : s.axes) a = kStickCentre;
    if (tick < 1 || tick > lastTick_) return s;
    // Direction words as a script's: the later of a pair wins; a named position wins over both.
    const unsigned bits = held_.At(tick).joystick;
    if (bits & CInputScript::kStickLeft) s.axes[0] = kStickLow;
    if (bits & CInputScript::kStickRight) s.axes[0] = kStickHigh;
    if (bits & CInputScript::kStickUp) s.axes[1] = kStickLow;
    if (bits & CInputScript::kStickDown) s.axes[1] = kStickHigh;
    const std::size_t t = static_cast<std::size_t>(tick);
    for (int a = 0; a < 6; ++a) {
        if (positionSet_[t] & (1u << a)) s.axes[a] = positionTicks_[t].axes[a];
    }
    s.buttons = (bits / CInputScript::kFirstButton) & 0xFFu;  // buttons 1..8 as bits 0..7
    return s;
}

const CWorldEdit* CRecording::EditsBegin(long tick) const {
    if (tick < 1 || tick > lastTick_ + 1) return nullptr;
    return edits_.data() + editStart_[static_cast<std::size_t>(tick)];
}

const CWorldEdit* CRecording::EditsEnd(long tick) const {
    if (tick < 1 || tick > lastTick_ + 1) return nullptr;
    return edits_.data() + editStart_[static_cast<std::size_t>(tick) + 1];
}
