// The window on screens of every size and resolution: it opens wholly on the
// screen, shrunk where the screen is smaller than it, and its menu and dialog
// text grow with the desktop's font resolution (Xft.dpi) or the usual scale
// variables, while the 3D view still fills the window's width.

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>
#include <map>
#include <sstream>
#include <string>

#include "support/window_program.h"
#include "support/xvfb_server.h"

using testing_support::StateDump;
using testing_support::WindowProgram;
using testing_support::XvfbServer;

namespace {

struct DisplayCase {
    const char* label;
    const char* screen;    ///< Xvfb's WIDTHxHEIGHTxDEPTH
    int width, height;     ///< the same, as numbers
    const char* xftDpi;    ///< the X resource, "" for none
    const char* gdkScale;  ///< the variable, "" for unset
    float scale;           ///< what the UI must be drawn at
};

void PrintTo(const DisplayCase& c, std::ostream* os) { *os << c.label; }

/// xdotool's window geometry: X, Y, WIDTH, HEIGHT.
std::map<std::string, int> Geometry(const std::string& display, const std::string& window) {
    std::map<std::string, int> values;
    const std::string command = "DISPLAY=" + display + " xdotool getwindowgeometry --shell " + window;
    if (FILE* p = popen(command.c_str(), "r")) {
        char line[128];
        while (fgets(line, sizeof line, p)) {
            const std::string text = line;
            const std::size_t eq = text.find('=');
            if (eq != std::string::npos) values[text.substr(0, eq)] = std::atoi(text.c_str() + eq + 1);
        }
        pclose(p);
    }
    return values;
}

class DisplayFit : public ::testing::TestWithParam<DisplayCase> {};

TEST_P(DisplayFit, TheWindowIsOnTheScreenAndItsTextAtTheDesktopsScale) {
    const DisplayCase& c = GetParam();
    XvfbServer xvfb;
    ASSERT_TRUE(xvfb.start(c.screen)) << "Xvfb did not start";
    if (*c.xftDpi) {
        // What xrdb does with "Xft.dpi: N": the resource string on the root window.
        const std::string set = "DISPLAY=" + xvfb.display() + " xprop -root -f RESOURCE_MANAGER 8s -set " +
                                "RESOURCE_MANAGER 'Xft.dpi:\t" + c.xftDpi + "\n'";
        ASSERT_EQ(std::system(set.c_str()), 0);
    }
    WindowProgram program(xvfb.display());
    program.SetEnvironment("GDK_SCALE", c.gdkScale);
    program.SetEnvironment("QT_SCALE_FACTOR", "");
    ASSERT_TRUE(program.Start({}));
    const std::string window = program.WindowId();
    ASSERT_NE(window, "") << program.Stderr();
    ASSERT_TRUE(program.WaitForFrames(5)) << program.Stderr();

    std::map<std::string, int> g = Geometry(xvfb.display(), window);
    ASSERT_EQ(g.count("WIDTH"), 1u);
    EXPECT_GE(g["X"], 0);
    EXPECT_GE(g["Y"], 0) << "the top of the window, and its menu bar, are off the screen";
    EXPECT_LE(g["X"] + g["WIDTH"], c.width);
    EXPECT_LE(g["Y"] + g["HEIGHT"], c.height);
    EXPECT_GE(g["HEIGHT"], c.height < 830 ? c.height * 9 / 10 : 800) << "the window need not shrink this far";

    StateDump d;
    ASSERT_TRUE(program.Dump(d));
    // The menu bar is one line of the UI font (16 pixels at scale 1) and its padding.
    EXPECT_GE(d.viewTop, 16 * c.scale) << "menu bar height " << d.viewTop;
    EXPECT_LE(d.viewTop, 28 * c.scale) << "menu bar height " << d.viewTop;
    EXPECT_EQ(d.viewWidth, g["WIDTH"]) << "the 3D view fills the window's width at any scale";
    EXPECT_EQ(d.viewTop + d.viewHeight, g["HEIGHT"]);
    EXPECT_EQ(program.Stop(), 0);
}

const DisplayCase kDisplays[] = {
    {"desktop_1280x1024_at_96_dpi", "1280x1024x24", 1280, 1024, "", "", 1},
    {"laptop_1366x768", "1366x768x24", 1366, 768, "", "", 1},
    {"netbook_1024x600", "1024x600x24", 1024, 600, "", "", 1},
    {"xft_dpi_192", "1280x1024x24", 1280, 1024, "192", "", 2},
    {"xft_dpi_144_on_a_small_screen", "1366x768x24", 1366, 768, "144", "", 1.5f},
    {"gdk_scale_2_wins_over_xft_dpi_96", "1280x1024x24", 1280, 1024, "96", "2", 2},
};

INSTANTIATE_TEST_SUITE_P(Screens, DisplayFit, ::testing::ValuesIn(kDisplays),
                         [](const ::testing::TestParamInfo<DisplayCase>& info) { return info.param.label; });

}  // namespace
