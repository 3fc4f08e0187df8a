#include "session/input_script.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "session/line_reader.h"
#include "session/script_words.h"

using platform::Key;

namespace {

using script::CWords;

// [SECTION] Line kinds

/// FROM TO PLAYER CONTROL...: the controls are held during ticks FROM..TO.
bool ReadHeldControls(const CWords& words, CHeldControls& held, std::string& error) {
    script::CHeldLine line;
    if (!script::ReadHeldLine(words, line, error)) return false;
    held.Add(line.from, line.to, line.held);
    return true;
}

/// One kind of script line: which lines it takes, and how it reads one.
struct CLineKind {
    /// Whether a line with this first word is of this kind; null takes every line.
    bool (*Takes)(std::string_view firstWord);
    /// Adds the line to the script; false with a message (no "file:line: " before it).
    bool (*Read)(const CWords& words, CHeldControls& held, std::string& error);
};

bool IsVersionWord(std::string_view firstWord) { return firstWord == "version"; }

/// A recording's first line: read as a script, the input came through something other than a file.
bool RefuseRecording(const CWords&, CHeldControls&, std::string& error) {
    error = "'version' starts a recording, and a recording is read only from a regular file, not a pipe or a device";
    return false;
}

// Tried in order; the last takes whatever the others leave, so its messages
// describe the usual line.
const CLineKind kLineKinds[] = {
    {IsVersionWord, RefuseRecording},  // version ...: a recording
    {nullptr, ReadHeldControls},       // FROM TO PLAYER CONTROL...
};

const CLineKind& KindOf(std::string_view firstWord) {
    for (const CLineKind& kind : kLineKinds) {
        if (!kind.Takes || kind.Takes(firstWord)) return kind;
    }
    return kLineKinds[sizeof kLineKinds / sizeof kLineKinds[0] - 1];
}

}  // namespace

bool CInputScript::Load(const std::string& path, std::string& error) {
    // Any file that reads: a script may come through a pipe.
    CLineReader reader(path, kMaxLineLength, kMaxTotal, CLineReader::Open::AnyFile);
    if (!reader.IsOpen()) {
        error = path + ": cannot open the input script: " + std::strerror(reader.Errno());
        return false;
    }
    return Read(reader, path, error);
}

bool CInputScript::Parse(const std::string& text, const std::string& name, std::string& error) {
    CLineReader reader(CLineReader::InMemory{}, text, kMaxLineLength, kMaxTotal);
    return Read(reader, name, error);
}

bool CInputScript::Read(CLineReader& reader, const std::string& name, std::string& error) {
    held_.Clear();
    std::string line;
    CWords words;
    long lines = 0;
    for (;;) {
        const CLineReader::Result result = reader.NextNotEmpty(line);
        const auto where = [&] { return name + ":" + std::to_string(reader.LineNumber()) + ": "; };
        if (result == CLineReader::End) break;
        if (result == CLineReader::Failed) {
            error = name + ": cannot read the input script: " + std::strerror(reader.Errno());
            held_.Clear();
            return false;
        }
        if (result == CLineReader::TooLong) {
            error = where() + "line longer than " + std::to_string(kMaxLineLength) +
                    " bytes; a script line is FROM TO PLAYER CONTROL...";
            held_.Clear();
            return false;
        }
        if (result == CLineReader::TooLarge) {
            error = where() + "the script goes on past " + std::to_string(kMaxTotal >> 30) +
                    " GB; no script is that long (is the input endless?)";
            held_.Clear();
            return false;
        }
        script::SplitWords(CLineReader::Text(line), words);
        if (words.empty()) continue;
        if (++lines > kMaxControlLines) {
            error = where() + "more than " + std::to_string(kMaxControlLines) +
                    " lines of controls; no script is that long (is the input endless?)";
            held_.Clear();
            return false;
        }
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
    return (held_.At(tick).keys & script::KeyBit(key)) != 0;
}

unsigned CInputScript::JoystickHeld(long tick) const { return held_.At(tick).joystick; }
