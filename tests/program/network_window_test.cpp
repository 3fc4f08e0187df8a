// Two windows on one X server, one hosting a network session and one joining
// it: keys pressed in each window move that window's own figure, on both
// screens, while the other window is in the background and ticks on.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <regex>
#include <string>

#include "support/window_program.h"
#include "support/xvfb_server.h"

using testing_support::StateDump;
using testing_support::WindowProgram;
using testing_support::XvfbServer;

namespace {

/// How far a figure's pelvis has walked on the floor since a dump.
double Walked(const StateDump& now, const StateDump& then, int figure) {
    const CVector d = now.points[figure][0].position - then.points[figure][0].position;
    return std::sqrt(d.x * d.x + d.y * d.y);
}

/// A walk of this many units is no sway of a standing figure.
constexpr double kWalk = 3.0;

class NetworkWindows : public ::testing::Test {
protected:
    XvfbServer xvfb;
    std::unique_ptr<WindowProgram> host, joiner;
    std::string hostWindow, joinerWindow;

    void SetUp() override { ASSERT_TRUE(xvfb.start()) << "Xvfb did not start (is the package xvfb installed?)"; }
    void TearDown() override {
        host.reset();
        joiner.reset();
        xvfb.stop();
    }

    /// The port the hosting window says it waits on; 0 when it never says.
    int HostPort() {
        const std::regex said("hosting on port ([0-9]+)");
        return host->WaitUntil([&](const StateDump& d) { return d.network == "waiting"; })
                   ? [&] {
                         std::smatch m;
                         const std::string err = host->Stderr();
                         return std::regex_search(err, m, said) ? std::stoi(m[1]) : 0;
                     }()
                   : 0;
    }

    /// Starts the hosting window, then the joining one, and waits until both play.
    void StartBoth();

    /// The dump once the program has run n more ticks than now.
    StateDump After(WindowProgram& program, long n) {
        StateDump now, later;
        EXPECT_TRUE(program.Dump(now));
        EXPECT_TRUE(program.WaitUntil([&](const StateDump& d) { return d.ticks >= now.ticks + n; }, later));
        return later;
    }

    /// Presses the left button on point k of figure f in the window (Ctrl held with ctrl) until
    /// the program's world says done; the pointer stays down when hold. False after six tries:
    /// the figures sway and the camera follows, so a press may miss.
    template <class Done>
    bool PressOn(WindowProgram& program, const std::string& window, int f, int k, bool ctrl, bool hold, Done done) {
        for (int attempt = 0; attempt < 6; ++attempt) {
            StateDump d;
            if (!program.Dump(d)) return false;
            program.Xdotool("windowraise " + window + " windowfocus --sync " + window + " mousemove --window " +
                            window + " " + std::to_string(d.WindowX(f, k)) + " " + std::to_string(d.WindowY(f, k)));
            if (ctrl) program.Xdotool("keydown ctrl");
            program.Xdotool("mousedown 1");
            const bool ok = done(After(program, 8));
            if (!ok || !hold) program.Xdotool("mouseup 1");
            if (ctrl) program.Xdotool("keyup ctrl");
            After(program, 4);
            if (ok) return true;
        }
        return false;
    }

    /// Waits until figure f's pelvis no longer moves on the floor from one dump to the next:
    /// a figure let go after a walk still takes a step or two.
    bool WaitUntilStill(WindowProgram& program, int f) {
        StateDump last;
        if (!program.Dump(last)) return false;
        return program.WaitUntil([&](const StateDump& d) {
            const bool still = d.ticks > last.ticks && Walked(d, last, f) < 0.05;
            last = d;
            return still;
        });
    }

    /// Holds key in the window until its figure has walked kWalk on that window's screen.
    void Walk(WindowProgram& program, const std::string& window, const std::string& key, int figure,
              StateDump& before, StateDump& after) {
        ASSERT_TRUE(program.Dump(before));
        ASSERT_TRUE(program.Xdotool("windowfocus --sync " + window));
        ASSERT_TRUE(program.Xdotool("keydown " + key));
        const bool walked =
            program.WaitUntil([&](const StateDump& d) { return Walked(d, before, figure) > kWalk; }, after);
        program.Xdotool("keyup " + key);
        ASSERT_TRUE(walked) << "figure " << figure << " never walked with " << key << "; " << program.Stderr();
    }
};

void NetworkWindows::StartBoth() {
    host = std::make_unique<WindowProgram>(xvfb.display());
    ASSERT_TRUE(host->Start({"--host", "0"}));
    hostWindow = host->OwnWindowId();
    ASSERT_FALSE(hostWindow.empty()) << host->Stderr();
    const int port = HostPort();
    ASSERT_NE(port, 0) << host->Stderr();

    joiner = std::make_unique<WindowProgram>(xvfb.display());
    ASSERT_TRUE(joiner->Start({"--join", "127.0.0.1:" + std::to_string(port)}));
    joinerWindow = joiner->OwnWindowId();
    ASSERT_FALSE(joinerWindow.empty()) << joiner->Stderr();
    StateDump d;
    ASSERT_TRUE(joiner->WaitUntil([](const StateDump& s) { return s.network == "playing" && s.ticks > 20; }, d))
        << joiner->Stderr();
    ASSERT_TRUE(host->WaitUntil([](const StateDump& s) { return s.network == "playing" && s.ticks > 20; }, d))
        << host->Stderr();
}

TEST_F(NetworkWindows, KeysInEachWindowMoveItsOwnFigureOnBothScreens) {
    ASSERT_NO_FATAL_FAILURE(StartBoth());

    // The host walks figure 0 with the Left arrow, in its window, once both stand still.
    ASSERT_TRUE(host->WaitForFiguresAtRest());
    ASSERT_TRUE(WaitUntilStill(*host, 1));
    StateDump joinerBefore;
    ASSERT_TRUE(joiner->Dump(joinerBefore));
    StateDump hostBefore, hostAfter;
    Walk(*host, hostWindow, "Left", 0, hostBefore, hostAfter);
    EXPECT_LT(Walked(hostAfter, hostBefore, 1), kWalk) << "the joiner's figure stays where it was";
    StateDump joinerSees;
    EXPECT_TRUE(joiner->WaitUntil(
        [&](const StateDump& s) { return s.ticks >= hostAfter.ticks && Walked(s, joinerBefore, 0) > kWalk; },
        joinerSees))
        << "the joiner's screen never showed figure 0 walking";

    // The joiner walks figure 1 to the right, away from figure 0 (both cameras start alike), in its
    // window; the host's is in the background.
    ASSERT_TRUE(joiner->WaitForFiguresAtRest());
    ASSERT_TRUE(WaitUntilStill(*joiner, 0)) << "figure 0 never stopped after its walk";
    StateDump hostBefore2;
    ASSERT_TRUE(host->Dump(hostBefore2));
    StateDump joinerBefore2, joinerAfter;
    Walk(*joiner, joinerWindow, "Right", 1, joinerBefore2, joinerAfter);
    EXPECT_LT(Walked(joinerAfter, joinerBefore2, 0), kWalk) << "the host's figure stays where it was";
    StateDump hostSees;
    EXPECT_TRUE(host->WaitUntil(
        [&](const StateDump& s) { return s.ticks >= joinerAfter.ticks && Walked(s, hostBefore2, 1) > kWalk; },
        hostSees))
        << "the host's screen never showed figure 1 walking";
}

TEST_F(NetworkWindows, MouseEditsInEachWindowReachBothWorlds) {
    ASSERT_NO_FATAL_FAILURE(StartBoth());
    ASSERT_TRUE(host->WaitForFiguresAtRest());

    // The joiner picks figure 1's head and drags it up; the host's world holds the same drag.
    ASSERT_TRUE(PressOn(*joiner, joinerWindow, 1, 2, false, true, [](const StateDump& d) {
        return d.points[1][2].selected && d.dragActive;
    })) << "figure 1's head was never picked in the joining window";
    StateDump hostSees;
    EXPECT_TRUE(host->WaitUntil([](const StateDump& d) { return d.points[1][2].selected && d.dragActive; }, hostSees))
        << "the host's world never selected the point the joiner picked";
    const StateDump before = After(*joiner, 1);
    joiner->Xdotool("mousemove_relative -- 0 -60");
    StateDump moved;
    EXPECT_TRUE(joiner->WaitUntil([&](const StateDump& d) { return d.points[1][2].position.z < before.points[1][2].position.z - 1; }, moved))
        << "the dragged head never rose";
    joiner->Xdotool("mouseup 1");
    StateDump released;
    ASSERT_TRUE(joiner->WaitUntil([](const StateDump& d) { return !d.dragActive; }, released));
    StateDump hostReleased;
    ASSERT_TRUE(host->WaitUntil([&](const StateDump& d) { return !d.dragActive && d.ticks >= released.ticks; }, hostReleased));

    // The host locks figure 0's pelvis with Ctrl+click; the joiner's world has it locked too.
    ASSERT_TRUE(PressOn(*host, hostWindow, 0, 0, true, false, [](const StateDump& d) { return d.points[0][0].locked; }))
        << "figure 0's pelvis was never locked in the hosting window";
    StateDump joinerSees;
    EXPECT_TRUE(joiner->WaitUntil([](const StateDump& d) { return d.points[0][0].locked; }, joinerSees))
        << "the joiner's world never locked the point the host clicked";
}

}  // namespace
