// A restart in a recording, through the real program headless: the replay
// rebuilds the world at that tick, so what follows runs exactly as a session
// that started there.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/program_scratch.h"
#include "support/trace_reader.h"
#include "support/world_state.h"

namespace {

using testing_support::FirstDifference;
using testing_support::ReadFile;
using testing_support::ReadWorldState;
using testing_support::RunProgram;
using testing_support::RunResult;
using testing_support::WorldState;

class RestartRecording : public ::testing::Test {
protected:
    void SetUp() override {
        char pattern[] = "/tmp/vovazudor-restart-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + dir_ + "'").c_str()); }

    /// Records `ticks` ticks of script (with options) headless into name; its path.
    std::string Record(const std::string& name, const std::string& script, int ticks, const std::string& options = "") {
        std::ofstream(dir_ + "/" + name + ".txt") << script;
        const std::string path = dir_ + "/" + name + ".rec";
        std::remove(path.c_str());  // --record writes a new file only
        const RunResult r = RunProgram("--simulate " + std::to_string(ticks) + " --input '" + dir_ + "/" + name +
                                           ".txt' --record '" + path + "' " + options,
                                       dir_ + "/run");
        EXPECT_EQ(r.status, 0) << r.err;
        return path;
    }
    /// The world after replaying the recording headless.
    WorldState Replay(const std::string& recording) {
        const std::string dump = recording + ".json";
        const RunResult r = RunProgram("--simulate all --input '" + recording + "' --dump-state '" + dump + "'",
                                       dir_ + "/run");
        EXPECT_EQ(r.status, 0) << r.err;
        EXPECT_EQ(r.err, "");
        WorldState w;
        EXPECT_TRUE(ReadWorldState(dump, w));
        return w;
    }
    /// The recording with "TICK restart" put in before that tick's lines.
    static void InsertRestart(const std::string& path, long tick) {
        std::istringstream in(ReadFile(path));
        std::ostringstream out;
        std::string line;
        const std::string before = std::to_string(tick - 1) + " tick";
        while (std::getline(in, line)) {
            out << line << "\n";
            if (line == before) out << tick << " restart\n";
        }
        std::ofstream(path, std::ios::trunc) << out.str();
    }

    std::string dir_;
};

TEST_F(RestartRecording, WhatFollowsARestartRunsAsASessionThatStartedThere) {
    for (const char* options : {"", "--gravity 0 --fast-forward 0"}) {
        SCOPED_TRACE(options);
        const std::string restarted = Record("restarted", "1 40 1 left x\n41 90 1 up\n60 70 1 a\n", 90, options);
        InsertRestart(restarted, 41);
        ASSERT_NE(ReadFile(restarted).find("\n41 restart\n"), std::string::npos);
        const std::string fresh = Record("fresh", "1 50 1 up\n20 30 1 a\n", 50, options);

        WorldState a = Replay(restarted);
        const WorldState b = Replay(fresh);
        EXPECT_EQ(a.ticks, 90);
        a.ticks = b.ticks;  // 40 ticks more before the restart; the rest is the same
        EXPECT_EQ(FirstDifference(a, b), "");
    }
}

TEST_F(RestartRecording, ARestartLineWithArgumentsIsRefusedNamingTheLine) {
    const std::string path = Record("bad", "1 5 1 left\n", 5);
    std::ofstream(path, std::ios::app);
    {
        std::string text = ReadFile(path);
        text.insert(text.find("3 tick\n") + 7, "4 restart 1\n");
        std::ofstream(path, std::ios::trunc) << text;
    }
    const RunResult r = RunProgram("--simulate all --input '" + path + "'", dir_ + "/run");
    EXPECT_EQ(r.status, 2);
    EXPECT_NE(r.err.find("expected TICK restart"), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
}

}  // namespace
