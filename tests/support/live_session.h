#pragma once
// A playing window program on its own X server, for tests that send real
// input: keys held long enough for a frame to see them, the settings file,
// window pixels and state dumps, and waits on what the program reports.

#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "app/settings_file.h"
#include "support/window_capture.h"
#include "support/window_program.h"
#include "support/xvfb_server.h"

namespace testing_support {

/// Polls cond until it holds or about eight seconds have passed.
template <class Cond>
bool WaitUntil(Cond cond) {
    for (int i = 0; i < 80; ++i) {
        if (cond()) return true;
        Pause(100);
    }
    return cond();
}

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
        ASSERT_TRUE(program->Start({}));
        window = program->WindowId();
        ASSERT_FALSE(window.empty()) << "no window named Vovazudor";
        Xdo("windowfocus --sync " + window);
        ASSERT_TRUE(program->WaitForFrames(frames));
    }

    bool Xdo(const std::string& arguments) { return program->Xdotool(arguments); }
    /// Holds the keys long enough for a frame to see them down.
    void Key(const std::string& keys) {
        Xdo("keydown " + keys + " sleep 0.25 keyup " + keys);
        Pause(300);
    }
    void MoveTo(int x, int y) {
        Xdo("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y));
        Xdo("mousemove_relative 1 0");
        Xdo("mousemove_relative -- -1 0");
        Pause(60);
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
    /// The world is frozen (a menu or dialog has the keyboard): no frame from the tick and no
    /// point moved between two dumps a few updates apart.
    bool WorldFrozen() {
        const StateDump a = Dump();
        Pause(300);
        const StateDump b = Dump();
        if (a.frameCount != b.frameCount) return false;
        for (int f = 0; f < 2; ++f) {
            for (int k = 0; k < 35; ++k) {
                const CVector& p = a.points[f][k].position;
                const CVector& q = b.points[f][k].position;
                if (p.x != q.x || p.y != q.y || p.z != q.z) return false;
            }
        }
        return true;
    }
};

}  // namespace testing_support
