// Recordings on the command line: --simulate records a run and replays it
// trace for trace, 'all' runs every recorded tick, and a recording that cannot
// be read stops --simulate and --replay with one line before any window.

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <csignal>
#include <sys/wait.h>
#include <unistd.h>

#include "support/trace_reader.h"
#include "support/world_state.h"

using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::RunResult;
using testing_support::RunWithoutDisplay;

namespace {

class RecordingCommand : public ::testing::Test {
protected:
    std::string dir;

    void SetUp() override {
        char pattern[] = "/tmp/vovazudor-recording-command-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = dir + "/" + name;
        std::ofstream(path, std::ios::binary) << text;
        return path;
    }
    RunResult Run(const std::string& arguments) { return RunProgram(arguments, dir + "/run"); }
};

TEST_F(RecordingCommand, ARecordedRunReplaysTraceForTraceAndStateForState) {
    const std::string script = Write("script.txt",
                                     "1 60 1 left\n"
                                     "20 80 2 right b3\n"
                                     "50 70 1 shift up\n"
                                     "90 110 1 x a\n"
                                     "100 130 2 up b2 b5\n");
    const RunResult recorded = Run("--simulate 140 --input '" + script + "' --record '" + dir +
                                   "/run.rec' --trace '" + dir + "/a.json' --dump-state '" + dir + "/a.state'");
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    const RunResult replayed = Run("--simulate all --input '" + dir + "/run.rec' --trace '" + dir +
                                   "/b.json' --dump-state '" + dir + "/b.state'");
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    EXPECT_EQ(replayed.err, "");
    const std::string a = ReadFile(dir + "/a.json"), b = ReadFile(dir + "/b.json");
    EXPECT_EQ(std::count(a.begin(), a.end(), '\n'), 280) << "140 ticks of two updates";
    EXPECT_TRUE(a == b) << "the replay's trace differs from the run's";
    testing_support::WorldState sa, sb;
    ASSERT_TRUE(testing_support::ReadWorldState(dir + "/a.state", sa));
    ASSERT_TRUE(testing_support::ReadWorldState(dir + "/b.state", sb));
    EXPECT_EQ(sa.ticks, 140);
    EXPECT_EQ(testing_support::FirstDifference(sa, sb), "");

    // A shorter replay stops at its tick: the start of the same trace.
    const RunResult part = Run("--simulate 25 --input '" + dir + "/run.rec' --trace '" + dir + "/c.json'");
    ASSERT_EQ(part.status, 0) << part.err;
    const std::string c = ReadFile(dir + "/c.json");
    EXPECT_EQ(std::count(c.begin(), c.end(), '\n'), 50);
    EXPECT_EQ(a.compare(0, c.size(), c), 0);
}

/// Complete lines (ending in a newline) of the file at path.
long CompleteLines(const std::string& path) {
    const std::string text = ReadFile(path);
    return static_cast<long>(std::count(text.begin(), text.end(), '\n'));
}

TEST_F(RecordingCommand, ARunKilledMidwayReplaysToTheLastTickItRan) {
    // Killed without a chance to flush anything (as _exit or SIGKILL leave it), the recording
    // still holds every tick that ran: it is flushed tick by tick. The trace is written
    // unbuffered before each update's recording, so it tells how far the run got.
    const std::string script = Write("script.txt", "1 1000000 1 left\n5 1000000 2 right b2\n");
    const std::string rec = dir + "/killed.rec", trace = dir + "/live.json";
    const pid_t pid = fork();
    ASSERT_GE(pid, 0);
    if (pid == 0) {
        execl(VOVAZUDOR_EXE, "vovazudor", "--simulate", "1000000", "--input", script.c_str(), "--record",
              rec.c_str(), "--trace", trace.c_str(), static_cast<char*>(nullptr));
        _exit(127);
    }
    // Wait on the run's own output: some hundred updates traced (or the run gone).
    int raw = 0;
    bool exited = false;
    while (CompleteLines(trace) < 200 && !exited) {
        exited = waitpid(pid, &raw, WNOHANG) == pid;
        usleep(2000);
    }
    ASSERT_FALSE(exited) << "the run ended by itself";
    kill(pid, SIGKILL);
    ASSERT_EQ(waitpid(pid, &raw, 0), pid);

    const long traced = CompleteLines(trace);  // two updates per tick
    const RunResult replayed = Run("--simulate all --input '" + rec + "' --trace '" + dir + "/replay.json'");
    ASSERT_EQ(replayed.status, 0) << replayed.err;
    const long replayedUpdates = CompleteLines(dir + "/replay.json");
    EXPECT_GE(replayedUpdates, traced - 2) << "at most the tick in progress is lost";
    EXPECT_LE(replayedUpdates, traced);
    const std::string live = ReadFile(trace), again = ReadFile(dir + "/replay.json");
    EXPECT_TRUE(live.compare(0, again.size(), again) == 0) << "the replay runs as the killed run did";
}

TEST_F(RecordingCommand, AnotherVersionIsAWarningNotAnError) {
    const std::string path = Write("old.rec", "version Vovazudor Version 1.3\n1 1 1 left\n1 tick\n2 end\n");
    const RunResult r = Run("--simulate all --input '" + path + "'");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.err.find("warning"), std::string::npos) << r.err;
    EXPECT_NE(r.err.find("Vovazudor Version 1.3"), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
}

TEST_F(RecordingCommand, AllNeedsARecording) {
    const RunResult r = Run("--simulate all --input '" + Write("plain.txt", "1 5 1 left\n") + "'");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("all"), std::string::npos) << r.err;
}

TEST_F(RecordingCommand, ARecordingNeverOverwritesAFile) {
    const std::string path = Write("taken.rec", "keep me\n");
    const RunResult r = Run("--simulate 3 --record '" + path + "'");
    EXPECT_EQ(r.status, 1);
    EXPECT_NE(r.err.find("taken.rec"), std::string::npos) << r.err;
    EXPECT_EQ(ReadFile(path), "keep me\n");

    // The window refuses it before it opens: no display is even looked for.
    std::string output;
    EXPECT_EQ(RunWithoutDisplay("--record '" + path + "'", output), 2) << output;
    EXPECT_NE(output.find("taken.rec"), std::string::npos) << output;
    EXPECT_EQ(output.find("DISPLAY"), std::string::npos) << output;
    EXPECT_EQ(ReadFile(path), "keep me\n");
}

TEST_F(RecordingCommand, AnEndlessFileIsNoRecording) {
    std::string output;
    EXPECT_EQ(RunWithoutDisplay("--replay /dev/zero", output), 2) << output;
    EXPECT_NE(output.find("/dev/zero"), std::string::npos) << output;
    EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
}

struct UnreadableCase {
    const char* label;
    const char* text;
    const char* mentions;
};

const UnreadableCase kUnreadable[] = {
    {"unknown line kind", "version Vovazudor Version 1.4\n1 tick\n2 teleport 0 1\n", "bad.rec:3:"},
    {"a point beyond the figure", "version Vovazudor Version 1.4\n1 place 0 40 1 2 3\n", "bad.rec:2:"},
};

TEST_F(RecordingCommand, AnUnreadableRecordingIsOneLineAndStatusTwoBeforeAnyWindow) {
    for (const UnreadableCase& c : kUnreadable) {
        SCOPED_TRACE(c.label);
        const std::string path = Write("bad.rec", c.text);
        const RunResult headless = Run("--simulate all --input '" + path + "'");
        EXPECT_EQ(headless.status, 2);
        EXPECT_NE(headless.err.find(c.mentions), std::string::npos) << headless.err;
        EXPECT_EQ(std::count(headless.err.begin(), headless.err.end(), '\n'), 1) << headless.err;

        // No display at all: the recording is read and refused before a window is tried.
        for (const char* extra : {"", " --timedemo"}) {
            std::string output;
            EXPECT_EQ(RunWithoutDisplay("--replay '" + path + "'" + extra, output), 2) << output;
            EXPECT_NE(output.find(c.mentions), std::string::npos) << output;
            EXPECT_EQ(output.find("DISPLAY"), std::string::npos) << output;
            EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
        }
    }
}

}  // namespace
