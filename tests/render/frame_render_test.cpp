// Frames drawn by the real renderer into a window on a private X server, read
// back before the swap: floor, shadows, figures, obstacles, the camera below
// the floor, and the floor-last order against the plain one.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <memory>
#include <ostream>
#include <string>

#include "render/gl_context.h"
#include "support/shared_checks.h"
#include "platform/fake_system.h"
#include "platform/sdl_app.h"
#include "render/frame_capture.h"
#include "render/gl_renderer.h"
#include "support/xvfb_server.h"
#include "world/body_view.h"
#include "world/profile.h"

namespace {

constexpr int kWidth = 640;
constexpr int kHeight = 480;

using testing_support::Rgb;

class FrameRenderTest : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        server_ = new testing_support::XvfbServer;
        if (!server_->start()) return;
        setenv("DISPLAY", server_->display().c_str(), 1);
        app_ = new platform::SdlApp;
        std::string error;
        ready_ = app_->Init(error) && app_->Window().Create("render test", kWidth, kHeight, false, error);
        if (ready_) app_->Window().Show();
        setupError_ = error;
    }
    static void TearDownTestSuite() {
        delete app_;
        app_ = nullptr;
        delete server_;
        server_ = nullptr;
    }

    void SetUp() override {
        ASSERT_TRUE(ready_) << "no window: " << setupError_;
        system_.now = 1000;
        view_ = std::make_unique<CBodyView>(system_, profile_);
        // Boxes placed as after a step, so the figures have something to draw.
        for (CBody& body : view_->bodies) body.PlaceBoxes();
        renderer_ = std::make_unique<CGlRenderer>(*view_, app_->Window(), &active_);
        OnSize(*view_, kWidth, kHeight);
    }
    void TearDown() override {
        renderer_.reset();
        view_.reset();
    }

    void Look(const CVector& target, float yaw, float pitch, float distance) {
        view_->cameraTarget = target;
        view_->cameraYaw = yaw;
        view_->cameraPitch = pitch;
        view_->cameraDistance = distance;
    }

    /// Draws frames until frame number `frames` and reads that one back.
    void Render(int frames, bool depth = false) {
        shot_ = CFrameCapture{};
        shot_.wantDepth = depth;
        while (view_->frameCount < frames - 1) {
            system_.now += 16;
            view_->RenderFrame();
        }
        renderer_->CaptureNextFrame(&shot_);
        view_->RenderFrame();
        ASSERT_TRUE(shot_.taken);
        ASSERT_EQ(shot_.width, kWidth);
        ASSERT_EQ(shot_.height, kHeight);
    }

    bool Visible(const CVector& world, int& x, int& y) const {
        const CVector w = view_->ProjectToWindow(world);
        x = static_cast<int>(std::floor(w.x));
        y = static_cast<int>(std::floor(w.y));
        return x >= 0 && y >= 0 && x < kWidth && y < kHeight && w.z > 0 && w.z < 1;
    }
    Rgb PixelAt(int x, int y) const {
        const unsigned char* p = &shot_.rgb[(static_cast<std::size_t>(y) * kWidth + x) * 3];
        return {p[0], p[1], p[2]};
    }
    Rgb PixelOf(const CVector& world) const {
        int x = 0, y = 0;
        EXPECT_TRUE(Visible(world, x, y)) << world.x << ", " << world.y << ", " << world.z;
        return Visible(world, x, y) ? PixelAt(x, y) : Rgb{};
    }

    /// The floor square (i row, j column) is free of obstacles, their shadows and the figures.
    bool SquareIsClear(int i, int j) const {
        const float x0 = 10.0f * j, x1 = x0 + 10, y0 = 10.0f * (i - 5), y1 = y0 + 10;
        auto overlaps = [&](float ax0, float ax1, float ay0, float ay1) {
            return x0 < ax1 && ax0 < x1 && y0 < ay1 && ay0 < y1;
        };
        for (const CObstacleSpec& o : kObstacles) {
            const float lift = 15.9f - (o.centre.z - o.halfExtents.z);  // height of the top over the shadow plane
            const float margin = 6;  // perspective lean of the tall boxes
            if (overlaps(o.centre.x - o.halfExtents.x - margin, o.centre.x + o.halfExtents.x + 0.2f * lift + margin,
                         o.centre.y - o.halfExtents.y - margin, o.centre.y + o.halfExtents.y + 0.3f * lift + margin))
                return false;
        }
        for (const CBody& body : view_->bodies) {
            for (const CBodyPoint& p : body.points) {
                if (p.used && overlaps(p.position.x - 6, p.position.x + 10, p.position.y - 6, p.position.y + 12))
                    return false;
            }
        }
        return true;
    }

    static testing_support::XvfbServer* server_;
    static platform::SdlApp* app_;
    static bool ready_;
    static std::string setupError_;

    platform::FakeSystem system_;
    CFixedProfile profile_{1, 1};
    std::unique_ptr<CBodyView> view_;
    std::unique_ptr<CGlRenderer> renderer_;
    CBodyView* active_ = nullptr;
    CFrameCapture shot_;
};

testing_support::XvfbServer* FrameRenderTest::server_ = nullptr;
platform::SdlApp* FrameRenderTest::app_ = nullptr;
bool FrameRenderTest::ready_ = false;
std::string FrameRenderTest::setupError_;

// Seen from high above: every clear pair of neighbouring squares shows the two grey levels.
TEST_F(FrameRenderTest, FloorIsACheckerboardOfTwoGreys) {
    // From the -x side, so the highlight of the light falls beyond the room.
    Look({0, 0, 16}, 3.14159f, -1.2f, 130);
    Render(4);
    EXPECT_EQ(active_, view_.get());
    int pairs = 0;
    const int steps[2][2] = {{0, 1}, {1, 0}};  // the right and the next-row neighbour
    for (const auto& step : steps) {
        for (int i = 0; i + step[0] < 10; ++i) {
            for (int j = -5; j + step[1] < 5; ++j) {
                const int i2 = i + step[0], j2 = j + step[1];
                if (!SquareIsClear(i, j) || !SquareIsClear(i2, j2)) continue;
                const CVector centreA{10.0f * j + 5, 10.0f * (i - 5) + 5, 16};
                const CVector centreB{10.0f * j2 + 5, 10.0f * (i2 - 5) + 5, 16};
                int x = 0, y = 0;
                if (!Visible(centreA, x, y) || !Visible(centreB, x, y)) continue;
                const Rgb a = PixelOf(centreA);
                const Rgb b = PixelOf(centreB);
                const bool aLight = (i + j + 5) % 2 == 0;
                const Rgb& light = aLight ? a : b;
                const Rgb& dark = aLight ? b : a;
                EXPECT_TRUE(light.Neutral() && dark.Neutral()) << "square " << i << ", " << j;
                EXPECT_GT(light.Lum(), dark.Lum() + 8) << "square " << i << ", " << j;
                EXPECT_GT(dark.Lum(), 35) << "square " << i << ", " << j;  // above the clear colour
                ++pairs;
            }
        }
    }
    EXPECT_GE(pairs, 8);
}

// Obstacle 3 (top at z = 4) throws its shadow 3.57 units past its +y face.
TEST_F(FrameRenderTest, ShadowKeepsTheHalfBrightFloor) {
    Look({5, 46.5f, 16}, 1.5708f, -0.9f, 35);
    Render(4);
    const Rgb lit = PixelOf({5, 49.3f, 16});
    const Rgb shade = PixelOf({5, 46.8f, 16});
    EXPECT_TRUE(lit.Neutral() && shade.Neutral());
    EXPECT_GT(lit.Lum(), 55);
    EXPECT_GT(shade.Lum(), 31);  // the dim floor, not the background
    EXPECT_NEAR(shade.Lum(), lit.Lum() / 2.0, lit.Lum() * 0.15);
}

TEST_F(FrameRenderTest, FiguresShowTheirColoursAndObstaclesAreGrey) {
    Look({0, 12, 8}, 0.3f, -0.6f, 60);
    Render(4);
    const Rgb top = PixelOf({15, 35, 4});  // obstacle 3, top centre
    EXPECT_TRUE(top.Neutral());
    EXPECT_GT(top.Lum(), 90);

    for (int f = 0; f < 2; ++f) {
        int x0 = kWidth, y0 = kHeight, x1 = 0, y1 = 0;
        for (const CBodyPoint& p : view_->bodies[f].points) {
            int x = 0, y = 0;
            if (!p.used || !Visible(p.position, x, y)) continue;
            x0 = std::min(x0, x), y0 = std::min(y0, y), x1 = std::max(x1, x), y1 = std::max(y1, y);
        }
        ASSERT_LT(x0, x1) << "figure " << f << " is out of view";
        int blue = 0, red = 0;
        for (int y = std::max(0, y0 - 10); y < std::min(kHeight, y1 + 10); ++y) {
            for (int x = std::max(0, x0 - 10); x < std::min(kWidth, x1 + 10); ++x) {
                const Rgb c = PixelAt(x, y);
                if (c.b > 60 && c.b > 3 * c.r && c.b > 3 * c.g) ++blue;
                if (c.r > 60 && c.r > 3 * c.g && c.r > 3 * c.b) ++red;
            }
        }
        EXPECT_GT(blue, 20) << "figure " << f;
        EXPECT_GT(red, 20) << "figure " << f;
    }
}

// Count the pixels whose depth puts them on the floor plane (z 15.85 .. 16.05) away
// from obstacles, walls and figures: the floor and the shadows are there, nothing else.
int FloorPlanePixels(const CBodyView& view, const CFrameCapture& shot) {
    int count = 0;
    for (int y = 0; y < shot.height; ++y) {
        for (int x = 0; x < shot.width; ++x) {
            const float depth = shot.depth[static_cast<std::size_t>(y) * shot.width + x];
            if (depth >= 1.0f) continue;
            const CVector w = view.UnprojectFromWindow(x + 0.5f, y + 0.5f, depth);
            if (w.z < 15.85f || w.z > 16.05f || std::fabs(w.x) > 48 || std::fabs(w.y) > 48) continue;
            bool nearSomething = false;
            for (const CObstacleSpec& o : kObstacles) {
                if (std::fabs(w.x - o.centre.x) < o.halfExtents.x + 0.5f &&
                    std::fabs(w.y - o.centre.y) < o.halfExtents.y + 0.5f)
                    nearSomething = true;
            }
            for (const CBody& body : view.bodies) {
                for (const CBodyPoint& p : body.points) {
                    if (p.used && std::fabs(w.x - p.position.x) < 4 && std::fabs(w.y - p.position.y) < 4)
                        nearSomething = true;
                }
            }
            if (!nearSomething) ++count;
        }
    }
    return count;
}

TEST_F(FrameRenderTest, EyeBelowTheFloorDrawsNeitherFloorNorShadows) {
    Look({0, 0, 0}, 10.0f, -0.3f, 50);
    Render(4, true);
    ASSERT_LT(view_->cameraEye.z, 16);
    EXPECT_GT(FloorPlanePixels(*view_, shot_), 5000) << "from above the floor fills much of the frame";

    Look({0, 0, 0}, 10.0f, 0.5f, 50);
    Render(8, true);
    ASSERT_GE(view_->cameraEye.z, 16);
    EXPECT_EQ(FloorPlanePixels(*view_, shot_), 0);
    // The walls are still drawn, seen through the missing floor.
    int wallPixels = 0;
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x) {
            const Rgb c = PixelAt(x, y);
            if (c.b > c.r + 20 && c.b > c.g + 20) ++wallPixels;
        }
    }
    EXPECT_GT(wallPixels, 1000);
}

TEST_F(FrameRenderTest, NoSolidsInTheFirstThreeFrames) {
    Look({0, 12, 8}, 0.3f, -0.6f, 60);
    Render(3);
    EXPECT_FALSE(PixelOf({15, 35, 4}).Lum() > 90) << "obstacle 3 drawn too early";
    Render(4);
    EXPECT_GT(PixelOf({15, 35, 4}).Lum(), 90);
}

TEST_F(FrameRenderTest, StoresTheFramesMatricesForPicking) {
    Look({0, 12, 8}, 0.3f, -0.6f, 60);
    Render(1);
    // The target projects to the centre of the view.
    const CVector c = view_->ProjectToWindow(view_->cameraTarget);
    EXPECT_NEAR(c.x, kWidth / 2.0f, 0.01f);
    EXPECT_NEAR(c.y, kHeight / 2.0f, 0.01f);
    const CVector back = view_->UnprojectFromWindow(c.x, c.y, c.z);
    EXPECT_NEAR(back.x, 0, 1e-3);
    EXPECT_NEAR(back.y, 12, 1e-3);
    EXPECT_NEAR(back.z, 8, 1e-3);
}

TEST_F(FrameRenderTest, ResizeRecreatesTheContextAndKeepsDrawing) {
    Look({0, 12, 8}, 0.3f, -0.6f, 60);
    Render(4);
    const int before = GlContextsCreated();
    OnSize(*view_, 0, 300);  // minimised: nothing changes
    EXPECT_FALSE(view_->glNeedsInit);
    EXPECT_EQ(view_->viewWidth, kWidth);
    OnSize(*view_, kWidth, kHeight);
    EXPECT_TRUE(view_->glNeedsInit);
    Render(6);
    EXPECT_EQ(GlContextsCreated(), before + 1);
    EXPECT_GT(PixelOf({15, 35, 4}).Lum(), 90);
}

/// A camera and where figure 1 stands, for the comparison of the two drawing orders.
struct CViewCase {
    const char* name;
    CVector target;
    float yaw, pitch, distance;
    CVector figureShift;  ///< added to every point of figure 1 before its boxes are placed
};

void PrintTo(const CViewCase& c, std::ostream* os) { *os << c.name; }

const CViewCase kViewCases[] = {
    {"FiguresFromTheSide", {0, 0, 8}, 0.3f, -0.5f, 60, {}},
    {"RoomFromHighAbove", {0, 0, 16}, 3.14159f, -1.2f, 130, {}},
    {"AlongTheFloor", {0, 0, 14}, 0.8f, -0.08f, 70, {}},
    {"ObstacleShadowByTheWall", {5, 46.5f, 16}, 1.5708f, -0.9f, 35, {}},
    // Its shadow falls on the floor where it meets the +x wall.
    {"FigureShadowAtTheWallFoot", {44, 0, 14}, 3.14159f, -0.4f, 25, {38, 0, 0}},
    {"IntoACorner", {35, 35, 10}, -2.3f, -0.3f, 40, {20, 20, 0}},
    {"BeyondTheFarPlane", {0, 0, 16}, 0.5f, -0.3f, 420, {}},
};

class DrawOrderTest : public FrameRenderTest, public ::testing::WithParamInterface<CViewCase> {};

// Drawing the bright floor last and the dim floor only around the shadows must leave every
// pixel and every depth exactly as the floor-first order does.
TEST_P(DrawOrderTest, FloorLastDrawsThePixelsOfThePlainOrder) {
    const CViewCase& c = GetParam();
    for (CBodyPoint& p : view_->bodies[1].points) p.position = p.position + c.figureShift;
    view_->bodies[1].PlaceBoxes();
    Look(c.target, c.yaw, c.pitch, c.distance);
    renderer_->UsePlainOrder(true);
    Render(4, true);
    const CFrameCapture plain = shot_;
    renderer_->UsePlainOrder(false);
    Render(6, true);
    ASSERT_EQ(plain.rgb.size(), shot_.rgb.size());
    long differing = 0;
    for (std::size_t i = 0; i < plain.rgb.size(); ++i) differing += plain.rgb[i] != shot_.rgb[i] ? 1 : 0;
    EXPECT_EQ(differing, 0) << "colour bytes differ";
    EXPECT_TRUE(plain.depth == shot_.depth) << "depths differ";
}

INSTANTIATE_TEST_SUITE_P(Views, DrawOrderTest, ::testing::ValuesIn(kViewCases),
                         [](const ::testing::TestParamInfo<CViewCase>& info) { return info.param.name; });

}  // namespace
