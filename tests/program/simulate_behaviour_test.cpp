// Whole figures through the headless command line: they stand by themselves
// and walk where the players steer them.

#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <string>
#include <unistd.h>

#include "support/shared_checks.h"
#include "support/trace_reader.h"

using testing_support::ReadTrace;
using testing_support::RunProgram;
using testing_support::TracedIndex;
using testing_support::TraceUpdate;

namespace {

using testing_support::Horizontal;

// Runs the headless program on short scripts and checks from its trace that the figures stay
// upright and walk where they are steered. Simulate writes the optional script into the test's own
// directory, runs the program and returns its updates; the helpers below pick one figure's points
// out of an update. With fast-forward off a tick gives one update, so updates[n - 1] is update n.
class SimulatedFigures : public ::testing::Test {
protected:
    std::string dir;

    void SetUp() override {
        char pattern[] = "/tmp/vovazudor-figures-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    /// Runs without fast-forward, with gravity, and returns every update.
    std::vector<TraceUpdate> Simulate(long ticks, const std::string& script = "") {
        std::string arguments = "--simulate " + std::to_string(ticks) + " --fast-forward 0 --trace '" +
                                dir + "/trace.jsonl'";
        if (!script.empty()) {
            // The temporary stream closes at the end of this statement, so the whole script is on
            // disk before the program opens it.
            std::ofstream(dir + "/input.txt") << script;
            arguments += " --input '" + dir + "/input.txt'";
        }
        EXPECT_EQ(RunProgram(arguments, dir + "/run").status, 0);
        return ReadTrace(dir + "/trace.jsonl");
    }
};

CVector Pelvis(const TraceUpdate& u, int f) { return u.figures[f][TracedIndex(0)]; }
CVector Head(const TraceUpdate& u, int f) { return u.figures[f][TracedIndex(2)]; }

CVector Centroid(const TraceUpdate& u, int f) { return testing_support::Centroid(u.figures[f]); }

::testing::AssertionResult Stands(const TraceUpdate& u, int f) {
    ::testing::AssertionResult standing = testing_support::Stands(Pelvis(u, f), Head(u, f));
    if (standing) return standing;
    return ::testing::AssertionFailure() << "figure " << f << " at update " << u.update << ": "
                                         << standing.message();
}

TEST_F(SimulatedFigures, BothStandStillWithoutInput) {
    auto updates = Simulate(3000);
    ASSERT_EQ(updates.size(), 3000u);
    for (int f = 0; f < 2; ++f) {
        // Updates 1 to 1999 are left for settling. Drift is measured against update 2000, not
        // against the previous update, so a slow creep adds up and shows.
        const CVector start = Pelvis(updates[1999], f);
        for (size_t i = 1999; i < 3000; ++i) {
            ASSERT_TRUE(Stands(updates[i], f));
            ASSERT_LT(Horizontal(Pelvis(updates[i], f) - start), 1.0f)
                << "figure " << f << " drifted by update " << updates[i].update;
        }
    }
}

TEST_F(SimulatedFigures, PlayerOneWalksTowardTheScreenLeft) {
    auto updates = Simulate(170, "1 170 1 left\n");
    ASSERT_EQ(updates.size(), 170u);
    const CVector start = Centroid(updates[0], 0);
    const CVector moved = Centroid(updates[149], 0) - start;
    EXPECT_GE(Horizontal(moved), 12.0f);
    // The camera stays at yaw 10, so screen-left on the floor is (-sin 10, cos 10).
    const float lx = -std::sin(10.0f), ly = std::cos(10.0f);
    // The dot product with a unit vector, divided by the length, is the cosine of the angle
    // between the two; above 0.7 means within about 45 degrees. The yaw of 10 is in radians, so
    // screen-left is about (0.54, -0.84).
    EXPECT_GT((moved.x * lx + moved.y * ly) / Horizontal(moved), 0.7f);
    EXPECT_TRUE(Stands(updates[169], 0));
}

TEST_F(SimulatedFigures, PlayerTwoWalksWithTheStick) {
    auto updates = Simulate(220, "100 200 2 left\n");
    ASSERT_EQ(updates.size(), 220u);
    // The stick is held from tick 100 to tick 200, indexes 99 and 199; the last 20 updates run
    // without input and the figure must still stand.
    const CVector moved = Centroid(updates[199], 1) - Centroid(updates[99], 1);
    EXPECT_GE(Horizontal(moved), 8.0f);
    EXPECT_TRUE(Stands(updates[219], 1));
}

}  // namespace
