// Recordings in the simulation library: a session recorded as it goes
// replays update for update, a recording cut anywhere replays up to its last
// complete tick, and a recording that cannot be read says where and why.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "figure/room.h"
#include "platform/fake_system.h"
#include "world/body_view.h"
#include "world/profile.h"
#include "session/recorder.h"
#include "session/recording.h"
#include "session/session_driver.h"
#include "support/case_name.h"

using platform::Key;

namespace {

// Records sessions run on a FakeSystem, parses the text with CRecording and plays it back through
// a second CSessionDriver into a new world. Live and replayed runs are compared by hashes taken
// after every update and once more at the end, which also shows edits made after the last update.
// A session is attached to its world before recording or replaying, and Finish comes before the
// file is read. The other tests give the parser short texts to check its messages, ranges and tick
// rates.
constexpr char kVersion[] = "Vovazudor Version 1.4";

/// FNV-1a over every point's position, velocity and previous position, and the camera.
std::uint64_t Hash(const CBodyView& world) {
    std::uint64_t h = 14695981039346656037ull;
    // Works on the bytes of the float, not its value, so even 0.0 and -0.0 hash differently.
    // Switches and numbers passed in are converted to float first.
    const auto add = [&](float f) {
        unsigned char bytes[sizeof f];
        std::memcpy(bytes, &f, sizeof f);
        for (unsigned char c : bytes) h = (h ^ c) * 1099511628211ull;
    };
    for (const CBody& body : world.bodies) {
        for (const CBodyPoint& p : body.points) {
            // Position alone could agree for one update while velocity or the previous position
            // had already drifted, so all three are hashed.
            for (const CVector* v : {&p.position, &p.velocity, &p.prevPosition}) {
                add(v->x), add(v->y), add(v->z);
            }
            add(p.selected), add(p.locked);
        }
    }
    add(world.cameraYaw), add(world.cameraPitch), add(world.cameraTarget.x);
    add(world.room.useGravity), add(world.fastForward), add(world.DragActive()), add(static_cast<float>(world.selectedFigure));
    return h;
}

/// What a run left: a hash after every update, and one of the world at the end.
struct CRun {
    std::vector<std::uint64_t> updates;
    std::uint64_t final = 0;
};

/// A session's hook that hashes the world after every update.
class CHashEveryUpdate : public ISessionHooks {
public:
    explicit CHashEveryUpdate(std::vector<std::uint64_t>& hashes) : hashes_(hashes) {}
    bool AfterUpdate(CBodyView& world, long) override {
        hashes_.push_back(Hash(world));
        return true;
    }

private:
    // Refers to the caller's vector, which must outlive the hook.
    std::vector<std::uint64_t>& hashes_;
};

/// Plays recording into a new world to its end, as --simulate all does.
CRun ReplayOf(const CRecording& recording) {
    platform::FakeSystem idle;  // what answers once the replay has ended
    CSessionDriver session(idle, &recording);
    CFixedProfile profile(1, 1);
    // The world takes its system from the session and not from idle directly, so that the
    // recording's input can reach it.
    CBodyView world(session.System(), profile);
    CRun run;
    CHashEveryUpdate hashes(run.updates);
    session.AddHooks(hashes);
    session.Attach(world, kVersion, false);
    while (session.Replaying()) session.RunTick();
    // Edits recorded after the last update have been applied by now; no hash in updates shows
    // them.
    run.final = Hash(world);
    session.Detach();
    return run;
}

// Reads in binary and appends by length, so the bytes come back as written. A file that does not
// open gives an empty text.
std::string ReadAll(const std::string& path) {
    std::string text;
    if (std::FILE* f = std::fopen(path.c_str(), "rb")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = std::fread(buffer, 1, sizeof buffer, f)) > 0) text.append(buffer, n);
        std::fclose(f);
    }
    return text;
}

/// A scratch folder of a test's own.
class ScratchFolder {
public:
    ScratchFolder() {
        char pattern[] = "/tmp/vovazudor-recording-XXXXXX";
        if (mkdtemp(pattern)) path = pattern;
    }
    ~ScratchFolder() {
        // The path is empty when mkdtemp failed, and then there is nothing to remove.
        if (!path.empty()) std::system(("rm -rf '" + path + "'").c_str());
    }
    std::string path;
};

/// A session of 14 ticks with every kind of input, recorded in memory and to a file.
class RecordedSession : public ::testing::Test {
protected:
    // Runs once for the whole suite: the tests share one recorded session and only read dir_,
    // text_ and live_.
    static void SetUpTestSuite() {
        char pattern[] = "/tmp/vovazudor-recording-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        Record();
    }
    static void TearDownTestSuite() { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    static void Record() {
        live_ = CRun();  // a repeated suite records afresh
        platform::FakeSystem machine;
        machine.PlugJoystick(true);
        // Without a recording to replay, the session takes its input from the machine.
        CSessionDriver session(machine, nullptr);
        CFixedProfile profile(1, 1);
        CBodyView world(session.System(), profile);
        CHashEveryUpdate hashes(live_.updates);
        session.AddHooks(hashes);
        session.Attach(world, kVersion, true);
        std::string error;
        ASSERT_TRUE(session.StartRecording(dir_ + "/session.rec", error)) << error;
        for (long tick = 1; tick <= 14; ++tick) {
            // Edits and input are set before the tick runs, so they belong to that tick's number
            // in the recording.
            EditBefore(tick, world, machine);
            ASSERT_EQ(session.RunTick(), CSessionDriver::TickResult::Ran);
        }
        // After the last update: the button comes up and a point is dropped.
        world.ApplyEdit(CWorldEdit::PlacePoint(0, kHead, CVector(1.25f, -3.5f, 2.0f)));
        // The drag begun before tick 11 is still on, so this is a real change. An edit that
        // changed nothing would not be recorded.
        world.ApplyEdit(CWorldEdit::SetDrag(false));
        // Finish completes the file, so it has to come before the text is read back below.
        ASSERT_TRUE(session.Finish(error)) << error;
        session.Detach();
        live_.final = Hash(world);
        text_ = ReadAll(dir_ + "/session.rec");
    }

    /// The input of each tick: keys, the stick, and the mouse's and the menu's edits before it.
    static void EditBefore(long tick, CBodyView& world, platform::FakeSystem& machine) {
        // Every tick starts with no key down, so a key is held only on the ticks whose condition
        // presses it: Left on 1 to 5, X on 3 and 4.
        machine.ReleaseAll();
        if (tick <= 5) machine.Press(Key::Left);
        if (tick >= 3 && tick <= 4) machine.Press(Key::X);
        if (tick == 7) machine.Press(Key::Shift), machine.Press(Key::Right);
        machine.position.x = tick >= 4 && tick <= 9 ? 0u : 32767u;  // player 2 pushes left
        // tick % 3 gives 32767, 41767 and 50767 in turn, so this axis moves on every tick.
        machine.position.y = 32767u + 9000u * static_cast<std::uint32_t>(tick % 3);
        machine.position.z = machine.position.r = machine.position.u = machine.position.v = 32767u;
        // 0x4 is bit 2, and bit k stands for button k + 1.
        machine.position.buttons = tick >= 8 ? 0x4u : 0u;  // button 3 grabs left
        // The drag stays on over the updates of ticks 3 and 4. Values such as 0.1f and 20.3f have
        // no exact binary form, so the text must carry enough digits to give back the same floats.
        if (tick == 3) {
            world.ApplyEdit(CWorldEdit::SetDrag(true));
            world.ApplyEdit(CWorldEdit::SelectFigure(1));
            world.ApplyEdit(CWorldEdit::SetSelected(1, kHead, true));
            world.ApplyEdit(CWorldEdit::PlacePoint(1, kHead, CVector(0.1f, 20.3f, 7.7f)));
        }
        if (tick == 5) {
            // The point is placed once more while the drag is still on, then released, all before
            // the same update: the replay has to keep the order of edits within a tick.
            world.ApplyEdit(CWorldEdit::PlacePoint(1, kHead, CVector(0.3f, 20.0f, 6.1f)));
            world.ApplyEdit(CWorldEdit::SetDrag(false));
            world.ApplyEdit(CWorldEdit::SetLocked(0, kPelvis, true));
        }
        if (tick == 8) world.ApplyEdit(CWorldEdit::SetGravity(false));
        // Off before tick 9 and on again before tick 13, so the replay passes through both
        // changes.
        if (tick == 9) world.ApplyEdit(CWorldEdit::SetFastForward(false));
        if (tick == 11) {
            world.ApplyEdit(CWorldEdit::SelectFigure(0));
            world.ApplyEdit(CWorldEdit::SetDrag(true));
            world.ApplyEdit(CWorldEdit::MoveFigure(0, CVector(-0.7f, 0.45f, 0.0f)));
        }
        if (tick == 13) world.ApplyEdit(CWorldEdit::SetFastForward(true));
    }

    static CRun Replay(const CRecording& recording) { return ReplayOf(recording); }

    static std::string dir_;
    static std::string text_;
    static CRun live_;
};

std::string RecordedSession::dir_;
std::string RecordedSession::text_;
CRun RecordedSession::live_;

TEST_F(RecordedSession, ReplaysEveryUpdateAndTheEndBitForBit) {
    // rfind with position 0 can match only at the very start, so this tests for a prefix.
    ASSERT_EQ(text_.rfind("version Vovazudor Version 1.4\n", 0), 0u);
    CRecording recording;
    std::string error, warning;
    ASSERT_TRUE(recording.Parse(text_, "session.rec", kVersion, error, warning)) << error;
    EXPECT_EQ(warning, "");
    EXPECT_EQ(recording.LastTick(), 14);
    const CRun replayed = Replay(recording);
    // Equal vectors also mean that the replay made the same number of updates.
    EXPECT_EQ(replayed.updates, live_.updates);
    EXPECT_EQ(replayed.final, live_.final) << "the edits after the last update apply too";
}

TEST_F(RecordedSession, LoadsFromTheFileItWasWrittenTo) {
    CRecording recording;
    std::string error, warning;
    // Load takes the path and should lead to the same replay as Parse does with the text.
    ASSERT_TRUE(recording.Load(dir_ + "/session.rec", kVersion, error, warning)) << error;
    EXPECT_EQ(Replay(recording).final, live_.final);
}

TEST_F(RecordedSession, CutAnywhereReplaysUpToItsLastCompleteTick) {
    // Identical cuts replay identically: run each (ticks, ended) once.
    std::map<std::pair<long, bool>, CRun> runs;
    // Runs from the empty text up to and including the whole one.
    for (std::size_t cut = 0; cut <= text_.size(); ++cut) {
        const std::string part = text_.substr(0, cut);
        SCOPED_TRACE("cut after byte " + std::to_string(cut));
        CRecording recording;
        std::string error, warning;
        const bool read = recording.Parse(part, "cut.rec", kVersion, error, warning);
        // Until the newline of the version line is there, the header is incomplete and the parse
        // must fail.
        const bool hasHeader = part.find('\n') != std::string::npos;
        ASSERT_EQ(read, hasHeader) << error;
        if (!read) continue;
        // Complete tick lines: "N tick" followed by its newline.
        long complete = 0;
        // This recording holds no tick times, so each tick line ends in " tick\n"; a line such as
        // "2 tick 22" would not match. A tick line cut before its newline is not counted, as the
        // parser must not count it either.
        for (std::size_t at = part.find(" tick\n"); at != std::string::npos; at = part.find(" tick\n", at + 1)) {
            ++complete;
        }
        const bool ended = part.find(" end\n") != std::string::npos;
        // Ticks are numbered from 1 without gaps, so their count is also the last tick.
        ASSERT_EQ(recording.LastTick(), complete);
        const auto key = std::make_pair(complete, ended);
        // Parsing is checked for every cut, but the costly replay runs only for the first cut of
        // each key.
        if (runs.count(key)) continue;
        const CRun run = Replay(recording);
        runs[key] = run;
        // Has to stop the test here: std::equal below takes its length from run.updates and would
        // read past the end of a shorter live_.updates.
        ASSERT_LE(run.updates.size(), live_.updates.size());
        EXPECT_TRUE(std::equal(run.updates.begin(), run.updates.end(), live_.updates.begin()));
        // Only a recording with its end line is sure to hold the edits made after the last update,
        // so only then can the final worlds be compared.
        if (ended) {
            EXPECT_EQ(run.final, live_.final);
        }
    }
    // 0 to 14 complete ticks make 15 keys, and the cut that keeps the end line adds (14, true).
    EXPECT_GE(runs.size(), 15u) << "every tick was a possible end";
}

struct BadRecording {
    const char* label;
    const char* text;
    const char* mentions;  // the message names this, besides the file and line
};

// Found by GoogleTest through argument-dependent lookup; without it a failure would print the
// struct as raw bytes.
void PrintTo(const BadRecording& c, std::ostream* os) { *os << c.label; }

// The numbers sit just past a limit or fail in different ways: 1e39 does not fit a float, whose
// largest value is about 3.4e38, while -3e7 fits but is too far out. A day is 24 * 3600 * 1000 =
// 86400000 ms, so 86400001 is one too many.
const BadRecording kBadRecordings[] = {
    {"no version line", "1 tick\n", "bad.rec:1: a recording starts with its version line"},
    {"unknown kind", "version V\n1 jump 1\n", "bad.rec:2: unknown line kind 'jump'"},
    {"tick out of order", "version V\n1 tick\n3 tick\n", "bad.rec:3: tick 3 out of order"},
    {"edit for a tick that ran", "version V\n1 tick\n2 tick\n1 drag 1\n", "bad.rec:4:"},
    {"figure out of range", "version V\n1 figure 2\n", "bad.rec:2: figure '2' must be 0 or 1"},
    {"point out of range", "version V\n1 select 0 35 1\n", "bad.rec:2: point '35' must be 0 to 34"},
    {"switch not 0 or 1", "version V\n1 lock 0 3 yes\n", "bad.rec:2: 'yes' must be 0 or 1"},
    {"non-finite place", "version V\n1 place 0 2 1 nan 3\n", "bad.rec:2: 'nan' is not a coordinate"},
    {"overflowing move", "version V\n1 move 0 1e39 0 0\n", "bad.rec:2: '1e39' is not a coordinate"},
    {"place far outside the world", "version V\n1 place 0 2 1 -3e7 0\n", "bad.rec:2: '-3e7' is not a coordinate"},
    {"missing coordinates", "version V\n1 place 0 2 1 2\n", "bad.rec:2: expected TICK place F POINT X Y Z"},
    {"stick out of range", "version V\n1 1 2 x=70000\n", "bad.rec:2: stick position 'x=70000'"},
    {"keyboard word for the stick", "version V\n1 1 2 shift\n", "bad.rec:2: unknown control 'shift'"},
    {"line after the end", "version V\n1 end\n1 tick\n", "bad.rec:3: nothing may follow the end line"},
    {"a tick time that is no number", "version V\n1 tick soon\n", "bad.rec:2: 'tick' takes at most the milliseconds"},
    {"a tick time past a day", "version V\n1 tick 86400001\n", "0 to 86400000"},
    {"two tick times", "version V\n1 tick 20 21\n", "bad.rec:2: 'tick' takes at most the milliseconds"},
    {"escaped bytes", "version V\n1 \x01\xff 1\n", "bad.rec:2: unknown line kind '\\x01\\xff'"},
};

class RecordingErrors : public ::testing::TestWithParam<BadRecording> {};

TEST_P(RecordingErrors, SayFileLineAndProblemInOneLine) {
    CRecording recording;
    std::string error, warning;
    // The texts name version V and not kVersion, but another version only brings a warning, so the
    // failure comes from the bad line itself.
    EXPECT_FALSE(recording.Parse(GetParam().text, "bad.rec", kVersion, error, warning));
    EXPECT_NE(error.find(GetParam().mentions), std::string::npos) << error;
    // Bytes from the text are quoted in the message, so a control character must not break it into
    // two lines.
    EXPECT_EQ(error.find('\n'), std::string::npos) << error;
}

INSTANTIATE_TEST_SUITE_P(Recording, RecordingErrors, ::testing::ValuesIn(kBadRecordings),
                         testing_support::LabelName());

TEST(Recording, AnotherVersionReadsWithAWarning) {
    CRecording recording;
    std::string error, warning;
    ASSERT_TRUE(recording.Parse("version Vovazudor Version 1.3\n1 1 1 left\n1 tick\n", "old.rec", kVersion, error,
                                warning))
        << error;
    EXPECT_NE(warning.find("old.rec: recorded by Vovazudor Version 1.3"), std::string::npos) << warning;
    // A recording of another version is read in full, not just its header.
    EXPECT_TRUE(recording.IsKeyHeld(1, Key::Left));
}

TEST(Recording, ScriptLinesKeepTheirMeaningAndPositionsAreExact) {
    CRecording recording;
    std::string error, warning;
    ASSERT_TRUE(recording.Parse("version V\n"
                                "1 3 1 left shift   # a comment\n"
                                "2 2 2 right b1 b8\n"
                                "3 3 2 x=12345 v=65535 left\n"
                                "1 tick\n2 tick\n3 tick\n",
                                "r.rec", nullptr, error, warning))
        << error;
    EXPECT_TRUE(recording.IsKeyHeld(3, Key::Shift));
    // The line for player 2 names right at tick 2 only, and it moves the stick, never the
    // keyboard.
    EXPECT_FALSE(recording.IsKeyHeld(3, Key::Right));
    // Full right is twice the centre: 2 * 32767 = 65534, one below the largest position.
    EXPECT_EQ(recording.Stick(2).axes[0], 65534u) << "right is the script's full stick";
    // b1 is bit 0 and b8 is bit 7: 0x01 | 0x80 = 0x81.
    EXPECT_EQ(recording.Stick(2).buttons, 0x81u);
    // The line for tick 3 names both x=12345 and left, which act on the same axis.
    EXPECT_EQ(recording.Stick(3).axes[0], 12345u) << "a named position wins over a direction";
    EXPECT_EQ(recording.Stick(3).axes[5], 65535u);
    EXPECT_EQ(recording.Stick(1).axes[1], 32767u) << "the stick rests in the middle";
}

/// Records `ticks` ticks of a fresh world fed by input(tick, world, machine) before each; the file's text.
template <class Input>
std::string RecordTicks(int ticks, Input&& input) {
    ScratchFolder scratch;
    platform::FakeSystem machine;
    machine.PlugJoystick(true);
    CSessionDriver session(machine, nullptr);
    CFixedProfile profile(1, 1);
    CBodyView world(session.System(), profile);
    session.Attach(world, kVersion, true);
    std::string error;
    // EXPECT and not ASSERT, as GoogleTest's fatal checks can be used only in functions that
    // return void.
    EXPECT_TRUE(session.StartRecording(scratch.path + "/r.rec", error)) << error;
    for (int tick = 1; tick <= ticks; ++tick) {
        input(tick, world, machine);
        session.RunTick();
    }
    EXPECT_TRUE(session.Finish(error)) << error;
    session.Detach();
    // The text is read into the return value before scratch is destroyed and its folder removed.
    return ReadAll(scratch.path + "/r.rec");
}

/// Player 2's buttons as the controller last read them, bit k = button k + 1.
unsigned ButtonsOf(const CController& c) {
    unsigned mask = 0;
    for (int b = 0; b < 8; ++b) mask |= c.buttons[b] ? 1u << b : 0u;
    return mask;
}

class ButtonRoundTrip : public ::testing::TestWithParam<int> {};

TEST_P(ButtonRoundTrip, EachButtonOfPlayer2ReplaysOnTheTickItWasHeld) {
    const int button = GetParam();
    std::vector<unsigned> live;
    const std::string text = RecordTicks(4, [&](int tick, CBodyView& world, platform::FakeSystem& machine) {
        // The callback runs before its tick, so the controller still shows the tick before. Calls
        // 2, 3 and 4 therefore store the buttons read on ticks 1, 2 and 3.
        if (tick > 1) live.push_back(ButtonsOf(world.controllers[1]));
        // Down on tick 2 alone, so that a replay one tick early or late would show. Button 3, for
        // example, is 1 << 2 = 4.
        machine.position.buttons = tick == 2 ? 1u << (button - 1) : 0u;
    });
    CRecording recording;
    std::string error, warning;
    ASSERT_TRUE(recording.Parse(text, "r.rec", kVersion, error, warning)) << error;
    EXPECT_EQ(recording.Stick(2).buttons, 1u << (button - 1)) << text;
    EXPECT_EQ(recording.Stick(3).buttons, 0u) << text;

    platform::FakeSystem idle;
    CSessionDriver session(idle, &recording);
    CFixedProfile profile(1, 1);
    CBodyView world(session.System(), profile);
    session.Attach(world, kVersion, false);
    std::vector<unsigned> replayed;
    for (int tick = 1; session.Replaying(); ++tick) {
        // Samples at the same moment as the live run, before each tick from the second on, so the
        // two lists line up entry by entry.
        if (tick > 1) replayed.push_back(ButtonsOf(world.controllers[1]));
        session.RunTick();
    }
    session.Detach();
    // Stops the test before live[1] is read from a list that is too short.
    ASSERT_EQ(live.size(), 3u);
    EXPECT_EQ(live[1], 1u << (button - 1)) << "after tick 2 the controller holds the button";
    EXPECT_EQ(replayed, live);
}

// The end of Range is not included, so this covers buttons 1 to 8.
INSTANTIATE_TEST_SUITE_P(Recording, ButtonRoundTrip, ::testing::Range(1, 9),
                         [](const ::testing::TestParamInfo<int>& info) {
                             // GoogleTest allows only letters, digits and underscores in these
                             // names.
                             return "button_" + std::to_string(info.param);
                         });

/// How many lines of text have `kind` as their second word.
int LinesOfKind(const std::string& text, const std::string& kind) {
    int n = 0;
    // The spaces on both sides keep to whole words and need something after the kind, so "2
    // gravity 0" counts but a bare "2 tick" does not. ++at steps past a hit, and a miss sets at to
    // npos, which ends the loop.
    for (std::size_t at = 0; (at = text.find(" " + kind + " ", at)) != std::string::npos; ++at) ++n;
    return n;
}

TEST(Recording, AnEditThatChangesNothingIsNotRecorded) {
    const std::string text = RecordTicks(3, [](int tick, CBodyView& world, platform::FakeSystem&) {
        // Left until tick 2 so that these edits stand apart from the options written at the start.
        if (tick != 2) return;
        // Every kind of switch set to what it already is.
        world.ApplyEdit(CWorldEdit::SetGravity(world.room.useGravity));
        world.ApplyEdit(CWorldEdit::SetFastForward(world.fastForward));
        world.ApplyEdit(CWorldEdit::SelectFigure(world.selectedFigure));
        world.ApplyEdit(CWorldEdit::SetDrag(world.DragActive()));
        // Nothing is selected or locked in a fresh world, so false changes nothing here or in the
        // next line.
        world.ApplyEdit(CWorldEdit::SetSelected(1, kHead, false));
        world.ApplyEdit(CWorldEdit::SetLocked(0, kPelvis, false));
    });
    EXPECT_EQ(LinesOfKind(text, "gravity"), 1) << "only the starting option\n" << text;
    EXPECT_EQ(LinesOfKind(text, "fast-forward"), 1) << text;
    for (const char* kind : {"figure", "drag", "select", "lock"}) EXPECT_EQ(LinesOfKind(text, kind), 0) << kind << "\n" << text;

    const std::string changed = RecordTicks(3, [](int tick, CBodyView& world, platform::FakeSystem&) {
        if (tick == 2) world.ApplyEdit(CWorldEdit::SetGravity(!world.room.useGravity));
    });
    // Gravity is on in a fresh world, so the change is written as 0, under the tick it came
    // before.
    EXPECT_NE(changed.find("2 gravity 0\n"), std::string::npos) << "a change is recorded\n" << changed;
}

// The text is a std::string because one case holds NUL bytes, at which a C string would end.
struct GoodRecording {
    const char* label;
    std::string text;
    long lastTick;
};

void PrintTo(const GoodRecording& c, std::ostream* os) { *os << c.label; }

std::vector<GoodRecording> GoodRecordings() {
    // The last two texts end in a line with no newline. It counts as cut off and is dropped, so
    // its length must not lead to an error, and the last tick is that of the last complete tick
    // line: 1 and 2.
    return {
        {"byte-order mark first", "\xEF\xBB\xBFversion V\n1 1 1 left\n1 tick\n", 1},
        {"a subnormal coordinate", "version V\n1 place 0 2 1e-40 0 -1e-40\n1 tick\n", 1},
        {"a cut last line longer than a line may be", "version V\n1 tick\n2 1 1 " + std::string(9000, 'x'), 1},
        {"a tail of NUL bytes longer than a line", "version V\n1 tick\n2 tick\n" + std::string(10000, '\0'), 2},
    };
}

class ReadableRecording : public ::testing::TestWithParam<GoodRecording> {};

TEST_P(ReadableRecording, ReadsUpToItsLastTick) {
    CRecording recording;
    std::string error, warning;
    ASSERT_TRUE(recording.Parse(GetParam().text, "r.rec", nullptr, error, warning)) << error;
    EXPECT_EQ(recording.LastTick(), GetParam().lastTick);
}

INSTANTIATE_TEST_SUITE_P(Recording, ReadableRecording, ::testing::ValuesIn(GoodRecordings()),
                         testing_support::LabelName());

TEST(Recording, ASubnormalCoordinateReadsAsTheNearestFloat) {
    CRecording recording;
    std::string error, warning;
    ASSERT_TRUE(recording.Parse("version V\n1 place 0 2 1e-40 0 0\n1 tick\n", "r.rec", nullptr, error, warning))
        << error;
    // 1e-40 lies below the smallest normal float, about 1.2e-38, where number conversion may
    // report a range error though the value is usable. The comparison is exact, so rounding it to
    // 0 would fail.
    EXPECT_EQ(recording.EditsBegin(1)->position.x, 1e-40f);
}

TEST(Recording, TickZeroIsNoTick) {
    CRecording recording;
    std::string error, warning;
    // Zero is refused both as the FROM of a control line and, below, as the number of a tick line.
    EXPECT_FALSE(recording.Parse("version V\n0 0 1 left\n1 tick\n", "r.rec", nullptr, error, warning));
    EXPECT_NE(error.find("r.rec:2: '0' is not a tick number"), std::string::npos) << error;
    EXPECT_FALSE(recording.Parse("version V\n0 tick\n", "r.rec", nullptr, error, warning));
    EXPECT_NE(error.find("r.rec:2: '0' is not a tick number"), std::string::npos) << error;
}

TEST(Recording, NamedPositionsFollowTheLastLineNamingEachAxis) {
    // Overlapping ranges: per axis, the line later in the file wins where it covers a tick.
    CRecording recording;
    std::string error, warning;
    std::string text = "version V\n"
                       "1 10 2 x=100 y=200\n"
                       "3 5 2 x=300\n"
                       "4 8 2 y=400 right\n"
                       "9 20 2 v=7\n";
    // Ends the recording at tick 12, while the range of the last line runs on to 20.
    for (int t = 1; t <= 12; ++t) text += std::to_string(t) + " tick\n";
    ASSERT_TRUE(recording.Parse(text, "r.rec", nullptr, error, warning)) << error;
    struct Expect {
        long tick;
        std::uint32_t x, y, v;
    };
    const std::uint32_t c = CStickPosition::kCentre;
    // At tick 4 x stays 300 although a later line says right, as a named position wins. At tick 6
    // the x=300 range is over and x falls back to 100 from the first line, which still covers it.
    // At tick 9 y falls back to 200 in the same way. Tick 13 is past the last tick, so even v is
    // at the centre although its range reaches 20.
    for (const Expect& e : {Expect{1, 100, 200, c}, Expect{3, 300, 200, c}, Expect{4, 300, 400, c},
                            Expect{6, 100, 400, c}, Expect{8, 100, 400, c}, Expect{9, 100, 200, 7},
                            Expect{11, c, c, 7}, Expect{12, c, c, 7}, Expect{13, c, c, c}}) {
        const CStickPosition s = recording.Stick(e.tick);
        EXPECT_EQ(s.axes[0], e.x) << "tick " << e.tick;
        EXPECT_EQ(s.axes[1], e.y) << "tick " << e.tick;
        EXPECT_EQ(s.axes[5], e.v) << "tick " << e.tick;
    }
}
TEST(Recording, TheWindowsTickTimesGiveTheRateItRanAt) {
    // The window's clock moves 22 ms per tick, with a pause of five seconds before tick 7.
    ScratchFolder scratch;
    platform::FakeSystem machine;
    CSessionDriver session(machine, nullptr);
    CFixedProfile profile(1, 1);
    CBodyView world(session.System(), profile);
    session.Attach(world, kVersion, true);
    // Gives the session a clock to time its ticks by; without this call the tick lines carry no
    // times.
    session.TimeTicks(machine);
    std::string error, warning;
    ASSERT_TRUE(session.StartRecording(scratch.path + "/timed.rec", error)) << error;
    for (int tick = 1; tick <= 12; ++tick) {
        // The clock moves before the tick runs, so the 5000 ms are written on the line of tick 7.
        machine.now += tick == 7 ? 5000 : 22;
        session.RunTick();
    }
    ASSERT_TRUE(session.Finish(error)) << error;
    session.Detach();
    const std::string text = ReadAll(scratch.path + "/timed.rec");
    EXPECT_NE(text.find("\n1 tick\n"), std::string::npos) << "the first tick has no tick before it";
    EXPECT_NE(text.find("\n2 tick 22\n"), std::string::npos) << text;
    EXPECT_NE(text.find("\n7 tick 5000\n"), std::string::npos) << text;

    CRecording recording;
    ASSERT_TRUE(recording.Parse(text, "timed.rec", kVersion, error, warning)) << error;
    EXPECT_EQ(recording.LastTick(), 12);
    // Ticks 2 to 12 carry 11 times: ten of 22 ms and the pause. With the pause counted in, the
    // rate would be about 2 per second instead of about 45.
    EXPECT_NEAR(recording.TicksPerSecond(), 1000.0 / 22.0, 1e-9) << "the pause is no part of the rate";
}

TEST(Recording, AHeadlessRecordingHoldsNoTickTimes) {
    // The clock moves here too, but TimeTicks is never called, so no times are written and the
    // rate is 0, meaning not known.
    const std::string text = RecordTicks(3, [](int, CBodyView&, platform::FakeSystem& machine) { machine.now += 22; });
    EXPECT_NE(text.find("\n2 tick\n"), std::string::npos) << text;
    CRecording recording;
    std::string error, warning;
    ASSERT_TRUE(recording.Parse(text, "r.rec", kVersion, error, warning)) << error;
    EXPECT_EQ(recording.TicksPerSecond(), 0.0);
}

struct TickRate {
    const char* label;
    const char* text;
    double perSecond;  ///< 0: not known
};

void PrintTo(const TickRate& c, std::ostream* os) { *os << c.label; }

// The rate is the number of timed ticks divided by their sum: 20 + 30 + 25 = 75 ms for 3 ticks
// gives 40 per second. Counting the tick of 0 ms as a fourth would give about 53. With "5 from"
// only the three ticks of 20 ms count, which gives 50.
const TickRate kTickRates[] = {
    {"no times: an older or a headless recording", "version V\n1 tick\n2 tick\n3 tick\n", 0.0},
    {"even ticks", "version V\n1 tick\n2 tick 25\n3 tick 25\n4 tick 25\n", 40.0},
    {"uneven ticks are averaged", "version V\n1 tick\n2 tick 20\n3 tick 30\n4 tick 25\n", 40.0},
    {"ticks run at once are left out", "version V\n1 tick\n2 tick 0\n3 tick 25\n4 tick 25\n5 tick 25\n", 40.0},
    {"only the shown ticks count",
     "version V\n1 tick\n2 tick 50\n3 tick 50\n4 tick 50\n5 tick 20\n6 tick 20\n7 tick 20\n5 from\n", 50.0},
};

class RecordingTickRate : public ::testing::TestWithParam<TickRate> {};

TEST_P(RecordingTickRate, IsTheLiveRateOfTheShownTicks) {
    CRecording recording;
    std::string error, warning;
    ASSERT_TRUE(recording.Parse(GetParam().text, "rate.rec", nullptr, error, warning)) << error;
    EXPECT_NEAR(recording.TicksPerSecond(), GetParam().perSecond, 1e-9);
}

INSTANTIATE_TEST_SUITE_P(Recording, RecordingTickRate, ::testing::ValuesIn(kTickRates), testing_support::LabelName());

}  // namespace
