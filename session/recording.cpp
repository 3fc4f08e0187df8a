#include "session/recording.h"

// Index
//   [SECTION] Names and numbers of the format
//   [SECTION] Reading: the version, then lines of held controls, edits, ticks
//   [SECTION] Stick positions by change points
//   [SECTION] Queries by tick

#include <algorithm>
#include <cerrno>
#include <cfloat>
#include <climits>
#include <cmath>
#include <cstdlib>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <queue>

#include "session/line_reader.h"
#include "session/printable_word.h"
#include "session/script_words.h"

using platform::Key;
using script::CWords;
using script::ParseWhole;

// [SECTION] Names and numbers of the format

namespace {

constexpr const char* kAxisNames[6] = {"x", "y", "z", "r", "u", "v"};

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
    {CWorldEdit::Network, "network"}, {CWorldEdit::Restart, "restart"},
};

/// Far beyond any place the mouse can reach (the room spans +-50, the view 400), and far
/// enough from the float range that no distance or square computed from it overflows.
constexpr float kLargestCoordinate = 1e6f;

/// A float written with %.9g or %a, within kLargestCoordinate; reads back to the bits it was written from.
bool ParseFloat(std::string_view word, float& value) {
    if (word.empty() || word.size() > 64) return false;
    const std::string text(word);
    char* end = nullptr;
    errno = 0;
    value = std::strtof(text.c_str(), &end);
    // Underflow is no error here: a value below the normal range (1e-40) reads as the nearest float.
    const bool inRange = errno == 0 || (errno == ERANGE && std::fabs(value) < FLT_MIN);
    return end == text.c_str() + text.size() && inRange && std::isfinite(value) &&
           std::fabs(value) <= kLargestCoordinate;
}

/// The line's text after its first word, single-spaced.
std::string Rest(const CWords& words) {
    std::string rest;
    for (std::size_t i = 1; i < words.size(); ++i) rest += (i > 1 ? " " : "") + std::string(words[i]);
    return rest;
}

}  // namespace

const char* CRecording::EditName(CWorldEdit::Kind kind) {
    for (const CEditName& e : kEditNames) {
        if (e.kind == kind) return e.name;
    }
    return "?";
}

const char* CRecording::KeyName(Key key) { return script::KeyName(key); }

const char* CRecording::AxisName(int a) { return kAxisNames[a]; }

bool CRecording::LooksLikeRecording(const std::string& text) {
    CLineReader reader(CLineReader::InMemory{}, text, text.size(), text.size());
    std::string line;
    CWords words;
    while (reader.NextNotEmpty(line) == CLineReader::Line) {
        script::SplitWords(CLineReader::Text(line), words);
        if (!words.empty()) return words[0] == "version";
    }
    return false;
}

bool CRecording::IsRecordingFile(const std::string& path) {
    std::error_code ec;
    if (!std::filesystem::is_regular_file(path, ec)) return false;
    std::FILE* f = std::fopen(path.c_str(), "rb");
    if (!f) return false;
    char head[4096];
    const std::size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    return LooksLikeRecording(std::string(head, n));
}

// [SECTION] Reading: the version, then lines of held controls, edits, ticks

bool CRecording::Load(const std::string& path, const char* programVersion, std::string& error,
                      std::string& warning) {
    // Only a regular file opens, and the open never waits: a FIFO without a writer is refused.
    CLineReader reader(path, kLongestLine, kLargestRecording);
    if (reader.NotRegular()) {
        error = path + ": a recording must be a regular file, not a pipe, a device or a folder";
        return false;
    }
    if (!reader.IsOpen()) {
        error = path + ": cannot open the recording: " + std::strerror(reader.Errno());
        return false;
    }
    return Read(reader, path, programVersion, error, warning);
}

bool CRecording::Parse(const std::string& text, const std::string& name, const char* programVersion,
                       std::string& error, std::string& warning) {
    CLineReader reader(CLineReader::InMemory{}, text, kLongestLine, kLargestRecording);
    return Read(reader, name, programVersion, error, warning);
}

bool CRecording::Read(CLineReader& reader, const std::string& name, const char* programVersion,
                      std::string& error, std::string& warning) {
    *this = CRecording();
    held_.Clear();
    editStart_ = {0, 0};
    std::string line;
    CWords words;
    for (;;) {
        const CLineReader::Result result = reader.NextNotEmpty(line);
        const std::string where = name + ":" + std::to_string(reader.LineNumber()) + ": ";
        if (result == CLineReader::End) break;
        if (result == CLineReader::Failed) {
            error = name + ": cannot read the recording: " + std::strerror(reader.Errno());
            return false;
        }
        if (result == CLineReader::TooLarge) {
            error = name + ": larger than " + std::to_string(kLargestRecording >> 20) + " MB; is this a recording?";
            return false;
        }
        if (result == CLineReader::TooLong) {
            // A last line without its newline was cut short, whatever its length (a NUL tail
            // left by a power cut, say): dropped, as a short one is.
            if (!reader.LongLineEnds()) break;
            error = where + "line longer than " + std::to_string(kLongestLine) + " bytes; is this a recording?";
            return false;
        }
        // A last line without its newline was cut short: the session was killed while writing it.
        if (line.empty() || line.back() != '\n') break;
        script::SplitWords(CLineReader::Text(line), words);
        if (words.empty()) continue;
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

bool CRecording::ParseLine(const CWords& words, const std::string& where, std::string& error) {
    long tick = 0;
    if (!script::ParseTick(words[0], tick)) {
        error = where + script::Quoted(words[0]) + " is not a tick number (1 or more)";
        return false;
    }
    if (words.size() < 2) {
        error = where + "a tick number alone; expected FROM TO PLAYER CONTROL... or TICK KIND...";
        return false;
    }
    long ignored = 0;
    if (ParseWhole(words[1], LONG_MAX, ignored)) return ParseRange(words, where, error);

    const std::string kind(words[1]);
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
    if (kind == "end") {
        if (words.size() != 2) {
            error = where + "'end' takes nothing after it";
            return false;
        }
        ended_ = true;
        return true;
    }
    if (kind == "tick") {
        // Recordings of the window say how long after the tick before it each tick ran.
        long interval = kNoInterval;
        if (words.size() > 3 || (words.size() == 3 && !ParseWhole(words[2], kLongestInterval, interval))) {
            error = where + "'tick' takes at most the milliseconds since the tick before, 0 to " +
                    std::to_string(kLongestInterval);
            return false;
        }
        lastTick_ = tick;
        editStart_.push_back(edits_.size());
        tickIntervals_.push_back(static_cast<std::uint32_t>(interval));
        return true;
    }
    return ParseEdit(words, where, error);
}

double CRecording::TicksPerSecond() const {
    // The intervals of the shown ticks after the first. One far above the usual is a pause (the
    // window lost the focus, say), one far below a tick run at once (the unshown start of a
    // replay): neither is the rate the session ran at.
    std::vector<std::uint32_t> known;
    for (long t = fromTick_ + 1; t <= lastTick_; ++t) {
        const std::uint32_t interval = tickIntervals_[static_cast<std::size_t>(t - 1)];
        if (interval != kNoInterval) known.push_back(interval);
    }
    if (known.empty()) return 0.0;
    std::vector<std::uint32_t> sorted = known;
    std::nth_element(sorted.begin(), sorted.begin() + static_cast<long>(sorted.size() / 2), sorted.end());
    const double median = sorted[sorted.size() / 2];
    double sum = 0;
    long kept = 0;
    for (std::uint32_t interval : known) {
        if (interval > kPauseFactor * median || interval * kPauseFactor < median) continue;
        sum += interval;
        ++kept;
    }
    return sum > 0 ? static_cast<double>(kept) * 1000.0 / sum : 0.0;
}

bool CRecording::ParseRange(const CWords& words, const std::string& where, std::string& error) {
    script::CHeldLine line;
    CWords others;
    if (!script::ReadHeldLine(words, line, error, &others)) {
        error = where + error;
        return false;
    }
    // Besides the script's words, player 2 may name exact positions: AXIS=0..65535.
    CPositions named{line.from, line.to, 0, {}};
    for (std::string_view word : others) {
        const std::size_t eq = line.player == 2 ? word.find('=') : std::string_view::npos;
        int axis = -1;
        for (int a = 0; a < 6 && eq != std::string_view::npos; ++a) {
            if (script::SameIgnoringCase(word.substr(0, eq), kAxisNames[a])) axis = a;
        }
        if (axis < 0) {
            error = where + "unknown control " + script::Quoted(word) + " for player " + std::to_string(line.player);
            return false;
        }
        long value = 0;
        if (!ParseWhole(word.substr(eq + 1), CStickPosition::kRange, value)) {
            error = where + "stick position " + script::Quoted(word) + " must be 0 to 65535";
            return false;
        }
        named.axes[axis] = static_cast<std::uint32_t>(value);
        named.axisSet |= 1 << axis;
    }
    held_.Add(line.from, line.to, line.held);
    if (named.axisSet) positions_.push_back(named);
    return true;
}

bool CRecording::ParseEdit(const CWords& words, const std::string& where, std::string& error) {
    const std::string_view kind = words[1];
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
                           e.kind != CWorldEdit::FastForward && e.kind != CWorldEdit::Network &&
                           e.kind != CWorldEdit::Restart;
    const bool hasPoint = e.kind == CWorldEdit::Select || e.kind == CWorldEdit::Lock || e.kind == CWorldEdit::Place;
    const bool hasSwitch = e.kind != CWorldEdit::Figure && e.kind != CWorldEdit::Place && e.kind != CWorldEdit::Move &&
                           e.kind != CWorldEdit::Restart;
    const bool hasVector = e.kind == CWorldEdit::Place || e.kind == CWorldEdit::Move;
    const std::size_t expected = 2 + (hasFigure ? 1 : 0) + (hasPoint ? 1 : 0) + (hasSwitch ? 1 : 0) + (hasVector ? 3 : 0);
    static const char* const kUsage[] = {"figure F", "drag 0|1", "select F POINT 0|1", "lock F POINT 0|1",
                                         "place F POINT X Y Z", "move F DX DY DZ", "gravity 0|1",
                                         "fast-forward 0|1", "network 0|1", "restart"};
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

// [SECTION] Stick positions by change points

void CRecording::BuildPositions() {
    // Each axis takes its value from the last line (in file order) naming it over a tick: a sweep
    // over the ranges' starts and ends, keeping per axis the covering lines by their order, so the
    // cost is (ranges) log (ranges) however many ticks they span.
    struct CBound {
        long tick;
        std::size_t range;
    };
    std::vector<CBound> starts;
    for (std::size_t i = 0; i < positions_.size(); ++i) {
        if (positions_[i].from <= lastTick_) starts.push_back({positions_[i].from, i});
    }
    std::stable_sort(starts.begin(), starts.end(), [](const CBound& a, const CBound& b) { return a.tick < b.tick; });
    std::vector<long> points;
    for (const CBound& b : starts) {
        points.push_back(b.tick);
        const long end = positions_[b.range].to;
        if (end < lastTick_) points.push_back(end + 1);
    }
    std::sort(points.begin(), points.end());
    points.erase(std::unique(points.begin(), points.end()), points.end());

    std::priority_queue<std::size_t> covering[6];  // latest line first
    std::size_t next = 0;
    positionChanges_.clear();
    for (long tick : points) {
        for (; next < starts.size() && starts[next].tick <= tick; ++next) {
            for (int a = 0; a < 6; ++a) {
                if (positions_[starts[next].range].axisSet & (1 << a)) covering[a].push(starts[next].range);
            }
        }
        CPositionChange change{tick, 0, {}};
        for (int a = 0; a < 6; ++a) {
            while (!covering[a].empty() && positions_[covering[a].top()].to < tick) covering[a].pop();
            if (covering[a].empty()) continue;
            change.axisSet |= static_cast<std::uint8_t>(1 << a);
            change.axes[a] = positions_[covering[a].top()].axes[a];
        }
        if (positionChanges_.empty() || !SameNamed(positionChanges_.back(), change)) positionChanges_.push_back(change);
    }
    positions_.clear();
    positions_.shrink_to_fit();
}

bool CRecording::SameNamed(const CPositionChange& a, const CPositionChange& b) {
    if (a.axisSet != b.axisSet) return false;
    for (int k = 0; k < 6; ++k) {
        if ((a.axisSet & (1 << k)) && a.axes[k] != b.axes[k]) return false;
    }
    return true;
}

// [SECTION] Queries by tick

bool CRecording::IsKeyHeld(long tick, Key key) const {
    if (tick < 1 || tick > lastTick_) return false;
    return (held_.At(tick).keys & script::KeyBit(key)) != 0;
}

CStickPosition CRecording::Stick(long tick) const {
    if (tick < 1 || tick > lastTick_) return CStickPosition();
    // Direction words as a script's; a named position wins over them.
    CStickPosition s = CStickPosition::FromHeld(held_.At(tick).joystick);
    const auto after = std::upper_bound(positionChanges_.begin(), positionChanges_.end(), tick,
                                        [](long t, const CPositionChange& c) { return t < c.from; });
    if (after == positionChanges_.begin()) return s;
    const CPositionChange& named = *(after - 1);
    for (int a = 0; a < 6; ++a) {
        if (named.axisSet & (1u << a)) s.axes[a] = named.axes[a];
    }
    return s;
}

int CRecording::StartingOption(CWorldEdit::Kind kind) const {
    const CWorldEdit* end = EditsEnd(1);
    for (const CWorldEdit* e = EditsBegin(1); e && e != end; ++e) {
        if (e->kind == kind) return e->on ? 1 : 0;
    }
    return -1;
}

const CWorldEdit* CRecording::EditsBegin(long tick) const {
    if (tick < 1 || tick > lastTick_ + 1) return nullptr;
    return edits_.data() + editStart_[static_cast<std::size_t>(tick)];
}

const CWorldEdit* CRecording::EditsEnd(long tick) const {
    if (tick < 1 || tick > lastTick_ + 1) return nullptr;
    return edits_.data() + editStart_[static_cast<std::size_t>(tick) + 1];
}
