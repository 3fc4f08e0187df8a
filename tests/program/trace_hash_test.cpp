// Recorded trace hashes: the headless runs of both players must come out
// byte-identical after any change that is not meant to alter the simulation.
// A failure here means a result changed; if that was the intent, record the
// new hashes in the same commit and say why.

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <fstream>
#include <ostream>
#include <string>
#include <unistd.h>

#include "support/trace_reader.h"

using testing_support::ReadFile;
using testing_support::RunProgram;
using testing_support::RunResult;

namespace {

/// FNV-1a, 64 bits: stable across compilers and standard libraries.
std::uint64_t Fnv1a(const std::string& bytes) {
    // This start value is also the result for empty input.
    std::uint64_t h = 14695981039346656037ull;
    // The bytes are taken as unsigned: with a signed char, a byte of 0x80 or above would be
    // sign-extended and flip the upper 56 bits as well, giving different hashes on different
    // platforms.
    for (unsigned char c : bytes) {
        // The 1a variant mixes the byte in before multiplying; swapping the two steps gives
        // another hash and invalidates all the recorded values.
        h ^= c;
        // The product wraps modulo 2^64, which is well defined for unsigned integers and part of
        // the algorithm.
        h *= 1099511628211ull;
    }
    return h;
}

struct Scene {
    // Also becomes the end of the test's name, so it must be unique and hold only letters, digits
    // and underscores.
    const char* name;
    const char* script;
    const char* options;
    std::uint64_t hash;
};

// Script lines read first tick, last tick, player, controls. The ranges here follow on without a
// gap up to tick 300, and the remaining 60 ticks of the run have no input.
constexpr const char* kWalk =
    "1 120 1 up\n121 200 1 left\n201 260 1 right down\n261 300 1 shift left\n";
constexpr const char* kActions =
    "1 60 1 up\n61 100 1 x\n101 140 1 c\n141 200 1 a z up\n201 230 1 s\n231 280 1 d\n"
    "281 300 1 shift up x\n";
constexpr const char* kJoystick =
    "1 100 2 down\n101 160 2 left up\n161 200 2 b2\n201 240 2 b4 b8\n241 280 2 b3 b1 right\n"
    "281 300 2 b5\n301 340 2 b6\n341 360 2 b7 down\n";
// Both walk away from the camera and meet: pelvises come within about 3.3.
constexpr const char* kMeet =
    "1 300 1 up\n1 300 2 up\n150 300 1 a z\n150 300 2 b1 b3\n200 260 1 x c\n220 280 2 b2 b4\n";

// Five scripts, each run with the default options, without gravity and with one update per tick.
// Which rows fail together narrows down a change: if only the rows with gravity differ, the cause
// lies in what gravity brings in.
const Scene kScenes[] = {
    {"idle", "", "", 0x1a2b74c2336eb3d2ull},
    {"idle_no_gravity", "", "--gravity 0", 0x794d025c1d0964bfull},
    {"idle_one_update_per_tick", "", "--fast-forward 0", 0x0ef74669c26b79a8ull},
    {"keyboard_walk", kWalk, "", 0xc7af639347089f7cull},
    {"keyboard_walk_no_gravity", kWalk, "--gravity 0", 0xec5d99b55fd0f72bull},
    {"keyboard_walk_one_update_per_tick", kWalk, "--fast-forward 0", 0xbd70aeca545a3652ull},
    {"keyboard_actions", kActions, "", 0x0f927b62a929a937ull},
    {"keyboard_actions_no_gravity", kActions, "--gravity 0", 0xd42a989c935e8fceull},
    {"keyboard_actions_one_update_per_tick", kActions, "--fast-forward 0", 0x7d32186a9637e9e1ull},
    {"joystick", kJoystick, "", 0x344b9156213a1307ull},
    {"joystick_no_gravity", kJoystick, "--gravity 0", 0xdf9bf1dedd228a70ull},
    {"joystick_one_update_per_tick", kJoystick, "--fast-forward 0", 0x0d6c5e895c304a84ull},
    {"meet_and_grab", kMeet, "", 0x03f77ad9281cc250ull},
    {"meet_and_grab_no_gravity", kMeet, "--gravity 0", 0x6775a9be8336b7d4ull},
    {"meet_and_grab_one_update_per_tick", kMeet, "--fast-forward 0", 0x9bb1e6fcab57a18dull},
};

void PrintTo(const Scene& scene, std::ostream* os) { *os << scene.name; }

class TraceHash : public ::testing::TestWithParam<Scene> {};

TEST_P(TraceHash, TraceIsByteIdenticalToTheRecordedOne) {
    const Scene& scene = GetParam();
    char pattern[] = "/tmp/vovazudor-hash-XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    const std::string dir = pattern;
    const std::string script = dir + "/script.txt", trace = dir + "/trace.jsonl";
    // The idle scenes write an empty file here and still pass it as --input, so they also cover a
    // script without lines.
    std::ofstream(script) << scene.script;

    // With 360 ticks the run reaches the end of the longest script, kJoystick.
    const RunResult r = RunProgram("--simulate 360 --input '" + script + "' --trace '" + trace +
                                       "' " + scene.options,
                                   dir + "/run");
    const std::string text = ReadFile(trace);
    // The trace is already in memory, and the directory is removed before the first check on the
    // run, since a fatal failure returns at once and would leave it behind.
    std::system(("rm -rf '" + dir + "'").c_str());

    // Checked before the hash, so that a failed run shows its error text and not just a mismatch.
    ASSERT_EQ(r.status, 0) << r.err;
    char actual[24];
    // Zero-padded to 16 digits like the table, so the value in a failure message can be compared
    // with its row directly. With "0x" and the terminator it takes 19 of the 24 characters.
    std::snprintf(actual, sizeof actual, "0x%016llx", static_cast<unsigned long long>(Fnv1a(text)));
    char expected[24];
    std::snprintf(expected, sizeof expected, "0x%016llx", static_cast<unsigned long long>(scene.hash));
    EXPECT_STREQ(actual, expected) << scene.name << ": " << text.size() << " bytes of trace";
}

INSTANTIATE_TEST_SUITE_P(Scenes, TraceHash, ::testing::ValuesIn(kScenes),
                         [](const ::testing::TestParamInfo<Scene>& info) { return info.param.name; });

}  // namespace
