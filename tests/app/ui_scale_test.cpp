// The UI's scale from the desktop's settings: the scale variables first, then
// the X resource Xft.dpi, 1 at 96 dpi and when nothing says otherwise.

#include <gtest/gtest.h>

#include <string>

#include "app/ui_scale.h"

namespace {

// Runs UiScale over a table of desktop settings, one named test per row. GetParam hands a row of
// kScales to the single test body, which passes on its two variables and its resource text. The
// results are compared exactly, which works because the expected scales, such as 1.25 and 1.5,
// have exact float values.
struct ScaleCase {
    const char* label;
    const char* gdkScale;
    const char* qtScale;
    const char* resources;
    float scale;
};

void PrintTo(const ScaleCase& c, std::ostream* os) { *os << c.label; }

class UiScaleTest : public ::testing::TestWithParam<ScaleCase> {};

TEST_P(UiScaleTest, FollowsTheDesktop) {
    const ScaleCase& c = GetParam();
    EXPECT_EQ(UiScale(c.gdkScale, c.qtScale, c.resources), c.scale);
}

// An empty GDK value falls through to the Qt one just as a null does. The dpi rows divide by 96,
// so 120 gives 1.25, while 4000 would give about 41.7 and is held to 4.
const ScaleCase kScales[] = {
    {"nothing_set", nullptr, nullptr, "", 1},
    {"xft_dpi_96", nullptr, nullptr, "Xft.dpi:\t96\n", 1},
    {"xft_dpi_192", nullptr, nullptr, "Xft.antialias:\t1\nXft.dpi:\t192\nXft.hinting:\t1\n", 2},
    {"xft_dpi_144", nullptr, nullptr, "Xft.dpi: 144\n", 1.5f},
    {"xft_dpi_120_to_a_quarter", nullptr, nullptr, "Xft.dpi:\t120\n", 1.25f},
    {"the_last_xft_dpi_wins", nullptr, nullptr, "Xft.dpi:\t96\nXft.dpi:\t192\n", 2},
    {"below_96_stays_1", nullptr, nullptr, "Xft.dpi:\t72\n", 1},
    {"absurd_dpi_is_bounded", nullptr, nullptr, "Xft.dpi:\t4000\n", 4},
    {"garbage_dpi_is_ignored", nullptr, nullptr, "Xft.dpi:\tlarge\n", 1},
    {"another_resource_named_alike", nullptr, nullptr, "MyXft.dpi:\t192\n", 1},
    {"gdk_scale_wins", "2", nullptr, "Xft.dpi:\t96\n", 2},
    {"qt_scale_factor_when_no_gdk_scale", "", "1.5", "Xft.dpi:\t192\n", 1.5f},
    {"a_bad_gdk_scale_falls_through", "two", nullptr, "Xft.dpi:\t144\n", 1.5f},
    {"zero_and_negative_are_ignored", "0", "-2", "", 1},
};

// The label becomes part of the test's name, so it must be unique and keep to letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Desktops, UiScaleTest, ::testing::ValuesIn(kScales),
                         [](const ::testing::TestParamInfo<ScaleCase>& info) { return info.param.label; });

}  // namespace
