// The shell of the real program on a private X server: the menu's check
// marks and the settings file after each click, gravity as the world feels
// it, the two dialogs with their texts, and the frozen world behind them.

#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <memory>
#include <string>
#include <vector>

#include "app/about_dialog.h"
#include "app/controls_dialog.h"
#include "support/live_session.h"
#include "support/shell_pixels.h"

using testing_support::FaceBox;
using testing_support::FindFace;
using testing_support::IsDark;
using testing_support::IsMenuFace;
using testing_support::LiveSession;
using testing_support::Pause;
using testing_support::SamePositions;
using testing_support::StateDump;
using testing_support::WaitUntil;
using testing_support::WindowPixels;

namespace {

// Window pixels of the menu, from the shell's layout with its 16-pixel font:
// the two titles, and the centres of the popup rows (23 high plus 4 of
// spacing; a separator adds a few pixels).
constexpr int kFileTitleX = 20, kHelpTitleX = 100, kTitleY = 10;
constexpr int kFirstRowY = 44, kSecondRowY = 71, kAfterSeparatorY = 74;
constexpr int kFileItemX = 60, kHelpItemX = 120;
// The check mark sits in the gutter left of the item text.
constexpr int kGutterLeft = 6, kGutterRight = 30;

/// Mean height of a figure's used points (z grows downward). Reshaping
/// passes move single points but keep this mean.
double MeanZ(const StateDump& d, int f) { return d.MeanZ(f); }

struct Pixel {
    int x, y;
};

/// No used point of either figure is within picking reach of the pixel.
bool IsEmptySpace(const StateDump& d, Pixel at) {
    for (int f = 0; f < 2; ++f) {
        for (int k = 0; k < 35; ++k) {
            if (d.points[f][k].used && std::hypot(d.WindowX(f, k) - at.x, d.WindowY(f, k) - at.y) < 30) {
                return false;
            }
        }
    }
    return true;
}

/// Face pixels that a dialog row or column has at least at full size.
constexpr int kDialogFaceRun = 100;

class ShellProgram : public LiveSession {
protected:
    /// A fresh copy of the program (with no settings file), its first frames drawn.
    void Launch() { LiveSession::Launch(20); }

    /// Sends input and waits until frames drawn after it have seen it. Every input draws frames:
    /// the tick draws them, and while a menu or dialog is open each event draws a few.
    void Send(const std::string& arguments) {
        StateDump before;
        ASSERT_TRUE(program->Dump(before));
        Xdo(arguments);
        ASSERT_TRUE(program->WaitForFrames(before.frameCount + 3)) << "no frame after " << arguments;
    }
    void Click(int x, int y) {
        MoveTo(x, y);
        Send("mousedown 1");
        Send("mouseup 1");
    }
    /// The state once the program owes no more frames: the frames that input asks for behind a
    /// dialog or menu are drawn.
    StateDump Settled() {
        StateDump d;
        if (!program->WaitUntil([](const StateDump& s) { return !s.framesOwed; }, d, 10)) {
            ADD_FAILURE() << "frames kept coming";
        }
        return d;
    }
    /// The state once the view has handled the release that ended a drag or a click in the view.
    StateDump Released() {
        StateDump d;
        EXPECT_TRUE(program->WaitUntil([](const StateDump& s) { return !s.dragActive; }, d));
        return d;
    }
    /// Dark pixels of a check mark in the gutter of the open popup's row at y.
    int CheckMarkPixels(int rowY) { return Grab().Count(kGutterLeft, rowY - 9, kGutterRight, rowY + 9, IsDark); }
    /// The file popup is showing: its gutter is mostly popup face.
    bool FileMenuShowing() {
        return Grab().Count(kGutterLeft, kFirstRowY - 9, kGutterRight, kSecondRowY + 9, IsMenuFace) > 300;
    }
};

TEST_F(ShellProgram, WindowTitleIsTheApplicationTitle) {
    Launch();
    const std::string command =
        "DISPLAY=" + xvfb.display() + " timeout 20 xdotool getwindowname " + window + " 2>/dev/null";
    std::string name;
    if (FILE* p = popen(command.c_str(), "r")) {
        char line[256];
        if (fgets(line, sizeof line, p)) name = line;
        pclose(p);
    }
    EXPECT_EQ(name, "Vovazudor\n");
}

TEST_F(ShellProgram, WithoutAJapaneseFontItRunsAndNamesThePackageOnce) {
    // A font configuration that knows no fonts at all.
    const std::string config = "/tmp/vovazudor-no-fonts-" + std::to_string(getpid()) + ".conf";
    {
        std::ofstream(config) << "<?xml version=\"1.0\"?>\n<fontconfig></fontconfig>\n";
    }
    setenv("FONTCONFIG_FILE", config.c_str(), 1);
    Launch();
    unsetenv("FONTCONFIG_FILE");
    std::remove(config.c_str());
    Key("alt+f");
    Key("g");
    EXPECT_EQ(SettingBecomes("UseGravity", 0), 0) << "the menu works with the fallback font";
    const std::string said = program->Stderr();
    const size_t first = said.find("fonts-ipafont-gothic");
    ASSERT_NE(first, std::string::npos) << said;
    EXPECT_EQ(said.find("fonts-ipafont-gothic", first + 1), std::string::npos) << "said more than once: " << said;
}

struct ToggleCase {
    const char* label;
    int rowY;
    const char* key;
    bool StateDump::*inWorld;  ///< the option as the world holds it
};

const ToggleCase kToggles[] = {
    {"fast-forward", kFirstRowY, "RenderFast", &StateDump::fastForward},
    {"gravity", kSecondRowY, "UseGravity", &StateDump::useGravity},
};

TEST_F(ShellProgram, MenuClicksToggleCheckMarksAndWriteTheSettingAtOnce) {
    Launch();
    for (const ToggleCase& c : kToggles) {
        for (int expected : {0, 1}) {
            Click(kFileTitleX, kTitleY);
            ASSERT_TRUE(WaitUntil([&] { return FileMenuShowing(); })) << c.label << ": the file menu did not open";
            const int mark = CheckMarkPixels(c.rowY);
            if (expected == 0) {
                EXPECT_GT(mark, 5) << c.label << ": the option starts on, with its check mark";
            } else {
                EXPECT_EQ(mark, 0) << c.label << ": no check mark while off";
            }
            Click(kFileItemX, c.rowY);
            EXPECT_EQ(SettingBecomes(c.key, expected), expected) << c.label;
            EXPECT_TRUE(program->WaitUntil([&](const StateDump& d) { return d.*c.inWorld == (expected != 0); }))
                << c.label << ": the world did not take the option";
        }
        Click(kFileTitleX, kTitleY);
        ASSERT_TRUE(WaitUntil([&] { return FileMenuShowing(); }));
        EXPECT_GT(CheckMarkPixels(c.rowY), 5) << c.label;
        Key("Escape");
    }
}

TEST_F(ShellProgram, AltKeysReachTheMenuItems) {
    Launch();
    Key("alt+f");
    Key("g");
    EXPECT_EQ(SettingBecomes("UseGravity", 0), 0);
    Key("alt+f");
    Key("f");
    EXPECT_EQ(SettingBecomes("RenderFast", 0), 0);
    EXPECT_EQ(Setting("UseGravity"), 0);
}

struct GravityCase {
    const char* name;
    const char* label;
    bool turnGravityOff;
    bool staysUp;
};

void PrintTo(const GravityCase& c, std::ostream* os) { *os << c.name; }

const GravityCase kGravityCases[] = {
    {"GravityOff", "gravity off: a lifted figure stays in the air", true, true},
    {"GravityOn", "gravity on: a lifted figure comes down", false, false},
};

class ShellGravity : public ShellProgram, public ::testing::WithParamInterface<GravityCase> {};

TEST_P(ShellGravity, DecidesWhetherALiftedFigureFalls) {
    const GravityCase& c = GetParam();
    Launch();
    ASSERT_TRUE(program->WaitForFiguresAtRest()) << "the figures did not come to rest";

    // Pick figure 1, then select all its points with a rectangle around them, so every point
    // is held during the lift and none is thrown. The figures sway and the camera follows
    // them, so a click or a rectangle may miss under load; each is tried again from a fresh
    // look at the world until every point of figure 1 is selected.
    bool allSelected = false;
    for (int attempt = 0; attempt < 8 && !allSelected; ++attempt) {
        StateDump now = Dump();
        if (now.selectedFigure != 1) {
            Click(now.WindowX(1, 0), now.WindowY(1, 0));
            Released();
            continue;
        }
        Pixel low{1 << 30, 1 << 30}, high{-1, -1};
        for (int k = 0; k < 35; ++k) {
            if (!now.points[1][k].used) continue;
            low = Pixel{std::min(low.x, now.WindowX(1, k)), std::min(low.y, now.WindowY(1, k))};
            high = Pixel{std::max(high.x, now.WindowX(1, k)), std::max(high.y, now.WindowY(1, k))};
        }
        const int margin = 20 + 5 * attempt;
        const Pixel corners[2][2] = {{{low.x - margin, low.y - margin}, {high.x + margin, high.y + margin}},
                                     {{high.x + margin, low.y - margin}, {low.x - margin, high.y + margin}}};
        const Pixel* rectangle = nullptr;
        for (const auto& r : corners) {
            if (IsEmptySpace(now, r[0])) rectangle = r;
        }
        if (rectangle == nullptr) {
            program->WaitForMoreFrames(20);  // the other figure is in the way; it may sway aside
            continue;
        }
        MoveTo(rectangle[0].x, rectangle[0].y);
        Send("mousedown 1");
        MoveTo((rectangle[0].x + rectangle[1].x) / 2, (rectangle[0].y + rectangle[1].y) / 2);
        MoveTo(rectangle[1].x, rectangle[1].y);
        Xdo("mouseup 1");
        const StateDump after = Released();
        allSelected = after.selectedFigure == 1;
        for (const auto& p : after.points[1]) allSelected = allSelected && (!p.used || p.selected);
    }
    ASSERT_TRUE(allSelected) << "could not select every point of figure 1";
    // Gravity goes off only now: a standing figure without gravity is lifted off the floor
    // by its own posture control and drifts up, which would muddle what the drag did.
    if (c.turnGravityOff) {
        Click(kFileTitleX, kTitleY);
        Click(kFileItemX, kSecondRowY);
        ASSERT_EQ(SettingBecomes("UseGravity", 0), 0);
    }

    // Shift+drag upward from the selected pelvis lifts the whole figure. Shift goes down first:
    // it stands the world still, so the pelvis is where the press is aimed. A press that missed
    // a selected point would clear the selection, nothing would be held once Shift is up, and
    // the next step would throw the figure by the whole lift.
    const long keysBefore = Dump().keyEvents;
    Send("keydown shift");
    StateDump stillSince;
    ASSERT_TRUE(program->WaitUntil([&](const StateDump& d) { return d.keyEvents > keysBefore; }, stillSince))
        << "the program never took the press of Shift";
    ASSERT_TRUE(program->WaitUntil([&](const StateDump& d) { return d.ticks >= stillSince.ticks + 2; }));
    const StateDump selected = Dump();
    const int pressX = selected.WindowX(1, 0), pressY = selected.WindowY(1, 0);
    MoveTo(pressX, pressY);
    Send("mousedown 1");
    const StateDump pressed = Dump();
    ASSERT_TRUE(pressed.pickHit && pressed.selectedFigure == 1) << "the press missed the pelvis";
    for (const auto& p : pressed.points[1]) ASSERT_TRUE(!p.used || p.selected) << "the press cleared the selection";
    for (int i = 0; i < 15; ++i) {
        Xdo("mousemove_relative -- 0 -10");
        Pause(30);  // separate moves, as a hand makes them
    }
    // Shift up before the button: the held points are placed afresh each update, so the
    // figure carries no speed out of the drag. First the view must have seen the last move.
    EXPECT_TRUE(program->WaitUntil([&](const StateDump& d) {
        return d.lastMouseX == pressX && d.lastMouseY == pressY - 150 - d.viewTop;
    })) << "the program never saw the end of the lift";
    Xdo("keyup shift");
    // Let some ticks see Shift up before the button goes: under load the two releases could
    // otherwise reach the program between the same two ticks, and the drag would throw.
    ASSERT_TRUE(program->WaitForMoreFrames(6));
    Xdo("mouseup 1");
    const StateDump lifted = Released();
    const double liftedZ = MeanZ(lifted, 1);
    ASSERT_LT(liftedZ, MeanZ(selected, 1) - 3) << "the drag did not lift the figure (up is -z)";
    // Watched for 50 frames (as many ticks), or until it has come down. Without gravity the
    // figure's posture control moves it up and then down again by a few units over a hundred
    // ticks, so what tells the two apart is how far it comes down by then.
    double highest = liftedZ, lowest = liftedZ;  // z grows downward
    ASSERT_TRUE(program->WaitUntil([&](const StateDump& d) {
        highest = std::min(highest, MeanZ(d, 1));
        lowest = std::max(lowest, MeanZ(d, 1));
        return d.frameCount >= lifted.frameCount + 50 || MeanZ(d, 1) > liftedZ + 3;
    }));
    if (c.staysUp) {
        EXPECT_LT(lowest, liftedZ + 1.0) << "it came down without gravity";
        EXPECT_GT(highest, liftedZ - 4.0) << "it flew up without gravity";
    } else {
        EXPECT_GT(lowest, liftedZ + 3) << "it stayed up";
    }
}

INSTANTIATE_TEST_SUITE_P(BothWays, ShellGravity, ::testing::ValuesIn(kGravityCases),
                         [](const ::testing::TestParamInfo<GravityCase>& info) { return std::string(info.param.name); });

// The layouts come from the program's own dialog tables.
const CControlsDialog kControlsLayout;
const CAboutDialog kAboutLayout;

struct DialogCase {
    const char* name;
    const char* modal;               // its name in the state dump
    const char* openKey;             // in the help menu
    int rowY;                        // its row in the help popup
    const CResourceDialog* layout;   // client size and controls, in dialog units
};

void PrintTo(const DialogCase& c, std::ostream* os) { *os << c.name; }

const DialogCase kDialogs[] = {
    {"ControlsDialog", "controls", "k", kFirstRowY, &kControlsLayout},
    {"AboutDialog", "about", "a", kAfterSeparatorY, &kAboutLayout},
};

/// How a dialog is closed: a key, or nullptr to click OK.
const char* const kCloseWays[] = {nullptr, "Return", "Escape"};

class ShellDialog : public ShellProgram, public ::testing::WithParamInterface<DialogCase> {};

TEST_P(ShellDialog, ShowsItsTextsFreezesTheWorldAndCloses) {
    const DialogCase& c = GetParam();
    Launch();
    for (const char* close : kCloseWays) {
        SCOPED_TRACE(close ? close : "OK");
        // The dialogs closed with OK open from the menu with the mouse, the others with access keys.
        if (close == nullptr) {
            Click(kHelpTitleX, kTitleY);
            Click(kHelpItemX, c.rowY);
        } else {
            Key("alt+h");
            Key(c.openKey);
        }
        // A dialog may take a frame or two to reach its size: grab once it is up and drawn.
        ASSERT_TRUE(program->WaitUntil([&](const StateDump& d) { return d.modal == c.modal && !d.framesOwed; }))
            << "the dialog did not open";
        WindowPixels open;
        FaceBox face;
        WaitUntil([&] {
            open = Grab();
            face = FindFace(open, kDialogFaceRun);
            return face.Found();
        });
        ASSERT_TRUE(face.Found()) << "no dialog showed";
        const CResourceDialog& layout = *c.layout;
        const float unitX = (face.right - face.left) / layout.Width();  // pixels per dialog unit
        const float unitY = (face.bottom - face.top) / layout.Height();
        EXPECT_NEAR(unitY * 8, 16, 1) << "dialog units follow the 16-pixel font";
        int okX = -1, okY = -1, texts = 0;
        for (int i = 0; i < layout.ControlCount(); ++i) {
            const CDialogControl& control = layout.Control(i);
            const int x = face.left + static_cast<int>(control.x * unitX);
            const int y = face.top + static_cast<int>(control.y * unitY);
            if (control.kind == CDialogControl::Text) {
                EXPECT_GT(open.Count(x, y, x + 24, y + 18, IsDark), 10) << "no text at " << control.text;
                ++texts;
            } else if (control.kind == CDialogControl::DefaultButton) {
                okX = face.left + static_cast<int>((control.x + control.width / 2) * unitX);
                okY = face.top + static_cast<int>((control.y + control.height / 2) * unitY);
            }
        }
        EXPECT_GT(texts, 0);
        ASSERT_GE(okX, 0) << "the dialog has no OK button";
        EXPECT_GT(open.Count(okX - 12, okY - 8, okX + 12, okY + 8, IsDark), 5) << "no OK label";

        // Behind a dialog the view lacks the focus: no update and no frame from the tick.
        // The frames that the last input asked for come first.
        const StateDump first = Settled();
        Pause(500);
        const StateDump second = Dump();
        EXPECT_TRUE(SamePositions(first, second)) << "the world moved behind the dialog";
        EXPECT_EQ(first.frameCount, second.frameCount);

        if (close) {
            Key(close);
        } else {
            Click(okX, okY);
        }
        EXPECT_TRUE(WaitUntil([&] { return !FindFace(Grab(), kDialogFaceRun).Found(); })) << "the dialog is still showing";
        EXPECT_TRUE(program->WaitUntil([&](const StateDump& d) {
            return d.frameCount > second.frameCount + 10 && !SamePositions(d, second);
        })) << "the world runs again";
    }
}

INSTANTIATE_TEST_SUITE_P(BothDialogs, ShellDialog, ::testing::ValuesIn(kDialogs),
                         [](const ::testing::TestParamInfo<DialogCase>& info) { return std::string(info.param.name); });

}  // namespace
