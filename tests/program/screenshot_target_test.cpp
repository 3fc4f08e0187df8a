// Where --screenshot may write: a place the run could not write is refused in
// one line before any window opens, by the same mode-bit rule as the settings
// file (root too keeps off a file made read-only).

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <string>

#include "support/case_name.h"
#include "support/program_scratch.h"

namespace {

struct Target {
    const char* label;
    const char* path;  ///< inside the scratch folder
    const char* says;  ///< the reason the line gives
};

void PrintTo(const Target& c, std::ostream* os) { *os << c.label; }

const Target kTargets[] = {
    {"a read-only file", "kept.png", "the file is read-only"},
    {"a folder", "folder", "it is a folder"},
    {"a missing folder", "none/shot.png", "does not exist"},
    {"a read-only folder", "locked/shot.png", "cannot be written"},
};

class ScreenshotTarget : public testing_support::ProgramScratch, public ::testing::WithParamInterface<Target> {
protected:
    void SetUp() override {
        ProgramScratch::SetUp();
        Write("kept.png", "keep me");
        chmod((dir + "/kept.png").c_str(), 0444);
        mkdir((dir + "/folder").c_str(), 0755);
        mkdir((dir + "/locked").c_str(), 0555);
    }
    void TearDown() override {
        chmod((dir + "/locked").c_str(), 0755);
        ProgramScratch::TearDown();
    }
};

TEST_P(ScreenshotTarget, IsRefusedInOneLineBeforeAnyWindow) {
    const std::string path = dir + "/" + GetParam().path;
    // No display at all: a run that got past the check would fail differently.
    const testing_support::RunResult r = Shell("env -u DISPLAY $EXE --screenshot " + testing_support::Quote(path));
    EXPECT_EQ(r.status, 1) << r.err;
    EXPECT_NE(r.err.find("cannot write the screenshot " + path), std::string::npos) << r.err;
    EXPECT_NE(r.err.find(GetParam().says), std::string::npos) << r.err;
    EXPECT_EQ(r.err.find('\n'), r.err.size() - 1) << "one line: " << r.err;
    EXPECT_EQ(testing_support::ReadFile(dir + "/kept.png"), "keep me");
}

INSTANTIATE_TEST_SUITE_P(Places, ScreenshotTarget, ::testing::ValuesIn(kTargets), testing_support::LabelName());

}  // namespace
