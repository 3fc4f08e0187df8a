#pragma once
// A playing window program on its own X server, for tests that send real
// input: keys and pointer moves that wait until the program has seen them,
// the settings file, window pixels and state dumps.

#include <gtest/gtest.h>

#include <chrono>
#include <memory>
#include <string>

#include "app/settings/settings_file.h"
#include "support/window_capture.h"
#include "support/window_program.h"
#include "support/xvfb_server.h"

namespace testing_support {

class LiveSession : public ::testing::Test {
protected:
    XvfbServer xvfb;
    std::unique_ptr<WindowProgram> program;
    std::string window;

    void SetUp() override { ASSERT_TRUE(xvfb.start()) << "Xvfb did not start (is the package xvfb installed?)"; }
    void TearDown() override {
        program.reset();
        xvfb.stop();
    }

    /// Starts a fresh copy of the program and waits until it has drawn frames frames with the focus.
    void Launch(int frames = 60) {
        program = std::make_unique<WindowProgram>(xvfb.display());
        Show(frames);
    }
    /// Starts program, made (and its folder filled) by the test, and waits as Launch does.
    void Show(int frames = 60) {
        ASSERT_TRUE(program->Start({}));
        window = program->WindowId();
        ASSERT_FALSE(window.empty()) << "no window named Vovazudor; the program said: " << program->Stderr();
        Xdo("windowfocus --sync " + window);
        ASSERT_TRUE(program->WaitForFrames(frames));
    }

    bool Xdo(const std::string& arguments) { return program->Xdotool(arguments); }
    /// Presses and releases the keys, and waits until the program has taken every event of them.
    void Key(const std::string& keys) { ASSERT_TRUE(program->Key(keys)) << keys << " never reached the program"; }
    /// Runs an xdotool sequence that sends keyEvents key presses and releases, and waits until the
    /// program has taken them all.
    void KeysThenWait(const std::string& sequence, long keyEvents) {
        const long before = Dump().keyEvents;
        ASSERT_TRUE(Xdo(sequence));
        ASSERT_TRUE(program->WaitUntil([&](const StateDump& d) { return d.keyEvents >= before + keyEvents; }))
            << "the keys of \"" << sequence << "\" never all reached the program";
    }
    /// Moves the pointer to window pixel x, y and waits until a UI frame has seen it there.
    void MoveTo(int x, int y) {
        Xdo("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y));
        // A wiggle, so the program gets a motion event even when the pointer was already there.
        Xdo("mousemove_relative 1 0");
        Xdo("mousemove_relative -- -1 0");
        ASSERT_TRUE(program->WaitUntil([&](const StateDump& d) { return d.pointerX == x && d.pointerY == y; }))
            << "the program never saw the pointer at " << x << ", " << y;
    }
    StateDump Dump() {
        StateDump d;
        EXPECT_TRUE(program->Dump(d));
        return d;
    }
    WindowPixels Grab() {
        WindowPixels pixels;
        EXPECT_TRUE(GrabWindow(xvfb.display(), window, pixels));
        return pixels;
    }
    std::string SettingsPath() const { return program->Dir() + "/vovazudor.ini"; }
    int Setting(const char* key) const { return CSettingsFile(SettingsPath()).GetInt("Option", key, -1); }
    /// Waits until the setting holds value; the value it has then.
    int SettingBecomes(const char* key, int value) const {
        WaitUntil([&] { return Setting(key) == value; });
        return Setting(key);
    }
    /// The world is frozen (a menu or dialog has the keyboard): once the frames the UI asked for
    /// are drawn, no frame from the tick and no point moved while it is watched for a few updates'
    /// time. A running world answers at once.
    bool WorldFrozen() {
        StateDump a;
        EXPECT_TRUE(program->WaitUntil([](const StateDump& d) { return !d.framesOwed; }, a))
            << "the program kept owing frames";
        const auto watchEnd = std::chrono::steady_clock::now() + std::chrono::milliseconds(kFrozenWatchMs);
        do {
            const StateDump b = Dump();
            if (b.frameCount != a.frameCount || !SamePositions(a, b)) return false;
        } while (std::chrono::steady_clock::now() < watchEnd);
        return true;
    }

private:
    /// How long a frozen world is watched for a frame or a moved point: many updates' time.
    static constexpr int kFrozenWatchMs = 300;
};

}  // namespace testing_support
