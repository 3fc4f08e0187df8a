// Restart through the real window with real X events: Ctrl+R and the menu
// item rebuild the world as at start, and a session with pauses and restarts
// replays bit for bit headless and in the window.

#include <gtest/gtest.h>

#include <fstream>
#include <sstream>
#include <string>

#include "support/live_session.h"
#include "support/trace_reader.h"
#include "support/world_state.h"

namespace {

using testing_support::FirstDifference;
using testing_support::LiveSession;
using testing_support::ReadFile;
using testing_support::ReadWorldState;
using testing_support::RunProgram;
using testing_support::RunResult;
using testing_support::StateDump;
using testing_support::WorldState;

class RestartWindow : public LiveSession {
protected:
    /// Starts the program with args and waits until it plays with the focus.
    void LaunchWith(const std::vector<std::string>& args) {
        program = std::make_unique<testing_support::WindowProgram>(xvfb.display());
        ASSERT_TRUE(program->Start(args));
        window = program->WindowId();
        ASSERT_FALSE(window.empty()) << program->Stderr();
        Xdo("windowfocus --sync " + window);
        ASSERT_TRUE(program->WaitForFrames(30));
    }
    /// Waits until the world has run n more ticks than now.
    void WaitTicks(long n) {
        const long start = Dump().ticks;
        ASSERT_TRUE(program->WaitUntil([&](const StateDump& d) { return d.ticks >= start + n; }))
            << "the world did not go on";
    }
    /// Holds keys (xdotool names) for n ticks.
    void Hold(const std::string& keys, long n) {
        ASSERT_TRUE(Xdo("keydown " + keys));
        WaitTicks(n);
        ASSERT_TRUE(Xdo("keyup " + keys));
    }
    void PauseAndResume() {
        Key("p");
        ASSERT_TRUE(program->WaitUntil([](const StateDump& d) { return d.paused; }));
        EXPECT_TRUE(WorldFrozen());
        Key("p");
        ASSERT_TRUE(program->WaitUntil([](const StateDump& d) { return !d.paused; }));
    }
    /// The world as a new program starts it: a recording of no tick, replayed headless.
    WorldState StartState() {
        const std::string empty = program->Dir() + "/empty.rec";
        const RunResult made = RunProgram("--simulate 1 --record '" + empty + "'", program->Dir() + "/run");
        EXPECT_EQ(made.status, 0) << made.err;
        // The header and the options, then the end before any tick.
        std::istringstream in(ReadFile(empty));
        std::string text, line;
        while (std::getline(in, line)) {
            if (line.rfind("version ", 0) == 0 || line == "1 gravity 1" || line == "1 fast-forward 1") text += line + "\n";
        }
        text += "1 end\n";
        std::ofstream(empty, std::ios::trunc) << text;
        const std::string dump = program->Dir() + "/start.json";
        const RunResult r = RunProgram("--simulate all --input '" + empty + "' --dump-state '" + dump + "'",
                                       program->Dir() + "/run");
        EXPECT_EQ(r.status, 0) << r.err;
        WorldState w;
        EXPECT_TRUE(ReadWorldState(dump, w)) << text;
        return w;
    }
    WorldState Now() {
        Dump();
        WorldState w;
        EXPECT_TRUE(ReadWorldState(program->DumpPath(), w));
        return w;
    }
};

struct RestartCase {
    const char* name;
    std::vector<std::string> keys;
};
void PrintTo(const RestartCase& c, std::ostream* os) { *os << c.name; }

class RestartCommand : public RestartWindow, public ::testing::WithParamInterface<RestartCase> {};

TEST_P(RestartCommand, ReturnsTheWorldToTheStartState) {
    LaunchWith({});
    Hold("Left x", 40);
    WaitTicks(20);
    // Paused first, so the rebuilt world stays as it was built until it is looked at.
    Key("p");
    ASSERT_TRUE(program->WaitUntil([](const StateDump& d) { return d.paused; }));
    for (const std::string& k : GetParam().keys) Key(k);
    ASSERT_TRUE(WorldFrozen());
    WorldState restarted = Now();
    WorldState start = StartState();
    EXPECT_GT(restarted.ticks, 60);
    start.ticks = restarted.ticks;
    EXPECT_EQ(FirstDifference(restarted, start), "");
    Key("p");
    WaitTicks(5);
}

INSTANTIATE_TEST_SUITE_P(Commands, RestartCommand,
                         ::testing::Values(RestartCase{"CtrlR", {"ctrl+r"}}, RestartCase{"FileMenuItem", {"alt+f", "b"}}),
                         [](const ::testing::TestParamInfo<RestartCase>& i) { return std::string(i.param.name); });

TEST_F(RestartWindow, ASessionWithPausesAndRestartsReplaysBitForBitHeadlessAndInTheWindow) {
    const std::string recording = "/tmp/vovazudor-restarts-" + std::to_string(getpid()) + ".rec";
    std::remove(recording.c_str());
    LaunchWith({"--record", recording});
    Hold("Left", 25);
    PauseAndResume();
    Hold("Up x", 15);
    Key("ctrl+r");
    Hold("Right a", 20);
    PauseAndResume();
    Key("ctrl+r");
    WaitTicks(3);
    Key("ctrl+r");
    Hold("Down", 15);
    ASSERT_EQ(program->Stop(), 0) << program->Stderr();
    WorldState live;
    ASSERT_TRUE(ReadWorldState(program->DumpPath(), live));
    const std::string text = ReadFile(recording);
    int restarts = 0;
    for (std::size_t at = text.find(" restart\n"); at != std::string::npos; at = text.find(" restart\n", at + 1)) ++restarts;
    EXPECT_EQ(restarts, 3);

    const std::string headless = program->Dir() + "/headless.json";
    const RunResult r = RunProgram("--simulate all --input '" + recording + "' --dump-state '" + headless + "'",
                                   program->Dir() + "/run");
    ASSERT_EQ(r.status, 0) << r.err;
    WorldState replayed;
    ASSERT_TRUE(ReadWorldState(headless, replayed));
    EXPECT_EQ(FirstDifference(live, replayed), "");

    // In the window, at the recorded rate: the replay's end writes the first dump of the run.
    program = std::make_unique<testing_support::WindowProgram>(xvfb.display());
    ASSERT_TRUE(program->Start({"--replay", recording}));
    window = program->WindowId();
    ASSERT_FALSE(window.empty()) << program->Stderr();
    Xdo("windowfocus --sync " + window);
    WorldState inWindow;
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(90);
    while (!ReadWorldState(program->DumpPath(), inWindow) && std::chrono::steady_clock::now() < deadline) {
        testing_support::Pause(50);
    }
    EXPECT_EQ(FirstDifference(live, inWindow), "");
    std::remove(recording.c_str());
}

}  // namespace
