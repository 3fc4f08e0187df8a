// Writes that run out of room, as a user with a full disk meets them: the
// screenshot, the state dump and a recording that cannot start each end in one
// line and status 1, and leave nothing behind in the full folder, so a retry
// of the same name finds it free; a recording that fills the disk while the
// window plays says so in the window, and the run ends with status 1. The
// state dump's temporary file is its own: a link planted under the old fixed
// name is never followed.

#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "support/case_name.h"
#include "support/full_folder.h"
#include "support/json_lite.h"
#include "support/program_scratch.h"
#include "support/window_program.h"
#include "support/xvfb_server.h"

namespace {

using testing_support::FullFoldersAvailable;
using testing_support::LeftInFolder;
using testing_support::Quote;
using testing_support::ReadFile;
using testing_support::RunWithFullFolder;
using testing_support::WindowProgram;
using testing_support::XvfbServer;

int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

struct FullCase {
    const char* name;
    const char* arguments;  // $F: the full folder, $D: a folder with room
    int sizeKb;             // the folder's size
    bool filled;            // filled to the last byte before the run
    const char* says;
};

void PrintTo(const FullCase& c, std::ostream* os) { *os << c.name; }

const FullCase kFullCases[] = {
    // A PNG of the window is some 30 KB.
    {"screenshot", "--screenshot $F/shot.png --frames 3", 16, false, "cannot write the screenshot $F/shot.png"},
    // A state dump is some 16 KB.
    {"state_dump", "--screenshot $D/shot.png --frames 3 --dump-state $F/state.json", 4, false,
     "cannot write the state: $F/state.json"},
    {"window_recording_start", "--screenshot $D/shot.png --frames 3 --record $F/session.rec", 4, true,
     "$F/session.rec: writing the recording failed"},
    {"headless_recording_start", "--simulate 5 --record $F/run.rec", 4, true, "$F/run.rec: writing the recording failed"},
};

class FullFolder : public ::testing::TestWithParam<FullCase> {
protected:
    XvfbServer xvfb;
    std::unique_ptr<WindowProgram> program;  // a private copy, with settings of its own
    std::string full, room;

    void SetUp() override {
        if (!FullFoldersAvailable()) GTEST_SKIP() << "this machine lets no test mount a tmpfs (unshare -rm)";
        ASSERT_TRUE(xvfb.start());
        program = std::make_unique<WindowProgram>(xvfb.display());
        full = program->Dir() + "/full";
        room = program->Dir() + "/room";
        ASSERT_EQ(mkdir(full.c_str(), 0755), 0);
        ASSERT_EQ(mkdir(room.c_str(), 0755), 0);
    }
    std::string Expand(std::string text) const {
        for (std::size_t at; (at = text.find("$F")) != std::string::npos;) text.replace(at, 2, full);
        for (std::size_t at; (at = text.find("$D")) != std::string::npos;) text.replace(at, 2, room);
        return text;
    }
};

TEST_P(FullFolder, AWriteWithoutRoomIsOneLineStatus1AndLeavesNothing) {
    const FullCase& c = GetParam();
    std::string err;
    const std::string command = "env DISPLAY=" + xvfb.display() + " " + Quote(program->Dir() + "/vovazudor") + " " +
                                Expand(c.arguments);
    EXPECT_EQ(RunWithFullFolder(full, c.sizeKb, c.filled, command, err), 1) << err;
    EXPECT_NE(err.find(Expand(c.says)), std::string::npos) << err;
    EXPECT_EQ(Lines(err), 1) << err;
    EXPECT_EQ(LeftInFolder(full), std::vector<std::string>{}) << "a cut or empty file, or a temporary, was left";
}

INSTANTIATE_TEST_SUITE_P(Writes, FullFolder, ::testing::ValuesIn(kFullCases), testing_support::NameName());

class WindowFiles : public ::testing::Test {
protected:
    XvfbServer xvfb;
    std::unique_ptr<WindowProgram> program;

    void SetUp() override {
        ASSERT_TRUE(xvfb.start());
        program = std::make_unique<WindowProgram>(xvfb.display());
    }
    /// A screenshot run of a few frames with more options; its exit status.
    int ShortRun(std::vector<std::string> more) {
        std::vector<std::string> args = {"--screenshot", program->Dir() + "/shot.png", "--frames", "3"};
        args.insert(args.end(), more.begin(), more.end());
        if (!program->Start(args, false)) return -1;
        return program->Wait(60);
    }
};

TEST_F(WindowFiles, TheStateDumpNeverFollowsALinkPlantedBesideIt) {
    const std::string dump = program->Dir() + "/state.json";
    const std::string victim = program->Dir() + "/victim.txt";
    std::ofstream(victim) << "not yours\n";
    ASSERT_EQ(symlink(victim.c_str(), (dump + ".tmp").c_str()), 0);
    EXPECT_EQ(ShortRun({"--dump-state", dump}), 0) << program->Stderr();
    EXPECT_EQ(ReadFile(victim), "not yours\n") << "the dump went through the planted link";
    testing_support::JsonValue state;
    EXPECT_TRUE(testing_support::JsonParser(ReadFile(dump)).Parse(state)) << "the dump is not whole JSON";
    struct stat info {};
    ASSERT_EQ(lstat(dump.c_str(), &info), 0);
    EXPECT_TRUE(S_ISREG(info.st_mode));
}

TEST(RecordingWindow, ARecordingThatFillsTheDiskMidSessionSaysSoInTheWindowAndEndsWithStatus1) {
    if (!FullFoldersAvailable()) GTEST_SKIP() << "this machine lets no test mount a tmpfs (unshare -rm)";
    XvfbServer xvfb;
    ASSERT_TRUE(xvfb.start());
    WindowProgram copy(xvfb.display());  // the private copy and its folder
    const std::string small = copy.Dir() + "/small";
    ASSERT_EQ(mkdir(small.c_str(), 0755), 0);
    // One page of room: the recording's start fits, a few seconds of held keys do not.
    std::vector<std::string> words = testing_support::SmallFolderExec(small, 4);
    const std::string unshare = "/usr/bin/unshare";
    words.erase(words.begin());
    words.insert(words.end(), {copy.Dir() + "/vovazudor", "--record", small + "/session.rec"});
    WindowProgram program(xvfb.display(), unshare, copy.Dir());
    ASSERT_TRUE(program.Start(words));
    const std::string window = program.WindowId();
    ASSERT_FALSE(window.empty()) << program.Stderr();
    // The window takes the focus when it is shown; once it draws it is surely mapped.
    ASSERT_TRUE(program.WaitForFrames(10)) << program.Stderr();
    ASSERT_TRUE(program.Xdotool("windowfocus --sync " + window));
    // Every held key is a word in every tick's line of the recording.
    ASSERT_TRUE(program.Xdotool("keydown left up x c a z"));
    testing_support::StateDump d;
    EXPECT_TRUE(program.WaitUntil([](const testing_support::StateDump& e) { return e.modal == "message"; }, d, 60))
        << "the window never said the recording failed; it said on stderr: " << program.Stderr();
    program.Xdotool("keyup left up x c a z");
    EXPECT_NE(program.Stderr().find("session.rec: writing the recording failed"), std::string::npos)
        << program.Stderr();
    EXPECT_EQ(program.Stop(), 1) << program.Stderr();
}

}  // namespace
