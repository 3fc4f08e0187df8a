// A new window's place: centred in the usable area, and shrunk to it when the
// screen is smaller, so no part of the window (its menu bar above all) is off it.

#include <gtest/gtest.h>

#include "platform/window_fit.h"

namespace {

struct FitCase {
    const char* label;
    CScreenRect usable;
    int width, height;  ///< wanted
    CScreenRect placed;
};

void PrintTo(const FitCase& c, std::ostream* os) { *os << c.label; }

class WindowFitTest : public ::testing::TestWithParam<FitCase> {};

TEST_P(WindowFitTest, PlacesTheWindowInsideTheUsableArea) {
    const FitCase& c = GetParam();
    const CScreenRect got = FitWindow(c.usable, c.width, c.height);
    EXPECT_EQ(got.x, c.placed.x);
    EXPECT_EQ(got.y, c.placed.y);
    EXPECT_EQ(got.width, c.placed.width);
    EXPECT_EQ(got.height, c.placed.height);
}

const FitCase kFits[] = {
    {"room_to_spare", {0, 0, 1280, 1024}, 800, 830, {240, 97, 800, 830}},
    {"too_short", {0, 0, 1366, 768}, 800, 830, {283, 0, 800, 768}},
    {"a_top_panel", {0, 27, 1366, 741}, 800, 830, {283, 27, 800, 741}},
    {"too_narrow_and_short", {0, 0, 640, 480}, 800, 830, {0, 0, 640, 480}},
    {"a_second_monitor", {1920, 0, 1024, 768}, 800, 830, {2032, 0, 800, 768}},
    {"no_usable_area_known", {0, 0, 0, 0}, 800, 830, {0, 0, 800, 830}},
};

INSTANTIATE_TEST_SUITE_P(Screens, WindowFitTest, ::testing::ValuesIn(kFits),
                         [](const ::testing::TestParamInfo<FitCase>& info) { return info.param.label; });

}  // namespace
