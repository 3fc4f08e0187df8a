// The shell of the real program on a private X server: the menu's check
// marks and the settings file after each click, gravity as the world feels
// it, the two dialogs with their texts, and the frozen world behind them.

#include <gtest/gtest.h>

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

#include "app/settings_file.h"
#include "support/xvfb_shell.h"

using testing_support::CPrivateXvfb;
using testing_support::CWindowPixels;
using testing_support::GrabWindow;
using testing_support::RunOnDisplay;
using testing_support::SleepMs;

namespace {

// Window pixels of the menu, from the shell's layout with its 16-pixel font:
// the file title, then the centres of the popup's rows (row height 23 plus
// 4 of spacing; a separator adds a few pixels).
constexpr int kFileTitleX = 20, kHelpTitleX = 100, kTitleY = 10;
constexpr int kFirstRowY = 44, kSecondRowY = 71, kAfterSeparatorY = 74;
// The check mark sits in the gutter left of the text.
constexpr int kGutterLeft = 6, kGutterRight = 30;

bool IsDark(unsigned c) { return ((c >> 16) & 255) < 90 && ((c >> 8) & 255) < 90 && (c & 255) < 90; }
bool IsDialogFace(unsigned c) { return c == 0xF0F0F0u; }
bool IsMenuFace(unsigned c) { return c == 0xFAFAFAu; }

/// Polls cond until it holds or about four seconds have passed.
template <class Cond>
bool WaitFor(Cond cond) {
    for (int i = 0; i < 40; ++i) {
        if (cond()) return true;
        SleepMs(100);
    }
    return cond();
}

/// One point of a figure in the state dump.
struct CDumpPoint {
    bool used = false;
    double pos[3] = {};
    double window[3] = {};
};

struct CDump {
    std::string text;
    long Number(const char* key) const {
        const size_t at = text.find(std::string("\"") + key + "\": ");
        return at == std::string::npos ? -1 : std::strtol(text.c_str() + at + std::strlen(key) + 4, nullptr, 10);
    }
    /// Point k of figure f.
    CDumpPoint Point(int f, int k) const {
        size_t at = 0;
        const std::string marker = "{\"k\": " + std::to_string(k) + ",";
        for (int i = 0; i <= f; ++i) at = text.find(marker, i == 0 ? 0 : at + 1);
        CDumpPoint p;
        if (at == std::string::npos) return p;
        p.used = text.compare(text.find("\"used\": ", at) + 8, 1, "1") == 0;
        ReadTriple(text.find("\"pos\": [", at) + 8, p.pos);
        ReadTriple(text.find("\"window\": [", at) + 11, p.window);
        return p;
    }
    /// Mean height of figure f's used points (z grows downward).
    double MeanZ(int f) const {
        double sum = 0;
        int count = 0;
        for (int k = 0; k < 35; ++k) {
            const CDumpPoint p = Point(f, k);
            if (!p.used) continue;
            sum += p.pos[2];
            ++count;
        }
        return count ? sum / count : 0;
    }
    /// The position part of the dump: both figures' points.
    std::string Figures() const {
        const size_t at = text.find("\"figures\"");
        return at == std::string::npos ? "" : text.substr(at);
    }

private:
    void ReadTriple(size_t at, double (&v)[3]) const {
        const char* s = text.c_str() + at;
        for (double& x : v) {
            char* end = nullptr;
            x = std::strtod(s, &end);
            s = end + 1;
        }
    }
};

class ShellProgram : public ::testing::Test {
protected:
    CPrivateXvfb xvfb;
    std::string dir;
    std::string window;
    pid_t pid = -1;

    void SetUp() override {
        std::string error;
        ASSERT_TRUE(xvfb.Start(error)) << error;
        char pattern[] = "/tmp/vovazudor-shell-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir = pattern;
        // A copy of its own, so the settings file beside it is this test's.
        ASSERT_EQ(std::system(("cp '" VOVAZUDOR_EXE "' '" + dir + "/vovazudor'").c_str()), 0);
    }
    void TearDown() override {
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        xvfb.Stop();
        std::system(("rm -rf '" + dir + "'").c_str());
    }

    /// Starts the program and waits for its window and its first frames.
    void Launch() {
        pid = fork();
        if (pid == 0) {
            setenv("DISPLAY", xvfb.Display().c_str(), 1);
            freopen((dir + "/stderr.txt").c_str(), "w", stderr);
            freopen("/dev/null", "w", stdout);
            const std::string exe = dir + "/vovazudor";
            const std::string dump = dir + "/state.json";
            execl(exe.c_str(), exe.c_str(), "--dump-state", dump.c_str(), static_cast<char*>(nullptr));
            _exit(127);
        }
        window = Xdo("search --sync --name '^Vovazudor$'");
        ASSERT_FALSE(window.empty()) << "no window named Vovazudor";
        window = window.substr(0, window.find('\n'));
        Xdo("windowfocus --sync " + window);
        for (int i = 0; i < 100 && Dump().Number("frameCount") < 20; ++i) SleepMs(100);
    }

    std::string Xdo(const std::string& arguments) const {
        return RunOnDisplay(xvfb.Display(), "timeout 20 xdotool " + arguments);
    }
    /// Puts the pointer on a window pixel. The small relative step after the jump is a real
    /// input event, so the UI's idea of the pointer follows (a bare jump does not reach it).
    void MoveTo(int x, int y) {
        Xdo("mousemove --window " + window + " " + std::to_string(x) + " " + std::to_string(y));
        Xdo("mousemove_relative 1 0");
        Xdo("mousemove_relative -- -1 0");
        SleepMs(60);
    }
    void Click(int x, int y) {
        MoveTo(x, y);
        Xdo("mousedown 1");
        SleepMs(100);
        Xdo("mouseup 1");
        SleepMs(400);
    }
    /// Holds the keys long enough for a frame to see them down.
    void Key(const std::string& keys) {
        Xdo("keydown " + keys);
        SleepMs(250);
        Xdo("keyup " + keys);
        SleepMs(400);
    }
    /// A fresh state dump, asked for with SIGUSR1.
    CDump Dump() {
        CDump before{Read(dir + "/state.json")};
        const long sequence = before.Number("sequence");
        kill(pid, SIGUSR1);
        for (int i = 0; i < 100; ++i) {
            SleepMs(50);
            CDump now{Read(dir + "/state.json")};
            if (now.Number("sequence") > sequence) return now;
        }
        return CDump{};
    }
    CWindowPixels Grab() {
        CWindowPixels pixels;
        EXPECT_TRUE(GrabWindow(xvfb.Display(), std::strtoul(window.c_str(), nullptr, 10), pixels));
        return pixels;
    }
    int Setting(const char* key) const {
        return CSettingsFile(dir + "/vovazudor.ini").GetInt("Option", key, -1);
    }
    static std::string Read(const std::string& path) {
        std::ifstream in(path);
        std::ostringstream text;
        text << in.rdbuf();
        return text.str();
    }
    /// Dark pixels of a check mark in the gutter of the open popup's row at y.
    int CheckMarkPixels(int rowY) {
        return Grab().Count(kGutterLeft, rowY - 9, kGutterRight, rowY + 9, IsDark);
    }
    /// The file popup is showing: its gutter is mostly popup face.
    bool FileMenuShowing() {
        return Grab().Count(kGutterLeft, kFirstRowY - 9, kGutterRight, kSecondRowY + 9, IsMenuFace) > 300;
    }
    /// Waits until the setting holds value; the value it last had.
    int SettingBecomes(const char* key, int value) {
        WaitFor([&] { return Setting(key) == value; });
        return Setting(key);
    }
};

TEST_F(ShellProgram, WindowTitleIsTheApplicationTitle) {
    Launch();
    EXPECT_EQ(Xdo("getwindowname " + window), "Vovazudor");
}

struct ToggleCase {
    const char* label;
    int rowY;
    const char* key;
};

const ToggleCase kToggles[] = {
    {"fast-forward", kFirstRowY, "RenderFast"},
    {"gravity", kSecondRowY, "UseGravity"},
};

TEST_F(ShellProgram, MenuClicksToggleCheckMarksAndWriteTheSettingAtOnce) {
    Launch();
    for (const ToggleCase& c : kToggles) {
        for (int expected : {0, 1}) {
            Click(kFileTitleX, kTitleY);
            ASSERT_TRUE(WaitFor([&] { return FileMenuShowing(); })) << c.label << ": the file menu did not open";
            const int mark = CheckMarkPixels(c.rowY);
            if (expected == 0) {
                EXPECT_GT(mark, 5) << c.label << ": the option starts on, with its check mark";
            } else {
                EXPECT_EQ(mark, 0) << c.label << ": no check mark while off";
            }
            Click(60, c.rowY);
            EXPECT_EQ(SettingBecomes(c.key, expected), expected) << c.label;
        }
        Click(kFileTitleX, kTitleY);
        ASSERT_TRUE(WaitFor([&] { return FileMenuShowing(); }));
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
    const char* label;
    bool turnGravityOff;
    bool staysUp;
};

const GravityCase kGravityCases[] = {
    {"gravity off: a lifted figure stays in the air", true, true},
    {"gravity on: a lifted figure comes down", false, false},
};

/// Window pixel of a dumped point (the view starts below the menu bar).
struct CPixel {
    int x, y;
};

CPixel OnWindow(const CDumpPoint& p, long viewTop) {
    return CPixel{static_cast<int>(p.window[0]), static_cast<int>(p.window[1] + viewTop)};
}

/// No point of either figure is within picking reach of the pixel.
bool IsEmptySpace(const CDump& dump, CPixel at) {
    for (int f = 0; f < 2; ++f) {
        for (int k = 0; k < 35; ++k) {
            if (!dump.Point(f, k).used) continue;
            const CPixel p = OnWindow(dump.Point(f, k), dump.Number("viewTop"));
            if (std::hypot(p.x - at.x, p.y - at.y) < 30) return false;
        }
    }
    return true;
}

TEST_F(ShellProgram, GravityDecidesWhetherALiftedFigureFalls) {
    for (const GravityCase& c : kGravityCases) {
        SCOPED_TRACE(c.label);
        if (pid > 0) {
            kill(pid, SIGTERM);
            waitpid(pid, nullptr, 0);
        }
        unlink((dir + "/vovazudor.ini").c_str());  // each case starts with gravity on
        Launch();
        if (c.turnGravityOff) {
            Click(kFileTitleX, kTitleY);
            Click(60, kSecondRowY);
            ASSERT_EQ(SettingBecomes("UseGravity", 0), 0);
        }
        SleepMs(1500);  // both figures land first
        // Pick figure 1, then select all its points with a rectangle around them, so every point
        // is held during the lift and none is thrown. The figures sway and the camera follows
        // them, so a click may miss; it is tried again at the new place.
        CDump picked;
        long top = 0;
        for (int attempt = 0; attempt < 5 && picked.Number("selectedFigure") != 1; ++attempt) {
            const CDump now = Dump();
            top = now.Number("viewTop");
            const CPixel pelvis = OnWindow(now.Point(1, 0), top);
            Click(pelvis.x, pelvis.y);
            picked = Dump();
        }
        ASSERT_EQ(picked.Number("selectedFigure"), 1) << "no click landed on figure 1";
        CPixel low{1 << 30, 1 << 30}, high{-1, -1};
        for (int k = 0; k < 35; ++k) {
            if (!picked.Point(1, k).used) continue;
            const CPixel p = OnWindow(picked.Point(1, k), top);
            low = CPixel{std::min(low.x, p.x), std::min(low.y, p.y)};
            high = CPixel{std::max(high.x, p.x), std::max(high.y, p.y)};
        }
        const CPixel corners[2][2] = {{{low.x - 15, low.y - 15}, {high.x + 15, high.y + 15}},
                                      {{high.x + 15, low.y - 15}, {low.x - 15, high.y + 15}}};
        const CPixel* rectangle = nullptr;
        for (const auto& r : corners) {
            if (IsEmptySpace(picked, r[0])) rectangle = r;
        }
        ASSERT_NE(rectangle, nullptr) << "no empty corner to start the selection rectangle";
        MoveTo(rectangle[0].x, rectangle[0].y);
        Xdo("mousedown 1");
        SleepMs(100);
        MoveTo((rectangle[0].x + rectangle[1].x) / 2, (rectangle[0].y + rectangle[1].y) / 2);
        MoveTo(rectangle[1].x, rectangle[1].y);
        Xdo("mouseup 1");
        SleepMs(300);

        // Shift+drag upward from the selected pelvis lifts the whole figure.
        const CDump selected = Dump();
        const CDumpPoint before = selected.Point(1, 0);
        const CPixel grip = OnWindow(before, top);
        MoveTo(grip.x, grip.y);
        Xdo("keydown shift");
        SleepMs(100);
        Xdo("mousedown 1");
        SleepMs(100);
        for (int i = 0; i < 15; ++i) {
            Xdo("mousemove_relative -- 0 -10");
            SleepMs(30);
        }
        // Shift up before the button: the held points are placed afresh each update, so the
        // figure carries no speed out of the drag.
        SleepMs(100);
        Xdo("keyup shift");
        SleepMs(300);
        Xdo("mouseup 1");
        SleepMs(100);
        // The mean height: reshaping passes move single points but keep their mean.
        const double liftedZ = Dump().MeanZ(1);
        ASSERT_LT(liftedZ, selected.MeanZ(1) - 3) << "the drag did not lift the figure (up is -z)";
        SleepMs(1500);
        const double laterZ = Dump().MeanZ(1);
        if (c.staysUp) {
            EXPECT_NEAR(laterZ, liftedZ, 1.0) << "it moved without gravity";
        } else {
            EXPECT_GT(laterZ, liftedZ + 3) << "it stayed up";
        }
    }
}

struct DialogCase {
    const char* label;
    const char* openKey;  // in the help menu
    int rowY;             // its row in the help popup
    float width, height;  // client size in dialog units
    float texts[12][2];   // top-left of each static text, dialog units
    int textCount;
    float ok[2];          // OK button's top-left
    const char* close;    // key, or nullptr to click OK
};

const DialogCase kDialogs[] = {
    {"controls dialog, OK", "k", kFirstRowY, 122, 149,
     {{13, 15}, {71, 15}, {13, 32}, {71, 32}, {13, 49}, {71, 49}, {13, 67}, {71, 67}, {13, 85}, {71, 86},
      {13, 104}, {71, 105}}, 12, {65, 128}, nullptr},
    {"controls dialog, Enter", "k", kFirstRowY, 122, 149, {{13, 15}}, 1, {65, 128}, "Return"},
    {"controls dialog, Escape", "k", kFirstRowY, 122, 149, {{13, 15}}, 1, {65, 128}, "Escape"},
    {"about dialog, OK", "a", kAfterSeparatorY, 235, 61, {{40, 10}}, 1, {178, 7}, nullptr},
    {"about dialog, Enter", "a", kAfterSeparatorY, 235, 61, {{40, 10}}, 1, {178, 7}, "Return"},
    {"about dialog, Escape", "a", kAfterSeparatorY, 235, 61, {{40, 10}}, 1, {178, 7}, "Escape"},
};

/// The dialog's client area: the rows and columns mostly of its face colour
/// (a stray pixel of the scene in that colour does not count).
struct CFaceBox {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1, count = 0;
};

CFaceBox FindFace(const CWindowPixels& pixels) {
    constexpr int kMinRun = 100;  // face pixels a dialog row or column has at least
    CFaceBox box;
    std::vector<int> columns(pixels.width, 0);
    for (int y = 0; y < pixels.height; ++y) {
        int row = 0;
        for (int x = 0; x < pixels.width; ++x) {
            if (!IsDialogFace(pixels.At(x, y))) continue;
            ++row;
            ++columns[x];
        }
        box.count += row;
        if (row >= kMinRun) {
            box.top = std::min(box.top, y);
            box.bottom = std::max(box.bottom, y + 1);
        }
    }
    for (int x = 0; x < pixels.width; ++x) {
        if (columns[x] < kMinRun) continue;
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x + 1);
    }
    return box;
}

TEST_F(ShellProgram, DialogsShowTheirTextsFreezeTheWorldAndClose) {
    Launch();
    for (const DialogCase& c : kDialogs) {
        SCOPED_TRACE(c.label);
        // Half the dialogs open from the menu with the mouse, half with the access keys.
        if (c.close == nullptr) {
            Click(kHelpTitleX, kTitleY);
            Click(kHelpTitleX + 20, c.rowY);
        } else {
            Key("alt+h");
            Key(c.openKey);
        }
        CWindowPixels open;
        CFaceBox face;
        WaitFor([&] {
            open = Grab();
            face = FindFace(open);
            return face.right > face.left;
        });
        const float unitX = (face.right - face.left) / c.width;   // pixels per dialog unit
        const float unitY = (face.bottom - face.top) / c.height;
        ASSERT_GT(face.count, (face.right - face.left) * (face.bottom - face.top) / 2) << "no dialog face";
        EXPECT_NEAR(unitY * 8, 16, 1) << "dialog units follow the 16-pixel font";
        for (int t = 0; t < c.textCount; ++t) {
            const int x = face.left + static_cast<int>(c.texts[t][0] * unitX);
            const int y = face.top + static_cast<int>(c.texts[t][1] * unitY);
            EXPECT_GT(open.Count(x, y, x + 24, y + 18, IsDark), 10) << "no text at row " << t;
        }
        const int okX = face.left + static_cast<int>((c.ok[0] + 25) * unitX);
        const int okY = face.top + static_cast<int>((c.ok[1] + 7) * unitY);
        EXPECT_GT(open.Count(okX - 12, okY - 8, okX + 12, okY + 8, IsDark), 5) << "no OK label";

        // Behind a dialog the view lacks the focus: no update, no tick frame.
        const CDump first = Dump();
        SleepMs(500);
        const CDump second = Dump();
        EXPECT_EQ(first.Figures(), second.Figures());
        EXPECT_EQ(first.Number("frameCount"), second.Number("frameCount"));

        if (c.close) {
            Key(c.close);
        } else {
            Click(okX, okY);
        }
        EXPECT_TRUE(WaitFor([&] { return FindFace(Grab()).count < 1000; })) << "the dialog is still showing";
        const long frames = Dump().Number("frameCount");
        SleepMs(300);
        EXPECT_GT(Dump().Number("frameCount"), frames) << "the world runs again";
    }
}

}  // namespace
