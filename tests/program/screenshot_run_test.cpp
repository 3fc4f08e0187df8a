// A --screenshot run always ends: it takes the keyboard focus from a window
// that has it, gives up with one line when it cannot play, and refuses a file
// it could not write before any window opens. Command-line and display
// mistakes are named as what they are.

#include <gtest/gtest.h>

#include <sys/wait.h>

#include <algorithm>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

#include "support/trace_reader.h"
#include "support/window_program.h"
#include "support/xvfb_server.h"

namespace {

using testing_support::Pause;
using testing_support::RunWithEnvironment;
using testing_support::WindowProgram;
using testing_support::XvfbServer;

int Lines(const std::string& text) { return static_cast<int>(std::count(text.begin(), text.end(), '\n')); }

struct MessageCase {
    const char* environment;
    const char* arguments;
    int status;
    const char* says;
    const char* neverSays;
};

const MessageCase kMessages[] = {
    {"env -u DISPLAY -u WAYLAND_DISPLAY", "--screenshot", 2, "--screenshot needs a value", "unknown"},
    {"env -u DISPLAY -u WAYLAND_DISPLAY", "--screenshot /tmp/x.png --frames", 2, "--frames needs a value", "unknown"},
    {"env -u DISPLAY -u WAYLAND_DISPLAY", "--dump-state", 2, "--dump-state needs a value", "unknown"},
    // The screenshot's file is checked before the window is tried (there is no display to try).
    {"env -u DISPLAY -u WAYLAND_DISPLAY", "--screenshot /no/such/dir/s.png", 1, "/no/such/dir", "DISPLAY"},
    {"env -u WAYLAND_DISPLAY DISPLAY=:999", "", 1, "display :999 cannot be opened", "x11 not available"},
};

TEST(ProgramMessages, SayWhatIsWrongInOneLine) {
    for (const MessageCase& c : kMessages) {
        SCOPED_TRACE(std::string(c.environment) + " " + c.arguments);
        std::string output;
        EXPECT_EQ(RunWithEnvironment(c.environment, c.arguments, output), c.status);
        EXPECT_NE(output.find(c.says), std::string::npos) << output;
        EXPECT_EQ(output.find(c.neverSays), std::string::npos) << output;
        EXPECT_EQ(Lines(output), 1) << output;
    }
}

/// Window ids of every window titled Vovazudor.
std::vector<std::string> ProgramWindows(const std::string& display) {
    const std::string command = "DISPLAY=" + display + " xdotool search --name '^Vovazudor$' 2>/dev/null";
    std::vector<std::string> ids;
    if (FILE* p = popen(command.c_str(), "r")) {
        char line[64];
        while (fgets(line, sizeof line, p)) {
            std::string id = line;
            while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
            if (!id.empty()) ids.push_back(id);
        }
        pclose(p);
    }
    return ids;
}

class ScreenshotRun : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(xvfb_.start()) << "cannot start Xvfb";
        // Another window that has the keyboard focus when the screenshot run starts.
        other_ = std::make_unique<WindowProgram>(xvfb_.display());
        ASSERT_TRUE(other_->Start({}));
        otherWindow_ = other_->WindowId();
        ASSERT_FALSE(otherWindow_.empty());
        // The window takes the focus itself when it appears; once it draws it is surely mapped, and
        // focusing it then cannot fail on a window the server has not shown yet.
        ASSERT_TRUE(other_->WaitForFrames(10));
        ASSERT_TRUE(other_->Xdotool("windowfocus --sync " + otherWindow_));
        shot_ = std::make_unique<WindowProgram>(xvfb_.display());
    }
    void TearDown() override {
        shot_.reset();
        other_.reset();
        xvfb_.stop();
    }
    std::string ShotPath() const { return shot_->Dir() + "/shot.png"; }

    XvfbServer xvfb_;
    std::unique_ptr<WindowProgram> other_, shot_;
    std::string otherWindow_;
};

TEST_F(ScreenshotRun, TakesTheFocusFromAnotherWindow) {
    ASSERT_TRUE(shot_->Start({"--screenshot", ShotPath(), "--frames", "30"}, false));
    EXPECT_EQ(shot_->Wait(60), 0) << shot_->Stderr();
    EXPECT_EQ(shot_->Stderr(), "");
}

TEST_F(ScreenshotRun, EndsWithOneLineWhenItNeverGetsTheFocusBack) {
    // The run gives up after 30 s without a frame; the test shortens that bound to 3 s.
    shot_->SetEnvironment("VOVAZUDOR_SCREENSHOT_STALL_MS", "3000");
    ASSERT_TRUE(shot_->Start({"--screenshot", ShotPath(), "--frames", "1000000"}, false));
    // As soon as the run's window is up, the other window takes the focus back and keeps it.
    for (int i = 0; i < 200 && ProgramWindows(xvfb_.display()).size() < 2; ++i) Pause(50);
    ASSERT_EQ(ProgramWindows(xvfb_.display()).size(), 2u);
    for (int i = 0; i < 10; ++i) {
        other_->Xdotool("windowfocus " + otherWindow_);
        Pause(100);
    }
    // It gives up 3 s after its last frame; without that bound it would wait for ever.
    EXPECT_EQ(shot_->Wait(90), 1) << shot_->Stderr();
    const std::string said = shot_->Stderr();
    EXPECT_NE(said.find("frame 1000000"), std::string::npos) << said;
    EXPECT_NE(said.find("then none for 3 s"), std::string::npos) << said;
    EXPECT_EQ(Lines(said), 1) << said;
    FILE* png = std::fopen(ShotPath().c_str(), "rb");
    EXPECT_EQ(png, nullptr) << "no picture is saved";
    if (png) std::fclose(png);
}

}  // namespace
