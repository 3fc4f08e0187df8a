#pragma once
// A recorded session, read back: the input-script format extended with a
// version header and line kinds that carry the tick at which they apply.
//
//   version Vovazudor Version 1.4      first line: the program that wrote it
//   1 gravity 1                        options, before tick 1's updates
//   1 fast-forward 1
//   1 1 1 left shift                   FROM TO PLAYER CONTROL...: held controls, as in a script
//   1 1 2 x=0 y=65534 b3               player 2 may name exact stick positions (0..65535)
//   1 tick                             tick 1 has run
//   2 tick 23                          (the window's) tick 2 has run, 23 ms after tick 1
//   2 figure 1                         edits that apply before tick 2's updates:
//   2 drag 1                             left button down / up (0)
//   2 select 1 2 1                       FIGURE POINT 0|1
//   2 lock 1 2 1                         FIGURE POINT 0|1
//   2 place 1 2 X Y Z                    point moved to X Y Z (world, read back to the same bits)
//   2 move 1 DX DY DZ                    whole figure moved by DX DY DZ
//   2 restart                            the world built again as at start, options kept
//   2 tick
//   3 end                              the session ended; tick 3's edits still apply
//   2 from                             (anywhere) the recording was started at tick 2
//
// A recording cut anywhere (a killed session) replays up to its last tick
// line: a last line without its newline is dropped, and so are edits after
// the last tick line unless an end line follows them.

#include <cstdint>
#include <string>
#include <vector>

#include "machine/system.h"
#include "session/held_controls.h"
#include "session/script_words.h"
#include "session/stick_position.h"
#include "world/world_edit.h"

class CLineReader;

class CRecording {
public:
    /// Whether text is a recording rather than a plain input script: its first line names a version.
    static bool LooksLikeRecording(const std::string& text);
    /// Whether the file at path starts like a recording. Only a regular file is looked into:
    /// reading the start of a pipe would take it from the script.
    static bool IsRecordingFile(const std::string& path);
    /// The word that names an edit kind in the file.
    static const char* EditName(CWorldEdit::Kind kind);
    /// The script's word for player 1's key, or null for a key the world never reads.
    static const char* KeyName(platform::Key key);
    /// The word before '=' of player 2's axis a (0..5: x y z r u v).
    static const char* AxisName(int a);

    /// Reads and checks the file; false with one line naming the file, the line and the problem.
    /// A recording by another version reads, with warning set to say so.
    bool Load(const std::string& path, const char* programVersion, std::string& error, std::string& warning);
    /// The same for text already read; name is the file name used in messages.
    bool Parse(const std::string& text, const std::string& name, const char* programVersion,
               std::string& error, std::string& warning);

    /// Ticks that ran in the recorded session: the last tick line.
    long LastTick() const { return lastTick_; }
    /// The tick from which the session was recorded (1 unless started from the menu).
    long FromTick() const { return fromTick_; }
    /// The version named in the header.
    const std::string& Version() const { return version_; }
    /// The rate the shown ticks ran at in the live session, per second, pauses left out;
    /// 0 when the recording holds no tick times (headless runs and older versions write none).
    double TicksPerSecond() const;

    /// The value (0 or 1) an option edit of `kind` (Gravity, FastForward) gives before tick 1; -1 for none.
    int StartingOption(CWorldEdit::Kind kind) const;

    /// Whether player 1 held key during tick (1..LastTick).
    bool IsKeyHeld(long tick, platform::Key key) const;
    /// Player 2's stick during tick.
    CStickPosition Stick(long tick) const;
    /// The edits that apply before tick's updates; tick LastTick() + 1 holds those after the last update.
    const CWorldEdit* EditsBegin(long tick) const;
    const CWorldEdit* EditsEnd(long tick) const;

private:
    /// Player 2's stick positions named over a range of ticks.
    struct CPositions {
        long from, to;
        int axisSet;  ///< bit per axis named
        std::uint32_t axes[6];
    };
    /// The positions named from tick `from` until the next change (unnamed axes come from the directions).
    struct CPositionChange {
        long from;
        std::uint8_t axisSet;
        std::uint32_t axes[6];
    };

    bool Read(CLineReader& reader, const std::string& name, const char* programVersion, std::string& error,
              std::string& warning);
    bool ParseLine(const script::CWords& words, const std::string& where, std::string& error);
    bool ParseRange(const script::CWords& words, const std::string& where, std::string& error);
    bool ParseEdit(const script::CWords& words, const std::string& where, std::string& error);
    void BuildPositions();
    static bool SameNamed(const CPositionChange& a, const CPositionChange& b);

    std::string version_;
    long lastTick_ = 0;
    long fromTick_ = 1;
    bool ended_ = false;
    CHeldControls held_;                  ///< keys, stick directions and buttons, as a script's
    std::vector<CPositions> positions_;   ///< as read, until BuildPositions
    std::vector<CPositionChange> positionChanges_;  ///< sorted by `from`
    std::vector<CWorldEdit> edits_;
    std::vector<std::size_t> editStart_;  ///< edits of tick t: editStart_[t] .. editStart_[t + 1]
    /// Milliseconds from the tick before to tick t at index t - 1; kNoInterval where not recorded.
    std::vector<std::uint32_t> tickIntervals_;

    static constexpr std::uint32_t kNoInterval = 0xFFFFFFFFu;
    /// A day: no gap between two ticks of a session is longer.
    static constexpr long kLongestInterval = 86400000;
    /// Intervals over this many times the median are pauses, under a this-many-th of it skips.
    static constexpr double kPauseFactor = 4.0;
};
