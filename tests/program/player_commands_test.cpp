// The commands players of physics toys expect, through the real window on a
// private X server with real X events: pause, fullscreen, the screenshot key,
// the controls overlay, the wheel zoom, and the signs that say what is going on.

#include <gtest/gtest.h>

#include <sys/stat.h>

#include <cmath>
#include <fstream>
#include <ostream>
#include <string>

#include "support/live_session.h"
#include "support/shared_checks.h"
#include "support/trace_reader.h"

namespace {

using testing_support::Image;
using testing_support::LiveSession;
using testing_support::Rgb;
using testing_support::StateDump;
using testing_support::WindowPixels;

/// The amber of the signs, as it shows over any part of the scene.
bool IsSignAmber(unsigned c) {
    const Rgb p = Rgb::Of(c);
    // Ranges instead of one colour leave room for blending with the scene. Orange (255, 165, 0)
    // passes; yellow (255, 255, 0) fails on green, and so does pure red (255, 0, 0).
    return p.r > 180 && p.g > 100 && p.g < 175 && p.b < 70;
}

/// Amber pixels in the band below the menu bar where the view's signs go.
int SignPixels(const WindowPixels& pixels, const StateDump& d) {
    // In a window 800 wide whose view starts at y 30, this counts from x 200 to 600 and from y 50
    // to 140. The tests want more than 500 such pixels for a sign that shows and none for one that
    // is gone.
    return pixels.Count(pixels.width / 2 - 200, d.viewTop + 20, pixels.width / 2 + 200, d.viewTop + 110, IsSignAmber);
}

class PlayerCommands : public LiveSession {
protected:
    /// Runs `keys` (xdotool key syntax), chord by chord, each waited for.
    void Keys(const std::vector<std::string>& keys) {
        for (const std::string& k : keys) Key(k);
    }
    /// Waits until the world has run n more ticks than now.
    void WaitTicks(long n) {
        // Counts from a fresh dump: at tick 120 with n = 5 it waits for tick 125. The ASSERT below
        // leaves only this helper, so the calling test records the failure and goes on.
        const long start = Dump().ticks;
        ASSERT_TRUE(program->WaitUntil([&](const StateDump& d) { return d.ticks >= start + n; }))
            << "the world did not go on";
    }
    // Returns the dump that met the condition, for closer checks by the caller. ASSERT needs a
    // void function, so a timeout is recorded with EXPECT and the test goes on; the caller can't
    // take the condition as met.
    StateDump WaitFor(const std::function<bool(const StateDump&)>& done, const char* what) {
        StateDump d;
        EXPECT_TRUE(program->WaitUntil(done, d)) << what;
        return d;
    }
};

// --- Pause ---

struct PauseCase {
    const char* name;
    std::vector<std::string> keys;  ///< pauses, and again resumes
};
void PrintTo(const PauseCase& c, std::ostream* os) { *os << c.name; }

// The last case takes two chords, alt+f to open the menu and then p for its item, so the order of
// the keys matters.
const PauseCase kPauseCases[] = {
    {"PKey", {"p"}},
    {"PauseKey", {"Pause"}},
    {"FileMenuItem", {"alt+f", "p"}},
};

// PlayerCommands is already a GoogleTest fixture, used by plain TEST_F tests too.
// WithParamInterface adds just the parameter, where TestWithParam would bring in a second
// testing::Test base.
class PauseCommand : public PlayerCommands, public ::testing::WithParamInterface<PauseCase> {};

TEST_P(PauseCommand, FreezesTheWorldWithASignUntilTheSameCommandResumesIt) {
    Launch();
    // The world must be seen running first, or the freeze checked below could not be put down to
    // the command.
    WaitTicks(5);
    Keys(GetParam().keys);
    // One dump must have both the flag and the sign, so neither can stand in for the other.
    const StateDump paused = WaitFor([](const StateDump& d) { return d.paused && d.Shows("paused"); },
                                     "no paused sign");
    EXPECT_TRUE(WorldFrozen()) << "the world went on while paused";
    EXPECT_GT(SignPixels(Grab(), paused), 500) << "the paused sign is not on the screen";

    Keys(GetParam().keys);
    WaitFor([](const StateDump& d) { return !d.paused && !d.Shows("paused"); }, "the pause did not end");
    WaitTicks(5);
    // The earlier dump serves again because SignPixels takes only viewTop from it. Zero also means
    // that nothing in the scene itself may count as amber in that band.
    EXPECT_EQ(SignPixels(Grab(), paused), 0) << "the sign stayed";
}

INSTANTIATE_TEST_SUITE_P(Commands, PauseCommand, ::testing::ValuesIn(kPauseCases),
                         [](const ::testing::TestParamInfo<PauseCase>& i) { return std::string(i.param.name); });

// This freeze has a sign of its own, "unfocused", and must end without any command: no key is sent
// before the last WaitTicks needs the world to move again.
TEST_F(PlayerCommands, LosingTheFocusFreezesTheWorldWithASign) {
    Launch();
    // With no window manager the root window takes the focus, as when the player clicks elsewhere.
    ASSERT_TRUE(Xdo("search --maxdepth 0 --name '' windowfocus %1"));
    const StateDump away = WaitFor([](const StateDump& d) { return d.Shows("unfocused"); }, "no sign without focus");
    EXPECT_TRUE(WorldFrozen());
    EXPECT_GT(SignPixels(Grab(), away), 500);
    Xdo("windowfocus --sync " + window);
    WaitFor([](const StateDump& d) { return !d.Shows("unfocused"); }, "the sign stayed with the focus back");
    WaitTicks(5);
}

// --- Fullscreen ---

struct FullscreenCase {
    const char* name;
    const char* keys;
};
void PrintTo(const FullscreenCase& c, std::ostream* os) { *os << c.name; }

const FullscreenCase kFullscreenCases[] = {
    {"F11", "F11"},
    {"AltEnter", "alt+Return"},
};

class FullscreenCommand : public PlayerCommands, public ::testing::WithParamInterface<FullscreenCase> {
protected:
    /// Drags figure 1's head 60 pixels right and 20 up; it must settle under the pointer.
    void DragHeadLandsUnderPointer() {
        // The head's place is read from a dump and pressed a moment later, so the figures must be
        // at rest for the press to hit it.
        ASSERT_TRUE(program->WaitForFiguresAtRest()) << program->restReport;
        const StateDump d0 = Dump();
        const int x = d0.WindowX(1, 2), y = d0.WindowY(1, 2);
        MoveTo(x, y);
        ASSERT_TRUE(Xdo("mousedown 1"));
        const StateDump pressed =
            WaitFor([](const StateDump& d) { return d.dragActive && d.points[1][2].selected; }, "the press missed the head");
        // WaitFor has already failed the test by now. This adds what the press did select, as
        // figure:point pairs, and where the head and the pointer are, to tell a near miss from a
        // press that was never seen.
        if (!(pressed.dragActive && pressed.points[1][2].selected)) {
            std::string selected;
            for (int f = 0; f < 2; ++f) {
                for (int k = 0; k < 35; ++k) {
                    if (pressed.points[f][k].used && pressed.points[f][k].selected) selected += " " + std::to_string(f) + ":" + std::to_string(k);
                }
            }
            ADD_FAILURE() << "pressed at " << x << "," << y << " (pointer seen at " << pressed.pointerX << "," << pressed.pointerY
                          << "); drag " << pressed.dragActive << ", figure " << pressed.selectedFigure << ", selected" << selected
                          << "; the head is now at " << pressed.WindowX(1, 2) << "," << pressed.WindowY(1, 2) << ", its neck at "
                          << pressed.WindowX(1, 1) << "," << pressed.WindowY(1, 1) << "; view top " << pressed.viewTop
                          << ", first dump's view top " << d0.viewTop;
        }
        // Four steps of 15 right and 5 up end at x + 60, y - 20, so the program sees a moving
        // pointer and not one jump.
        for (int i = 1; i <= 4; ++i) MoveTo(x + 15 * i, y - 5 * i);
        const auto toPointer = [&](const StateDump& d) {
            return std::hypot(static_cast<float>(d.WindowX(1, 2) - (x + 60)), static_cast<float>(d.WindowY(1, 2) - (y - 20)));
        };
        // The pointer moved about 63.2 pixels, so the head must come within 31.6 of it. A head
        // that stayed where it was is still 63.2 away and fails, while the figure's pull on a held
        // head is allowed for.
        const StateDump held = WaitFor([&](const StateDump& d) { return toPointer(d) < 0.5f * std::hypot(60.0f, 20.0f); },
                                       "the head did not follow the pointer");
        // Repeats the condition so that a failure prints the distance, which the wait's message
        // lacks.
        EXPECT_LT(toPointer(held), 0.5f * std::hypot(60.0f, 20.0f));
        ASSERT_TRUE(Xdo("mouseup 1"));
        // The drag must be over before the caller sends its next key.
        WaitFor([](const StateDump& d) { return !d.dragActive; }, "the release was not seen");
    }
};

TEST_P(FullscreenCommand, FillsTheScreenAndBackWithMouseEditingAtEachSize) {
    Launch();
    const StateDump windowed = Dump();
    Key(GetParam().keys);
    // The view starts below the menu bar, so its top and height together make up the screen's 1024
    // rows, while its width alone is the full 1280.
    const StateDump full = WaitFor(
        [](const StateDump& d) { return d.fullscreen && d.viewWidth == 1280 && d.viewTop + d.viewHeight == 1024; },
        "the window did not fill the 1280 x 1024 screen");
    EXPECT_EQ(full.viewport[2], 1280);
    {
        // Both drags fail at the same lines of the helper; the trace says which of them it was,
        // and the braces end it before the next step.
        SCOPED_TRACE("filling the screen");
        DragHeadLandsUnderPointer();
    }

    Key(GetParam().keys);
    WaitFor([&](const StateDump& d) {
        return !d.fullscreen && d.viewWidth == windowed.viewWidth && d.viewHeight == windowed.viewHeight;
    }, "the window did not come back to its size");
    // A fresh world for the second drag: the first may have knocked figure 1 over, and a
    // figure lying on the floor need not get up. Figure 1 starts well above figure 0.
    Key("ctrl+r");
    // Up is towards smaller z, so this waits until figure 1 is on average more than 3 units above
    // figure 0, as it is at the start of a world. Without the wait, the drag could begin in the
    // old one.
    WaitFor([](const StateDump& d) { return d.MeanZ(1) < d.MeanZ(0) - 3; }, "the restart was not seen");
    {
        SCOPED_TRACE("back in the window");
        DragHeadLandsUnderPointer();
    }
}

INSTANTIATE_TEST_SUITE_P(Commands, FullscreenCommand, ::testing::ValuesIn(kFullscreenCases),
                         [](const ::testing::TestParamInfo<FullscreenCase>& i) { return std::string(i.param.name); });

TEST_F(PlayerCommands, FullscreenOptionStartsFillingTheScreen) {
    // The option has to be on the command line, so the test fills in the fixture's program and
    // window itself instead of calling Launch().
    program = std::make_unique<testing_support::WindowProgram>(xvfb.display());
    ASSERT_TRUE(program->Start({"--fullscreen"}));
    window = program->WindowId();
    ASSERT_FALSE(window.empty()) << program->Stderr();
    WaitFor([](const StateDump& d) { return d.fullscreen && d.viewWidth == 1280 && d.frameCount > 30; },
            "--fullscreen did not fill the screen");
}

// --- Screenshot ---

/// Where F12's picture should go: a pictures folder named in the environment, one named in
/// user-dirs.dirs, or none (beside the recordings, by the settings file).
enum class Pictures { FromEnvironment, FromUserDirs, Unnamed };
struct ScreenshotCase {
    const char* name;
    Pictures pictures;
};
void PrintTo(const ScreenshotCase& c, std::ostream* os) { *os << c.name; }

const ScreenshotCase kScreenshotCases[] = {
    {"PicturesFolderFromTheEnvironment", Pictures::FromEnvironment},
    {"PicturesFolderFromUserDirs", Pictures::FromUserDirs},
    {"NoPicturesFolderBesideTheRecordings", Pictures::Unnamed},
};

class ScreenshotKey : public PlayerCommands, public ::testing::WithParamInterface<ScreenshotCase> {};

TEST_P(ScreenshotKey, SavesTheFrameAsAPngOfTheWindowsSizeUnderAFreeName) {
    // The program object is made here because the folders lie under its directory and the
    // environment must be set before Show().
    program = std::make_unique<testing_support::WindowProgram>(xvfb.display());
    const std::string home = program->Dir() + "/home";
    const std::string pictures = home + "/Bilder";
    mkdir(home.c_str(), 0700);
    mkdir((home + "/.config").c_str(), 0700);
    mkdir(pictures.c_str(), 0700);
    program->SetEnvironment("HOME", home);
    program->SetEnvironment("XDG_CONFIG_HOME", home + "/.config");
    // Cleared first, so that a pictures folder set for whoever runs the tests can't decide where
    // the file goes.
    program->SetEnvironment("XDG_PICTURES_DIR", "");
    std::string expectedFolder = program->Dir();
    switch (GetParam().pictures) {
    case Pictures::FromEnvironment:
        program->SetEnvironment("XDG_PICTURES_DIR", pictures);
        expectedFolder = pictures;
        break;
    case Pictures::FromUserDirs:
        // $HOME is written as it stands, so the program has to expand it to arrive at the expected
        // folder.
        std::ofstream(home + "/.config/user-dirs.dirs") << "# written by a desktop\nXDG_PICTURES_DIR=\"$HOME/Bilder\"\n";
        expectedFolder = pictures;
        break;
    case Pictures::Unnamed: break;
    }
    Show();
    Key("F12");
    const StateDump first = WaitFor([](const StateDump& d) { return d.note.find(".png") != std::string::npos; },
                                    "no note says where the screenshot went");
    EXPECT_TRUE(first.Shows("note"));
    // The path is what follows the first ": " in the note; the 2 skips the colon and the space.
    const std::string path = first.note.substr(first.note.find(": ") + 2);
    EXPECT_EQ(path.rfind(expectedFolder + "/vovazudor-", 0), 0u) << path;
    Image shot;
    ASSERT_TRUE(shot.Load(path)) << path;
    EXPECT_EQ(shot.width, first.viewWidth);
    // The picture covers the whole window, so the rows above the view count too: with viewTop 30
    // and viewHeight 570 it is 600 high.
    EXPECT_EQ(shot.height, first.viewTop + first.viewHeight);

    // A second one in the same second gets a name of its own.
    Key("F12");
    // The first note may still be showing, so a .png in the note is not enough: the wait would end
    // at once on the old text.
    const StateDump second = WaitFor([&](const StateDump& d) { return d.note.find(".png") != std::string::npos &&
                                                                        d.note != first.note; },
                                     "the second screenshot took the first one's name");
    Image again;
    EXPECT_TRUE(again.Load(second.note.substr(second.note.find(": ") + 2)));
    EXPECT_TRUE(shot.Load(path)) << "the first one is still there";

    // The same size as --screenshot's picture of this window.
    program->Stop();
    const std::string reference = program->Dir() + "/reference.png";
    ASSERT_TRUE(program->Start({"--screenshot", reference, "--frames", "30"}, false));
    ASSERT_EQ(program->Wait(120), 0) << program->Stderr();
    Image expected;
    ASSERT_TRUE(expected.Load(reference));
    // Only the sizes are compared, as the two pictures come from different runs and moments.
    EXPECT_EQ(shot.width, expected.width);
    EXPECT_EQ(shot.height, expected.height);
}

INSTANTIATE_TEST_SUITE_P(Commands, ScreenshotKey, ::testing::ValuesIn(kScreenshotCases),
                         [](const ::testing::TestParamInfo<ScreenshotCase>& i) { return std::string(i.param.name); });

// --- Controls overlay ---

/// The overlay's dark panel in the middle of the view.
int PanelPixels(const WindowPixels& pixels) {
    // The square is 300 by 300, so the count can't pass 90000. Blue may reach higher than red and
    // green and must not be below red, which keeps dark brown and dark red out.
    return pixels.Count(pixels.width / 2 - 150, pixels.height / 2 - 150, pixels.width / 2 + 150,
                        pixels.height / 2 + 150, [](unsigned c) {
                            const Rgb p = Rgb::Of(c);
                            return p.r < 40 && p.g < 40 && p.b < 70 && p.b >= p.r;
                        });
}

TEST_F(PlayerCommands, F1ShowsEveryControlOverTheViewWhileTheWorldGoesOn) {
    Launch();
    // The scene may have dark pixels of its own, so the later counts are held against this one:
    // 30000 more, a third of the square, for a panel, and less than 5000 more once it is gone.
    const int before = PanelPixels(Grab());
    Key("F1");
    WaitFor([](const StateDump& d) { return d.overlay; }, "F1 showed no overlay");
    WaitTicks(5);  // it is no dialog: the world goes on behind it
    EXPECT_GT(PanelPixels(Grab()), before + 30000) << "no panel in the middle of the view";
    Key("F1");
    WaitFor([](const StateDump& d) { return !d.overlay; }, "F1 again did not take it away");
    Key("F1");
    Key("Escape");
    WaitFor([](const StateDump& d) { return !d.overlay; }, "Escape did not take it away");
    // Escape must take away just the overlay: the world has to be running after it.
    WaitTicks(3);
    EXPECT_LT(PanelPixels(Grab()), before + 5000);
}

// --- Wheel zoom ---

TEST_F(PlayerCommands, WheelZoomsTheViewWithinLimitsAndPickingFollows) {
    Launch();
    ASSERT_TRUE(program->WaitForFiguresAtRest());
    const StateDump d0 = Dump();
    MoveTo(d0.viewWidth / 2, d0.viewTop + d0.viewHeight - 40);
    // X reports the wheel as buttons: 4 is a notch up and 5 a notch down.
    ASSERT_TRUE(Xdo("click 4"));  // away from the player: nearer
    const StateDump nearer = WaitFor([](const StateDump& d) { return d.zoom < 0.95; }, "the wheel did not zoom");
    EXPECT_NEAR(nearer.zoom, 0.9, 1e-6);
    // The world may tick between the two dumps, so moved points are fine if the tick count rose
    // too; at the same tick they must not differ.
    EXPECT_TRUE(SamePositions(d0, nearer) || nearer.ticks > d0.ticks) << "zooming is no edit of the world";

    // One notch went to 0.9, so thirty more would carry the zoom well past 0.4 if nothing held it.
    // The forty notches back test the upper end in the same way.
    ASSERT_TRUE(Xdo("click --repeat 30 --delay 5 4"));
    WaitFor([](const StateDump& d) { return std::fabs(d.zoom - 0.4) < 1e-6; }, "zooming in did not stop at 0.4");
    ASSERT_TRUE(Xdo("click --repeat 40 --delay 5 5"));
    const StateDump far = WaitFor([](const StateDump& d) { return std::fabs(d.zoom - 2.0) < 1e-6; },
                                  "zooming out did not stop at 2");

    // The press lands on the head where the zoomed frame drew it.
    ASSERT_TRUE(program->WaitForFiguresAtRest());
    // A new dump is needed here, as the zoom has changed where each point falls in the window.
    const StateDump zoomed = Dump();
    MoveTo(zoomed.WindowX(1, 2), zoomed.WindowY(1, 2));
    ASSERT_TRUE(Xdo("mousedown 1"));
    const StateDump held = WaitFor([](const StateDump& d) { return d.dragActive; }, "the press was not seen");
    EXPECT_EQ(held.selectedFigure, 1);
    EXPECT_TRUE(held.points[1][2].selected) << "the zoomed picking missed the head";
    ASSERT_TRUE(Xdo("mouseup 1"));
    (void)far;
}

// --- Signs ---

TEST_F(PlayerCommands, WithoutAJoystickAHintSaysPlayerTwoNeedsOne) {
    Launch();
    WaitFor([](const StateDump& d) { return d.Shows("no-joystick"); }, "no hint for player 2");
}

TEST_F(PlayerCommands, ARecordingStartedFromTheMenuSaysWhereItGoes) {
    Launch();
    Keys({"alt+f", "r"});
    const StateDump d = WaitFor([](const StateDump& s) { return s.note.find(".rec") != std::string::npos; },
                                "no note says where the recording goes");
    EXPECT_NE(d.note.find(program->Dir() + "/vovazudor-"), std::string::npos) << d.note;
    struct stat info {};
    // The file must be there while the recording still runs, not just once it ends.
    EXPECT_EQ(stat(d.note.substr(d.note.find(": ") + 2).c_str(), &info), 0) << "the file it names";
}

TEST_F(PlayerCommands, AReplayShowsItsProgressAndGreysOutWhatItKeepsAsRecorded) {
    program = std::make_unique<testing_support::WindowProgram>(xvfb.display());
    const std::string recording = program->Dir() + "/long.rec";
    // The recording is made without a window and is 3000 ticks long, so that the replay is still
    // going while its sign and the menu are checked.
    const testing_support::RunResult recorded =
        testing_support::RunProgram("--simulate 3000 --record '" + recording + "'", program->Dir() + "/run");
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    ASSERT_TRUE(program->Start({"--replay", recording}));
    window = program->WindowId();
    ASSERT_FALSE(window.empty()) << program->Stderr();
    // A window without the focus freezes its world, and there is no window manager here to give it
    // the focus.
    Xdo("windowfocus --sync " + window);
    const StateDump playing = WaitFor([](const StateDump& d) { return d.Shows("replay") && d.frameCount > 5; },
                                      "no replay sign");
    EXPECT_FALSE(playing.Shows("no-joystick")) << "the recording steers player 2";
    EXPECT_GT(SignPixels(Grab(), playing), 500);
    Key("alt+f");
    const StateDump menu = WaitFor([](const StateDump& d) { return d.menuOpen; }, "the menu did not open");
    // Fast-forward, gravity and restart, and the export, as this session has finished no recording of its own.
    EXPECT_EQ(menu.disabledItems, 4) << "fast-forward, gravity, restart and export look disabled";
    // One Escape is for the open menu and one for the replay; the wait below checks that the
    // replay has ended.
    Key("Escape");
    Key("Escape");
    WaitFor([](const StateDump& d) { return !d.Shows("replay"); }, "the sign stayed after the replay");
}

}  // namespace
