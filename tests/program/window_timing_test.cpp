// Modifiers and chords typed at a player's speed: the real program under Xvfb
// gets each sequence from one xdotool run, so the events arrive milliseconds
// apart and often land between the same two frames. What happened is read
// back through --dump-state and the settings file.

#include <gtest/gtest.h>

#include <string>

#include "support/live_session.h"

namespace {

using testing_support::LiveSession;
using testing_support::Pause;
using testing_support::StateDump;

class WindowTiming : public LiveSession {
protected:
    static int Locked(const StateDump& d, int f) {
        int n = 0;
        for (const auto& p : d.points[f]) n += p.locked ? 1 : 0;
        return n;
    }
    static int Selected(const StateDump& d, int f) {
        int n = 0;
        for (const auto& p : d.points[f]) n += p.selected ? 1 : 0;
        return n;
    }
    /// A Ctrl+click on empty space: a Ctrl+rectangle of no size, which unlocks every point. Slow, so it
    /// cannot miss.
    void UnlockAll(int x, int y) {
        MoveTo(x, y);
        Xdo("keydown ctrl sleep 0.2 mousedown 1 sleep 0.1 mouseup 1 sleep 0.2 keyup ctrl");
        ASSERT_TRUE(testing_support::WaitUntil([&] { return Locked(Dump(), 0) == 0; }));
    }
    /// Launched, with both figures landed and still and the camera caught up, so a point stays
    /// under the pixel it was seen at until the click reaches it.
    void LaunchAtRest() {
        Launch();
        ASSERT_TRUE(program->WaitForFiguresAtRest()) << "the figures did not come to rest";
    }
};

TEST_F(WindowTiming, CtrlRectangleLocksWhenCtrlIsLetGoRightAfterTheButton) {
    LaunchAtRest();
    for (int attempt = 0; attempt < 3; ++attempt) {
        SCOPED_TRACE(attempt);
        const StateDump d0 = Dump();
        ASSERT_EQ(d0.selectedFigure, 0);
        // From empty wall at the top left down past figure 0's head; Ctrl goes up as soon as the button does.
        const int top = d0.viewTop + 3, bottom = (d0.WindowY(0, 2) + d0.WindowY(0, 0)) / 2;
        const int right = d0.viewWidth - 2;
        MoveTo(2, top);
        std::string drag = "keydown ctrl mousedown 1";
        for (int i = 1; i <= 8; ++i) {
            drag += " mousemove --window " + window + " " + std::to_string(2 + (right - 2) * i / 8) + " " +
                    std::to_string(top + (bottom - top) * i / 8) + " sleep 0.03";
        }
        ASSERT_TRUE(Xdo(drag + " mouseup 1 keyup ctrl"));
        StateDump d1;
        ASSERT_TRUE(testing_support::WaitUntil([&] {
            d1 = Dump();
            return Locked(d1, 0) > 0 || Selected(d1, 0) > 0;
        })) << "the rectangle did nothing";
        EXPECT_GT(Locked(d1, 0), 0) << "a Ctrl+rectangle locks the points inside";
        EXPECT_EQ(Selected(d1, 0), 0) << "it became a plain selection";
        UnlockAll(2, top);
    }
}

TEST_F(WindowTiming, CtrlClickLocksWhenTheWholeClickTakesNoTime) {
    LaunchAtRest();
    const StateDump d0 = Dump();
    MoveTo(d0.WindowX(0, 0), d0.WindowY(0, 0));  // figure 0's pelvis
    ASSERT_TRUE(Xdo("keydown ctrl mousedown 1 mouseup 1 keyup ctrl"));
    StateDump d1;
    ASSERT_TRUE(testing_support::WaitUntil([&] {
        d1 = Dump();
        return d1.points[0][0].locked || d1.points[0][0].selected;
    })) << "the click did nothing";
    EXPECT_TRUE(d1.points[0][0].locked);
    EXPECT_FALSE(d1.points[0][0].selected);
}

TEST_F(WindowTiming, MenuChordTypedWithNoDelayActsOnce) {
    Launch();
    // Alt+F then G as fast as xdotool types: the popup opens and its item is chosen once.
    for (int expected : {0, 1, 0}) {
        SCOPED_TRACE(expected);
        ASSERT_TRUE(Xdo("key --delay 0 alt+f g"));
        EXPECT_EQ(SettingBecomes("UseGravity", expected), expected);
        // The popup closed with the choice, so the world runs on.
        EXPECT_TRUE(testing_support::WaitUntil([&] { return !WorldFrozen(); }));
        EXPECT_EQ(Setting("UseGravity"), expected) << "acted twice";
    }
}

TEST_F(WindowTiming, AcceleratorTypedWithNoDelayOpensTheFileDialog) {
    Launch();
    ASSERT_TRUE(Xdo("key --delay 0 ctrl+o"));
    EXPECT_TRUE(testing_support::WaitUntil([&] { return WorldFrozen(); })) << "no dialog took the keyboard";
    Key("Escape");
    EXPECT_TRUE(testing_support::WaitUntil([&] { return !WorldFrozen(); })) << "the dialog did not close";
}

}  // namespace
