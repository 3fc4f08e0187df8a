// What a user meets handing the program a recording: files a session can
// leave behind replay, a recording that is no regular file is refused at
// once, a replay cut mid-drag lets go, an option given against the
// recording's is said to lose, a timed demo with nothing to show ends, and
// the README's example recording replays.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <algorithm>
#include <fstream>
#include <sstream>
#include <string>

#include "support/case_name.h"
#include "support/program_scratch.h"
#include "support/world_state.h"

using testing_support::ProgramScratch;
using testing_support::Quote;
using testing_support::ReadFile;
using testing_support::RunResult;
using testing_support::RunWithoutDisplay;

namespace {

// Counts newline characters, so a last line without one is not counted: "a\nb" gives 1. The tests
// use it both to hold messages to one line and to count the updates in a trace.
long Lines(const std::string& text) { return static_cast<long>(std::count(text.begin(), text.end(), '\n')); }

struct LeftRecording {
    const char* label;
    std::string text;
    long ticks;  ///< ticks the replay runs
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of the
// type; a failure then names the case instead of dumping the recording's text or bytes.
void PrintTo(const LeftRecording& c, std::ostream* os) { *os << c.label; }

std::vector<LeftRecording> LeftRecordings() {
    // Fast-forward is off so that one tick gives one trace line, which lets ticks be compared with
    // a plain line count.
    const std::string head = "version Vovazudor Version 1.4\n1 fast-forward 0\n";
    return {
        {"byte-order mark first", "\xEF\xBB\xBF" + head + "1 1 1 left\n1 tick\n2 tick\n", 2},
        {"a tail of NUL bytes from a power cut", head + "1 tick\n2 tick\n" + std::string(20000, '\0'), 2},
        {"a cut last line longer than any line", head + "1 tick\n2 2 1 " + std::string(9000, 'x'), 1},
        {"a subnormal coordinate", head + "1 place 0 2 1e-40 20 -1e-40\n1 tick\n", 1},
    };
}

// WithParamInterface adds only the parameter. TestWithParam would bring in a second testing::Test
// base beside the one ProgramScratch already has.
class LeftBehind : public ProgramScratch, public ::testing::WithParamInterface<LeftRecording> {};

TEST_P(LeftBehind, ReplaysEveryTickItHolds) {
    const std::string rec = Write("left.rec", GetParam().text);
    const RunResult r = Shell("$EXE --simulate all --input " + Quote(rec) + " --trace " + Quote(dir + "/t.json"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    EXPECT_EQ(Lines(ReadFile(dir + "/t.json")), GetParam().ticks) << "one update per tick";
}

INSTANTIATE_TEST_SUITE_P(Recording, LeftBehind, ::testing::ValuesIn(LeftRecordings()), testing_support::LabelName());

class RecordingInput : public ProgramScratch {};

TEST_F(RecordingInput, ARecordingThatIsNoRegularFileIsRefusedAtOnce) {
    // A FIFO with no writer: the window's --replay must not wait in the open for one.
    const std::string fifo = dir + "/fifo.rec";
    ASSERT_EQ(mkfifo(fifo.c_str(), 0600), 0);
    std::string output;
    EXPECT_EQ(RunWithoutDisplay("--replay " + Quote(fifo), output), 2) << output;
    EXPECT_NE(output.find("fifo.rec: a recording must be a regular file"), std::string::npos) << output;
    EXPECT_EQ(Lines(output), 1) << output;

    // Through a pipe it reads as a script, and is told apart from one.
    const std::string rec = Write("good.rec", "version Vovazudor Version 1.4\n1 tick\n");
    // A shell pipeline reports the status of its last command, so the 2 expected below comes from
    // the program and not from cat.
    const RunResult piped = Shell("cat " + Quote(rec) + " | $EXE --simulate all --input /dev/stdin");
    EXPECT_EQ(piped.status, 2) << piped.err;
    EXPECT_NE(piped.err.find("a recording is read only from a regular file"), std::string::npos) << piped.err;
    EXPECT_EQ(Lines(piped.err), 1) << piped.err;
}

TEST_F(RecordingInput, AReplayCutMidDragLetsThePointGo) {
    // The session was killed while the left button held figure 1's head.
    const std::string rec = Write("cut.rec",
                                  "version Vovazudor Version 1.4\n1 tick\n"
                                  "2 figure 1\n2 drag 1\n2 select 1 2 1\n2 place 1 2 0.25 20.5 7.75\n2 tick\n3 tick\n");
    const RunResult r = Shell("$EXE --simulate all --input " + Quote(rec) + " --dump-state " + Quote(dir + "/s.json"));
    ASSERT_EQ(r.status, 0) << r.err;
    testing_support::WorldState state;
    ASSERT_TRUE(testing_support::ReadWorldState(dir + "/s.json", state)) << ReadFile(dir + "/s.json");
    EXPECT_EQ(state.dragActive, 0) << "the drag ended with the replay";
}

struct OptionCase {
    const char* label;
    const char* option;
    const char* warning;  ///< what the warning says; empty for none
};

void PrintTo(const OptionCase& c, std::ostream* os) { *os << c.label; }

// Each option is set against the recording written in the test, which has gravity 1 and
// fast-forward 0. The first two rows contradict it and expect a warning; "--gravity 1" agrees with
// it and must stay silent. Changing that recording means changing these rows too.
const OptionCase kOptionCases[] = {
    {"gravity against the recording", "--gravity 0", "--gravity 0 is overridden: the recording"},
    {"fast-forward against the recording", "--fast-forward 1", "starts with fast-forward 0"},
    {"gravity as the recording has it", "--gravity 1", ""},
    {"no option given", "", ""},
};

class OptionAgainstRecording : public ProgramScratch, public ::testing::WithParamInterface<OptionCase> {};

TEST_P(OptionAgainstRecording, IsSaidToLose) {
    const std::string rec = Write("r.rec", "version Vovazudor Version 1.4\n1 gravity 1\n1 fast-forward 0\n1 tick\n");
    // The option goes in without quotes on purpose: the shell has to split "--gravity 0" into a
    // flag and its value.
    const RunResult r = Shell("$EXE --simulate all --input " + Quote(rec) + " " + GetParam().option +
                              " --dump-state " + Quote(dir + "/s.json"));
    ASSERT_EQ(r.status, 0) << r.err;
    const std::string warning = GetParam().warning;
    if (warning.empty()) {
        EXPECT_EQ(r.err, "");
    } else {
        EXPECT_NE(r.err.find("vovazudor: warning: "), std::string::npos) << r.err;
        EXPECT_NE(r.err.find(warning), std::string::npos) << r.err;
        EXPECT_EQ(Lines(r.err), 1) << r.err;
    }
    testing_support::WorldState state;
    ASSERT_TRUE(testing_support::ReadWorldState(dir + "/s.json", state));
    // Checked for every row, so with "--gravity 0" a result of 1 shows that the warning is true
    // and not just printed.
    EXPECT_EQ(state.gravity, 1) << "the recording's option wins";
    EXPECT_EQ(state.fastForward, 0);
}

INSTANTIATE_TEST_SUITE_P(Recording, OptionAgainstRecording, ::testing::ValuesIn(kOptionCases),
                         testing_support::LabelName());

struct EmptyDemo {
    const char* label;
    const char* text;
};

void PrintTo(const EmptyDemo& c, std::ostream* os) { *os << c.label; }

// Three ways to have no frame to show: no tick at all, edits closed by an end line, and a start at
// tick 9 when the last tick is 2.
const EmptyDemo kEmptyDemos[] = {
    {"a version line only", "version Vovazudor Version 1.4\n"},
    {"only edits and the end", "version Vovazudor Version 1.4\n1 gravity 0\n1 end\n"},
    {"shown from past its last tick", "version Vovazudor Version 1.4\n9 from\n1 tick\n2 tick\n"},
};

class TimedDemoOfNothing : public ProgramScratch, public ::testing::WithParamInterface<EmptyDemo> {};

TEST_P(TimedDemoOfNothing, EndsWithItsLine) {
    const std::string rec = Write("empty.rec", GetParam().text);
    std::string output;
    // Ends before any window is needed: no display is given.
    EXPECT_EQ(RunWithoutDisplay("--replay " + Quote(rec) + " --timedemo", output), 0) << output;
    // Searching backwards from position 0 can match only at the very start, so this is a prefix
    // test and nothing may be printed ahead of the result.
    EXPECT_EQ(output.rfind("timedemo: 0 frames", 0), 0u) << output;
    EXPECT_EQ(Lines(output), 1) << output;
}

INSTANTIATE_TEST_SUITE_P(Recording, TimedDemoOfNothing, ::testing::ValuesIn(kEmptyDemos),
                         testing_support::LabelName());

/// The recording block of the README's section on recordings, as a file.
std::string ReadmeRecording() {
    // If the README can't be opened, the loop never runs and the result is empty, which the
    // caller's search for " tick" turns into a failure.
    std::ifstream in(std::string(VOVAZUDOR_SOURCE_DIR) + "/README.md");
    std::string line, text;
    bool inBlock = false;
    while (std::getline(in, line)) {
        // The flag is set before it is tested, so the version line itself becomes the first line
        // of the text.
        if (!inBlock && line.rfind("    version Vovazudor", 0) == 0) inBlock = true;
        if (!inBlock) continue;
        // The block ends at the first line not indented by four spaces. A completely blank line
        // ends it too, so the README's example must have none inside it.
        if (line.rfind("    ", 0) != 0) break;
        // Drops the Markdown indent and puts back the newline getline removed: "    1 tick"
        // becomes "1 tick\n".
        text += line.substr(4) + "\n";
    }
    return text;
}

TEST_F(RecordingInput, TheReadmesExampleReplays) {
    const std::string text = ReadmeRecording();
    ASSERT_NE(text.find(" tick"), std::string::npos) << "the README shows a recording";
    const std::string rec = Write("readme.rec", text);
    const RunResult r = Shell("$EXE --simulate all --input " + Quote(rec) + " --trace " + Quote(dir + "/t.json"));
    EXPECT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "");
    // With fast-forward each tick makes two updates, so 2 ticks give 4 trace lines. Editing the
    // README's example can change this number.
    EXPECT_EQ(Lines(ReadFile(dir + "/t.json")), 4) << "two ticks with fast-forward";
}

}  // namespace
