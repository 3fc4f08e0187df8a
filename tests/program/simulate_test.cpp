// The headless command line: argument checking, the trace format, and long
// unsteered runs that must stay finite and in one piece.

#include <gtest/gtest.h>

#include <algorithm>
#include <cctype>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <string>
#include <unistd.h>

#include "figure/body.h"
#include "support/trace_reader.h"

using testing_support::ReadTrace;
using testing_support::RunProgram;
using testing_support::RunResult;
using testing_support::TracedIndex;
using testing_support::TraceUpdate;

namespace {

// Drives the headless program through its command line and checks exit status, both output streams
// and the trace. Each test gets its own directory, made in SetUp and removed in TearDown, which
// holds the scripts and traces it passes by path. The tests go from refused arguments through the
// form and content of the trace to repeatability and a long run whose every point is checked.
class SimulateCommand : public ::testing::Test {
protected:
    std::string dir;

    void SetUp() override {
        // mkdtemp replaces the six X's in place, so the pattern has to be a writable array and not
        // a pointer to a literal.
        char pattern[] = "/tmp/vovazudor-simulate-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
    }
    void TearDown() override { std::system(("rm -rf '" + dir + "'").c_str()); }

    std::string Write(const std::string& name, const std::string& text) {
        const std::string path = dir + "/" + name;
        std::ofstream(path) << text;
        return path;
    }
    RunResult Run(const std::string& arguments) { return RunProgram(arguments, dir + "/run"); }
};

struct BadInput {
    const char* label;
    const char* script;     // nullptr: no script file is written
    const char* arguments;  // $S stands for the script path
    const char* mentions;   // the error line must name this
};

// Mentions of the form ":3:" are line numbers in the script, with comment and blank lines counted:
// in "# header\n\n7 3 1 left\n" the faulty line is the third.
const BadInput kBadInputs[] = {
    {"missing script file", nullptr, "--simulate 5 --input $S", "cannot open"},
    {"unknown control", "1 5 1 left jump\n", "--simulate 5 --input $S", "'jump'"},
    {"joystick word for the keyboard", "1 5 1 b1\n", "--simulate 5 --input $S", "'b1'"},
    {"from after to", "# header\n\n7 3 1 left\n", "--simulate 5 --input $S", ":3:"},
    {"player other than 1 or 2", "1 5 3 left\n", "--simulate 5 --input $S", "player '3'"},
    {"tick number not numeric", "one 5 1 left\n", "--simulate 5 --input $S", "'one'"},
    {"tick 0: ticks count from 1", "0 5 1 left\n", "--simulate 5 --input $S", ":1: '0' is not a tick number"},
    {"line without controls", "1 5 2\n", "--simulate 5 --input $S", ":1:"},
    {"button out of range", "1 5 2 b9\n", "--simulate 5 --input $S", "'b9'"},
    {"non-numeric N", nullptr, "--simulate many", "'many'"},
    {"negative N", nullptr, "--simulate -3", "'-3'"},
    {"missing N", nullptr, "--simulate", "number of ticks"},
    {"bad gravity switch", nullptr, "--simulate 5 --gravity 2", "--gravity"},
    {"unknown option", nullptr, "--simulate 5 --speed 3", "--speed"},
};

TEST_F(SimulateCommand, BadInputGivesOneLineAndStatus2BeforeSimulating) {
    for (const BadInput& c : kBadInputs) {
        SCOPED_TRACE(c.label);
        const std::string script = dir + "/script.txt";
        // The rows share one script path. Without this a row with no script would find the one
        // left by an earlier row, and its result would depend on the order of the table.
        std::remove(script.c_str());
        if (c.script) Write("script.txt", c.script);
        std::string arguments = c.arguments;
        const auto at = arguments.find("$S");
        // Rows without $S pass through unchanged; in the others the two characters give way to the
        // quoted path.
        if (at != std::string::npos) arguments.replace(at, 2, "'" + script + "'");
        const std::string trace = dir + "/trace.jsonl";
        // A trace left from before would make the check at the end of the loop fail for the wrong
        // reason.
        std::remove(trace.c_str());
        // The trace option goes last, so the "missing N" row becomes "--simulate --trace '...'":
        // the word after --simulate is then another option, and the error must still ask for the
        // number of ticks.
        RunResult r = Run(arguments + " --trace '" + trace + "'");
        EXPECT_EQ(r.status, 2);
        EXPECT_NE(r.err.find(c.mentions), std::string::npos) << r.err;
        EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
        EXPECT_TRUE(r.out.empty());
        // The stream opens only if the file exists, so this also rules out an empty trace created
        // before the arguments were checked.
        EXPECT_FALSE(std::ifstream(trace).good()) << "nothing may be simulated on bad input";
    }
}

TEST_F(SimulateCommand, HelpShowsTheUsage) {
    RunResult r = Run("--help");
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("--simulate N"), std::string::npos);
    EXPECT_NE(r.out.find("--trace"), std::string::npos);
}

TEST_F(SimulateCommand, TraceHasOneLinePerUpdateWithBothFigures) {
    const std::string trace = dir + "/t.jsonl";
    ASSERT_EQ(Run("--simulate 4 --fast-forward 0 --trace '" + trace + "'").status, 0);
    auto plain = ReadTrace(trace);
    ASSERT_EQ(plain.size(), 4u);
    for (size_t i = 0; i < plain.size(); ++i) EXPECT_EQ(plain[i].update, long(i + 1));

    // This run reuses the trace path, so the count of 8 also shows that the file is replaced:
    // appending to the first run would give 4 + 8 = 12 lines.
    ASSERT_EQ(Run("--simulate 4 --fast-forward 1 --trace '" + trace + "'").status, 0);
    auto fast = ReadTrace(trace);
    ASSERT_EQ(fast.size(), 8u) << "fast-forward runs two updates per tick";
    EXPECT_EQ(fast.back().update, 8);
}

TEST_F(SimulateCommand, TraceStartsFromTheTwoFacingFigures) {
    const std::string trace = dir + "/t.jsonl";
    // A single update without gravity leaves the figures close to where they were placed, so the
    // loose bounds below describe the starting pose.
    ASSERT_EQ(Run("--simulate 1 --gravity 0 --fast-forward 0 --trace '" + trace + "'").status, 0);
    auto u = ReadTrace(trace);
    ASSERT_EQ(u.size(), 1u);
    // Figure 0 is turned around (its left hand at +x), figure 1 stands 25 along +y.
    EXPECT_GT(u[0].figures[0][TracedIndex(12)].x, 4.0f);
    EXPECT_LT(u[0].figures[1][TracedIndex(12)].x, -4.0f);
    EXPECT_NEAR(u[0].figures[1][TracedIndex(0)].y, 25.0f, 1.0f);
    // z grows downwards, with the floor near 16, so the smaller z means that figure 1 starts more
    // than 8 units higher than figure 0.
    EXPECT_LT(u[0].figures[1][TracedIndex(0)].z, u[0].figures[0][TracedIndex(0)].z - 8.0f);
}

TEST_F(SimulateCommand, NumbersArePrintedWithNineSignificantDigits) {
    RunResult r = Run("--simulate 2 --fast-forward 0 --trace -");
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.out.find(' '), std::string::npos) << "no spaces in a trace line";
    // Every coordinate is a float printed as %.9g, so it reads back to the same text.
    const std::string body = r.out.substr(r.out.find("[["));
    int numbers = 0;
    for (size_t i = 0; i < body.size();) {
        // Anything that is neither a minus sign nor a digit cannot start a number and is stepped
        // over one character at a time.
        if (body[i] != '-' && !std::isdigit(static_cast<unsigned char>(body[i]))) { ++i; continue; }
        size_t end = body.find_first_of(",]", i);
        const std::string token = body.substr(i, end - i);
        if (token.find("update") == std::string::npos && token.size() < 20) {
            char again[32];
            // Nine significant digits identify a float exactly. The float nearest 0.1 prints as
            // 0.100000001; had the trace held a shorter "0.1", it would come back as 0.100000001
            // and the comparison would fail.
            std::snprintf(again, sizeof again, "%.9g", std::strtof(token.c_str(), nullptr));
            EXPECT_EQ(token, again);
            ++numbers;
        }
        i = end;
    }
    // The product is 240, and the bound lets two go missing, so 238 numbers are enough. It mainly
    // guards against a scan that matched nothing and so compared nothing.
    EXPECT_GE(numbers, 2 * 2 * 20 * 3 - 2) << "two updates of 40 points with three coordinates";
}

TEST_F(SimulateCommand, RunsAreRepeatable) {
    // The two players' ranges overlap from tick 30 to tick 60, so steering both figures at once is
    // covered too.
    const std::string script = Write("s.txt", "1 60 1 left\n30 80 2 right b3\n");
    RunResult a = Run("--simulate 80 --input '" + script + "' --trace -");
    RunResult b = Run("--simulate 80 --input '" + script + "' --trace -");
    ASSERT_EQ(a.status, 0);
    EXPECT_EQ(a.out, b.out);
}

TEST_F(SimulateCommand, LongUnsteeredRunStaysFiniteInsideTheRoomAndInOnePiece) {
    const std::string trace = dir + "/long.jsonl";
    ASSERT_EQ(Run("--simulate 5000 --fast-forward 0 --trace '" + trace + "'").status, 0);
    auto updates = ReadTrace(trace);
    ASSERT_EQ(updates.size(), 5000u);
    for (const TraceUpdate& u : updates) {
        for (const auto& figure : u.figures) {
            for (const CVector& p : figure) {
                // Checked before the bounds, so that a NaN or an infinity is reported as such. The
                // assertions are fatal, which ends the test at the first bad point instead of
                // repeating the failure for thousands of updates.
                ASSERT_TRUE(std::isfinite(p.x) && std::isfinite(p.y) && std::isfinite(p.z))
                    << "update " << u.update;
                ASSERT_LT(std::fabs(p.x), 50.0f) << "update " << u.update;
                ASSERT_LT(std::fabs(p.y), 50.0f) << "update " << u.update;
                // The floor lies at z = 16 and z grows downwards, so this allows a point to sink
                // half a unit into it.
                ASSERT_LT(p.z, 16.5f) << "update " << u.update;
                ASSERT_GE(p.z, -100.0f) << "update " << u.update;
            }
        }
    }
    // A freshly built body supplies the rest length of each link as the measure for the traced
    // distances.
    CBody home;
    for (const auto& figure : updates.back().figures) {
        for (int k = 0; k < kLinkCount; ++k) {
            // kLinks names its ends by body point number, while a traced figure is indexed by
            // position in the trace, so both ends go through TracedIndex.
            const CVector a = figure[TracedIndex(kLinks[k].first)];
            const CVector b = figure[TracedIndex(kLinks[k].second)];
            // A link may stretch to just under twice its rest length: one that rests at 5 fails
            // from 10 on.
            EXPECT_LT((a - b).Length(), 2.0f * home.restLength[k]) << "link " << k;
        }
    }
}

}  // namespace
