// The program's icon as pixels: the same figure at every size the desktop asks
// for, on a transparent ground.

#include <gtest/gtest.h>

#include <vector>

#include "app/app_icon.h"

namespace {

struct Pixel {
    int r, g, b, a;
};

/// The pixel under grid point (x, y) of the 20 x 20 drawing.
Pixel At(const std::vector<unsigned char>& icon, int size, float x, float y) {
    const int px = static_cast<int>(x / kAppIconGrid * size);
    const int py = static_cast<int>(y / kAppIconGrid * size);
    const unsigned char* p = &icon[(static_cast<std::size_t>(py) * size + px) * 4];
    return {p[0], p[1], p[2], p[3]};
}

bool Near(const Pixel& p, CIconColour c, int tolerance) {
    return std::abs(p.r - c.r) <= tolerance && std::abs(p.g - c.g) <= tolerance && std::abs(p.b - c.b) <= tolerance;
}

class AppIconSize : public ::testing::TestWithParam<int> {};

TEST_P(AppIconSize, ShowsTheStandingFigureOnATransparentGround) {
    const int size = GetParam();
    const std::vector<unsigned char> icon = DrawAppIcon(size);
    ASSERT_EQ(icon.size(), static_cast<std::size_t>(size) * size * 4);

    // Corners and the gap between the legs stay see-through.
    EXPECT_EQ(At(icon, size, 0.2f, 0.2f).a, 0);
    EXPECT_EQ(At(icon, size, 19.8f, 19.8f).a, 0);
    EXPECT_EQ(At(icon, size, 10, 18).a, 0);

    const CIconColour body = kAppIconShapes[3].colour;  // the trunk
    const CIconColour edge = kAppIconShapes[0].colour;  // a hind limb
    const Pixel trunk = At(icon, size, 10, 9);
    const Pixel head = At(icon, size, 10, 2.5f);
    EXPECT_EQ(trunk.a, 255);
    EXPECT_EQ(head.a, 255);
    EXPECT_TRUE(Near(trunk, body, 2)) << trunk.r << " " << trunk.g << " " << trunk.b;
    EXPECT_TRUE(Near(head, body, 2));
    // Both fore limbs and both hind limbs are there, solid enough to see at 16 pixels.
    for (const Pixel limb : {At(icon, size, 4.5f, 7), At(icon, size, 15.5f, 7), At(icon, size, 6.5f, 17.5f),
                             At(icon, size, 13.5f, 17.5f)}) {
        EXPECT_GE(limb.a, 128);
        EXPECT_TRUE(Near(limb, edge, 8)) << limb.r << " " << limb.g << " " << limb.b;
    }
}

INSTANTIATE_TEST_SUITE_P(HicolorSizes, AppIconSize, ::testing::Values(16, 22, 24, 32, 48, 64, 128, 256));

TEST(AppIcon, NoPixelsForNoSize) {
    EXPECT_TRUE(DrawAppIcon(0).empty());
    EXPECT_TRUE(DrawAppIcon(-3).empty());
}

}  // namespace
