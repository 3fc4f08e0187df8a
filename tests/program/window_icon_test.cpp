// The window carries the program's icon: a window manager finds it in the
// _NET_WM_ICON property, pixel for pixel the icon the program draws.

#include <gtest/gtest.h>

#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "app/app_icon.h"
#include "app/main_frame.h"
#include "support/window_program.h"
#include "support/xvfb_server.h"

namespace {

using testing_support::WindowProgram;
using testing_support::XvfbServer;

/// The numbers of the window's _NET_WM_ICON property (width, height, then ARGB pixels); empty when it has none.
std::vector<unsigned long> IconProperty(const std::string& display, const std::string& window) {
    const std::string command = "DISPLAY=" + display + " xprop -id " + window +
                                " -notype -f _NET_WM_ICON 32c _NET_WM_ICON 2>/dev/null";
    std::string text;
    if (FILE* p = popen(command.c_str(), "r")) {
        char buffer[4096];
        std::size_t n = 0;
        while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) text.append(buffer, n);
        pclose(p);
    }
    std::vector<unsigned long> values;
    const std::size_t equals = text.find(" = ");
    if (equals == std::string::npos) return values;  // "_NET_WM_ICON:  not found."
    std::istringstream in(text.substr(equals + 3));
    unsigned long v = 0;
    char comma = 0;
    while (in >> v) {
        values.push_back(v);
        in >> comma;
    }
    return values;
}

TEST(WindowIcon, TheWindowCarriesTheProgramsIcon) {
    XvfbServer server;
    ASSERT_TRUE(server.start()) << "cannot start Xvfb";
    WindowProgram program(server.display());
    ASSERT_TRUE(program.Start({}));
    const std::string window = program.WindowId();
    ASSERT_FALSE(window.empty()) << program.Stderr();
    // The window has a title as soon as it exists, its icon once the frame is built: wait for a drawn frame.
    ASSERT_TRUE(program.WaitForFrames(1)) << program.Stderr();

    const std::vector<unsigned long> icon = IconProperty(server.display(), window);
    const int size = CMainFrame::kIconPixels;
    ASSERT_EQ(icon.size(), 2u + size * size) << "no _NET_WM_ICON, or not one " << size << " x " << size << " icon";
    EXPECT_EQ(icon[0], static_cast<unsigned long>(size));
    EXPECT_EQ(icon[1], static_cast<unsigned long>(size));

    const std::vector<unsigned char> drawn = DrawAppIcon(size);
    int mismatches = 0, opaque = 0;
    for (int i = 0; i < size * size; ++i) {
        const unsigned char* p = &drawn[static_cast<std::size_t>(i) * 4];
        const unsigned long argb = (static_cast<unsigned long>(p[3]) << 24) | (p[0] << 16) | (p[1] << 8) | p[2];
        // Fully transparent pixels may carry any colour.
        const unsigned long got = icon[2 + i];
        if (p[3] == 0 ? (got >> 24) != 0 : got != argb) ++mismatches;
        if (p[3] == 255) ++opaque;
    }
    EXPECT_EQ(mismatches, 0);
    EXPECT_GT(opaque, size * size / 10);  // the figure is there, not an empty square
    program.Stop();
}

}  // namespace
