// The real program in a real window on a private X server: what a frame
// shows, the frame-rate read-out, resizing, and keyboard and mouse input sent
// with xdotool. The world is read back through --dump-state.

#include <gtest/gtest.h>

#include <algorithm>

#include <GL/glu.h>

#include <cmath>
#include <cstdio>
#include <memory>
#include <string>

#include "support/shared_checks.h"
#include "support/window_capture.h"
#include "support/trace_reader.h"
#include "support/window_program.h"
#include "support/xvfb_server.h"
#include "world/body_view.h"

namespace {

using testing_support::Horizontal;
using testing_support::Image;
using testing_support::Pause;
using testing_support::Rgb;
using testing_support::RunWithoutDisplay;
using testing_support::StateDump;
using testing_support::WindowProgram;
using testing_support::XvfbServer;

Rgb PixelAt(const Image& image, int x, int y) {
    const unsigned char* p = image.At(x, y);
    return {p[0], p[1], p[2]};
}

/// Whole-window pixel of world point p with the camera of the dumped frame; false when out of view.
bool WindowPixel(const StateDump& d, const CVector& p, int& x, int& y) {
    GLdouble wx = 0, wy = 0, wz = 0;
    gluProject(p.x, p.y, p.z, d.modelView, d.projection, d.viewport, &wx, &wy, &wz);
    x = static_cast<int>(std::floor(wx));
    y = d.viewTop + static_cast<int>(std::floor(d.viewHeight - wy));
    return wz > 0 && wz < 1 && wx >= 0 && wx < d.viewWidth && wy >= 0 && wy < d.viewHeight;
}

/// The segment from the eye to p passes through an obstacle.
bool HiddenByObstacle(const CVector& eye, const CVector& p) {
    for (const CObstacleSpec& o : kObstacles) {
        double t0 = 0, t1 = 0.999;
        const double e[3] = {eye.x, eye.y, eye.z}, q[3] = {p.x, p.y, p.z};
        const double c[3] = {o.centre.x, o.centre.y, o.centre.z}, h[3] = {o.halfExtents.x, o.halfExtents.y,
                                                                           o.halfExtents.z};
        bool hit = true;
        for (int a = 0; a < 3 && hit; ++a) {
            const double d = q[a] - e[a];
            const double lo = c[a] - h[a], hi = c[a] + h[a];
            if (std::fabs(d) < 1e-12) {
                hit = e[a] > lo && e[a] < hi;
                continue;
            }
            double ta = (lo - e[a]) / d, tb = (hi - e[a]) / d;
            if (ta > tb) std::swap(ta, tb);
            t0 = std::max(t0, ta);
            t1 = std::min(t1, tb);
            hit = t0 < t1;
        }
        if (hit) return true;
    }
    return false;
}

bool NearAFigure(const StateDump& d, int x, int y, int radius) {
    for (int f = 0; f < 2; ++f) {
        for (int k = 0; k < 35; ++k) {
            if (!d.points[f][k].used) continue;
            if (std::abs(d.WindowX(f, k) - x) < radius && std::abs(d.WindowY(f, k) - y) < radius) return true;
        }
    }
    return false;
}

/// Inside an obstacle's footprint or the band its shadow throws past it.
bool UnderObstacleOrItsShadow(float x, float y) {
    for (const CObstacleSpec& o : kObstacles) {
        const float lift = 15.9f - (o.centre.z - o.halfExtents.z);
        if (x > o.centre.x - o.halfExtents.x - 1 && x < o.centre.x + o.halfExtents.x + 0.2f * lift + 1 &&
            y > o.centre.y - o.halfExtents.y - 1 && y < o.centre.y + o.halfExtents.y + 0.3f * lift + 1)
            return true;
    }
    return false;
}

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.start()) << "cannot start Xvfb";
        program_ = std::make_unique<WindowProgram>(server_.display());
    }
    void TearDown() override {
        program_.reset();
        server_.stop();
    }

    /// Runs a screenshot of frame `frames` and loads it with the state at exit.
    void Screenshot(int frames, Image& image, StateDump& state) {
        const std::string png = program_->Dir() + "/shot.png";
        ASSERT_TRUE(program_->Start({"--screenshot", png, "--frames", std::to_string(frames)}));
        ASSERT_EQ(program_->Wait(120), 0) << program_->Stderr();
        ASSERT_TRUE(image.Load(png));
        ASSERT_TRUE(testing_support::ReadStateDump(program_->DumpPath(), state));
        ASSERT_EQ(state.frameCount, frames);
    }

    int WhiteTextPixels(const Image& image, const StateDump& state) const {
        int white = 0;
        for (int y = state.viewTop + 4; y < state.viewTop + 34; ++y) {
            for (int x = 4; x < 140; ++x) {
                const Rgb c = PixelAt(image, x, y);
                if (c.r > 200 && c.g > 200 && c.b > 200) ++white;
            }
        }
        return white;
    }

    XvfbServer server_;
    std::unique_ptr<WindowProgram> program_;
};

TEST(WindowProgramStart, WithoutADisplaySaysSoInOneLine) {
    std::string output;
    EXPECT_EQ(RunWithoutDisplay("", output), 1);
    EXPECT_NE(output.find("DISPLAY"), std::string::npos) << output;
    ASSERT_FALSE(output.empty());
    EXPECT_EQ(output.find('\n'), output.size() - 1) << "one line: " << output;
}

TEST(WindowProgramStart, BadOptionsSayWhatIsWrongBeforeOpeningAWindow) {
    struct Case { const char* arguments; const char* mentions; };
    const Case cases[] = {
        {"--bogus", "'--bogus'"},
        {"--screenshot /tmp/x.png --frames none", "--frames"},
        {"--screenshot /tmp/x.png --frames 0", "--frames"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.arguments);
        // No display at all: a bad option must be reported before the window is tried.
        std::string output;
        EXPECT_EQ(RunWithoutDisplay(c.arguments, output), 2);
        EXPECT_NE(output.find(c.mentions), std::string::npos) << output;
        EXPECT_EQ(output.find("DISPLAY"), std::string::npos) << output;
        EXPECT_EQ(std::count(output.begin(), output.end(), '\n'), 1) << output;
    }
}

TEST_F(WindowTest, FrameShowsFloorShadowsFiguresAndObstacles) {
    Image image;
    StateDump d;
    ASSERT_NO_FATAL_FAILURE(Screenshot(60, image, d));
    EXPECT_EQ(image.width, 800);
    EXPECT_EQ(image.height, 830);
    EXPECT_GT(d.viewTop, 0) << "the menu bar sits above the view";

    // Checkerboard: neighbouring clear squares in the two grey levels; remember each level.
    double litSum[2] = {0, 0};
    int litCount[2] = {0, 0}, pairs = 0;
    for (int i = 0; i < 10; ++i) {
        for (int j = -5; j < 4; ++j) {
            const CVector a{10.0f * j + 5, 10.0f * (i - 5) + 5, 16}, b{a.x + 10, a.y, 16};
            int ax = 0, ay = 0, bx = 0, by = 0;
            if (UnderObstacleOrItsShadow(a.x, a.y) || UnderObstacleOrItsShadow(b.x, b.y)) continue;
            if (!WindowPixel(d, a, ax, ay) || !WindowPixel(d, b, bx, by)) continue;
            if (HiddenByObstacle(d.cameraEye, a) || HiddenByObstacle(d.cameraEye, b)) continue;
            if (NearAFigure(d, ax, ay, 60) || NearAFigure(d, bx, by, 60)) continue;
            const Rgb ca = PixelAt(image, ax, ay), cb = PixelAt(image, bx, by);
            const bool aLight = (i + j + 5) % 2 == 0;
            const Rgb& light = aLight ? ca : cb;
            const Rgb& dark = aLight ? cb : ca;
            EXPECT_TRUE(light.Neutral() && dark.Neutral()) << i << ", " << j;
            EXPECT_GT(light.Lum(), dark.Lum() + 8) << i << ", " << j;
            litSum[0] += light.Lum(), ++litCount[0];
            litSum[1] += dark.Lum(), ++litCount[1];
            ++pairs;
        }
    }
    ASSERT_GE(pairs, 3);

    // Shadows: where the light through a figure point meets the floor, the floor is dimmer.
    const CVector L{-0.18814418f, -0.28221625f, -0.94072086f};
    int shadowSamples = 0, darker = 0;
    for (int f = 0; f < 2; ++f) {
        for (int k = 0; k < 35; ++k) {
            const CVector p = d.points[f][k].position;
            if (!d.points[f][k].used || p.z > 14) continue;
            const CVector s{p.x - L.x / L.z * (p.z - 16), p.y - L.y / L.z * (p.z - 16), 16};
            int x = 0, y = 0;
            if (UnderObstacleOrItsShadow(s.x, s.y) || !WindowPixel(d, s, x, y) || HiddenByObstacle(d.cameraEye, s))
                continue;
            if (NearAFigure(d, x, y, 12)) continue;
            // Square (i, j) holds x, y with j = floor(x / 10), i = floor(y / 10) + 5; light when i + j + 5 is even.
            const int sum = static_cast<int>(std::floor(s.y / 10)) + static_cast<int>(std::floor(s.x / 10));
            const int level = sum % 2 == 0 ? 0 : 1;
            const double lit = litSum[level] / std::max(1, litCount[level]);
            ++shadowSamples;
            if (PixelAt(image, x, y).Lum() < 0.75 * lit) ++darker;
        }
    }
    ASSERT_GT(shadowSamples, 0);
    EXPECT_GE(darker * 2, shadowSamples) << darker << " of " << shadowSamples << " shadow samples are darker";

    // Figures in their colours around their points.
    for (int f = 0; f < 2; ++f) {
        int x0 = 10000, y0 = 10000, x1 = -1, y1 = -1;
        for (int k = 0; k < 35; ++k) {
            if (!d.points[f][k].used) continue;
            x0 = std::min(x0, d.WindowX(f, k)), x1 = std::max(x1, d.WindowX(f, k));
            y0 = std::min(y0, d.WindowY(f, k)), y1 = std::max(y1, d.WindowY(f, k));
        }
        int blue = 0, red = 0;
        for (int y = std::max(d.viewTop, y0 - 10); y < std::min(image.height, y1 + 10); ++y) {
            for (int x = std::max(0, x0 - 10); x < std::min(image.width, x1 + 10); ++x) {
                const Rgb c = PixelAt(image, x, y);
                if (c.b > 60 && c.b > 3 * c.r && c.b > 3 * c.g) ++blue;
                if (c.r > 60 && c.r > 3 * c.g && c.r > 3 * c.b) ++red;
            }
        }
        EXPECT_GT(blue, 10) << "figure " << f;
        EXPECT_GT(red, 10) << "figure " << f;
    }

    // Obstacle tops in grey, brighter than the floor.
    int tops = 0;
    for (const CObstacleSpec& o : kObstacles) {
        const CVector top{o.centre.x, o.centre.y, o.centre.z - o.halfExtents.z};
        int x = 0, y = 0;
        if (!WindowPixel(d, top, x, y) || NearAFigure(d, x, y, 40)) continue;
        const Rgb c = PixelAt(image, x, y);
        EXPECT_TRUE(c.Neutral()) << "obstacle at " << o.centre.x << ", " << o.centre.y;
        EXPECT_GT(c.Lum(), 80) << "obstacle at " << o.centre.x << ", " << o.centre.y;
        ++tops;
    }
    EXPECT_GE(tops, 2);
}

TEST_F(WindowTest, FrameRateAppearsInTheTwentyFirstFrame) {
    Image image;
    StateDump d;
    ASSERT_NO_FATAL_FAILURE(Screenshot(20, image, d));
    EXPECT_EQ(WhiteTextPixels(image, d), 0);
    program_ = std::make_unique<WindowProgram>(server_.display());
    ASSERT_NO_FATAL_FAILURE(Screenshot(21, image, d));
    EXPECT_GT(WhiteTextPixels(image, d), 15);
}

TEST_F(WindowTest, ResizeRecreatesTheContextAndKeepsDrawing) {
    ASSERT_TRUE(program_->Start({}));
    const std::string window = program_->WindowId();
    ASSERT_FALSE(window.empty()) << program_->Stderr();
    ASSERT_TRUE(program_->WaitForFrames(30));
    StateDump before;
    ASSERT_TRUE(program_->Dump(before));
    ASSERT_TRUE(program_->Xdotool("windowsize " + window + " 640 500"));

    // Keeps drawing: frames after the one that saw the new size.
    StateDump resized, after;
    ASSERT_TRUE(program_->WaitUntil([](const StateDump& d) { return d.viewWidth == 640; }, resized))
        << "the view never took the new size";
    ASSERT_TRUE(program_->WaitForFrames(resized.frameCount + 30));
    ASSERT_TRUE(program_->Dump(after));
    EXPECT_EQ(after.viewWidth, 640);
    EXPECT_EQ(after.viewHeight, 500 - after.viewTop);
    EXPECT_GT(after.glContexts, before.glContexts);
    testing_support::WindowPixels image;
    ASSERT_TRUE(testing_support::GrabWindow(server_.display(), window, image));
    EXPECT_EQ(image.width, 640);
    EXPECT_EQ(image.height, 500);
    int grey = 0, coloured = 0;
    for (int y = after.viewTop; y < image.height; ++y) {
        for (int x = 0; x < image.width; ++x) {
            const Rgb c = Rgb::Of(image.At(x, y));
            if (c.Neutral() && c.Lum() > 40) ++grey;
            if (c.r > 3 * c.b + 30 || c.g > 3 * c.b + 30) ++coloured;
        }
    }
    EXPECT_GT(grey, 10000) << "floor and obstacles";
    EXPECT_GT(coloured, 200) << "figures";
    EXPECT_EQ(program_->Stop(), 0) << program_->Stderr();
}

/// The program playing in its window, both figures landed and at rest.
class WindowInputTest : public WindowTest {
protected:
    void SetUp() override {
        WindowTest::SetUp();
        ASSERT_TRUE(program_->Start({}));
        window_ = program_->WindowId();
        ASSERT_FALSE(window_.empty()) << program_->Stderr();
        ASSERT_TRUE(program_->WaitForFiguresAtRest()) << "the figures did not come to rest";
    }

    void MoveTo(int x, int y) { ASSERT_TRUE(program_->Xdotool("mousemove --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y))); }
    /// Moves in steps, so the program sees the drag as a player's would be.
    void DragTo(int fromX, int fromY, int toX, int toY) {
        for (int i = 1; i <= 8; ++i) {
            MoveTo(fromX + (toX - fromX) * i / 8, fromY + (toY - fromY) * i / 8);
            Pause(30);
        }
    }
    StateDump Now() {
        StateDump d;
        EXPECT_TRUE(program_->Dump(d));
        return d;
    }
    /// The state once the view has seen the pointer at window pixel (x, y) in a drag.
    StateDump PointerSeenAt(int x, int y) {
        StateDump d;
        EXPECT_TRUE(program_->WaitUntil(
            [&](const StateDump& s) { return s.lastMouseX == x && s.lastMouseY == y - s.viewTop; }, d))
            << "the program never saw the pointer at " << x << ", " << y;
        return d;
    }
    /// The state once the view has handled the release that ends a drag.
    StateDump Released() {
        StateDump d;
        EXPECT_TRUE(program_->WaitUntil([](const StateDump& s) { return !s.dragActive; }, d))
            << "the program never saw the button come up";
        return d;
    }

    std::string window_;
};

float ScreenMove(const StateDump& a, const StateDump& b, int f, int k) {
    return std::hypot(static_cast<float>(b.WindowX(f, k) - a.WindowX(f, k)),
                      static_cast<float>(b.WindowY(f, k) - a.WindowY(f, k)));
}

TEST_F(WindowInputTest, HeldArrowKeyWalksFigureZero) {
    const StateDump d0 = Now();
    ASSERT_TRUE(program_->Xdotool("keydown Left"));
    // Held until the walk shows, with room to spare past the thresholds below.
    program_->WaitUntil([&](const StateDump& d) {
        return Horizontal(d.points[0][0].position - d0.points[0][0].position) > 4.0f && ScreenMove(d0, d, 0, 0) > 15.0f;
    });
    ASSERT_TRUE(program_->Xdotool("keyup Left"));
    const StateDump d1 = Now();
    EXPECT_GT(Horizontal(d1.points[0][0].position - d0.points[0][0].position), 3.0f);
    EXPECT_GT(ScreenMove(d0, d1, 0, 0), 10.0f) << "figure 0 moves on the screen";
}

TEST_F(WindowInputTest, PressDragAndReleaseMovesAPoint) {
    const StateDump d0 = Now();
    const int x = d0.WindowX(1, 2), y = d0.WindowY(1, 2);  // figure 1's head
    MoveTo(x, y);
    ASSERT_TRUE(program_->Xdotool("mousedown 1"));
    DragTo(x, y, x + 60, y - 20);
    PointerSeenAt(x + 60, y - 20);
    // The figure answers the grab (its posture lifts the held head for a while) and the camera glides
    // after it, both for as many ticks as the drag lasted; held still, the head settles under the
    // pointer, 63 pixels from where it started.
    const auto toPointer = [&](const StateDump& d) {
        return std::hypot(static_cast<float>(d.WindowX(1, 2) - (x + 60)), static_cast<float>(d.WindowY(1, 2) - (y - 20)));
    };
    const auto fromStart = [&](const StateDump& d) {
        return std::hypot(static_cast<float>(d.WindowX(1, 2) - x), static_cast<float>(d.WindowY(1, 2) - y));
    };
    StateDump held;
    program_->WaitUntil(
        [&](const StateDump& d) { return toPointer(d) < 0.5f * std::hypot(60.0f, 20.0f) && fromStart(d) > 30.0f; },
        held);
    EXPECT_TRUE(held.dragActive);
    EXPECT_EQ(held.selectedFigure, 1);
    EXPECT_TRUE(held.points[1][2].selected);
    EXPECT_LT(toPointer(held), 0.5f * std::hypot(60.0f, 20.0f));
    EXPECT_GT(fromStart(held), 30.0f);
    ASSERT_TRUE(program_->Xdotool("mouseup 1"));
    const StateDump d1 = Released();
    EXPECT_GT((d1.points[1][2].position - d0.points[1][2].position).Length(), 2.0f);
}

TEST_F(WindowInputTest, CtrlClickLocksAPointThatThenStaysPut) {
    const StateDump d0 = Now();
    MoveTo(d0.WindowX(0, 0), d0.WindowY(0, 0));  // figure 0's pelvis
    ASSERT_TRUE(program_->Xdotool("keydown ctrl click 1 keyup ctrl"));
    StateDump locked;
    program_->WaitUntil([](const StateDump& d) { return !d.dragActive && d.points[0][0].locked; }, locked);
    ASSERT_TRUE(locked.points[0][0].locked);
    EXPECT_FALSE(locked.points[0][0].selected);
    // The next update takes the locked point back to where the last one left it; from then on it stays.
    ASSERT_TRUE(program_->WaitForMoreFrames(5));
    locked = Now();
    // Player 1 tries to walk away for 50 ticks (a frame each).
    ASSERT_TRUE(program_->Xdotool("keydown Left"));
    ASSERT_TRUE(program_->WaitForMoreFrames(50));
    ASSERT_TRUE(program_->Xdotool("keyup Left"));
    const StateDump later = Now();
    EXPECT_TRUE(later.points[0][0].locked);
    EXPECT_LT((later.points[0][0].position - locked.points[0][0].position).Length(), 1e-4f);
}

TEST_F(WindowInputTest, RectangleDragSelectsThePointsInside) {
    const StateDump d0 = Now();
    ASSERT_EQ(d0.selectedFigure, 0);
    // From the top left corner of the view, empty wall, down to between figure 0's head and pelvis.
    const int splitY = (d0.WindowY(0, 2) + d0.WindowY(0, 0)) / 2;
    const int startY = d0.viewTop + 3;
    MoveTo(2, startY);
    ASSERT_TRUE(program_->Xdotool("mousedown 1"));
    DragTo(2, startY, d0.viewWidth - 2, splitY);
    PointerSeenAt(d0.viewWidth - 2, splitY);
    ASSERT_TRUE(program_->Xdotool("mouseup 1"));
    const StateDump d1 = Released();
    int inside = 0, outside = 0;
    for (int k = 0; k < 35; ++k) {
        if (!d0.points[0][k].used) continue;
        const int py = d1.WindowY(0, k);
        if (py < splitY - 8) {
            EXPECT_TRUE(d1.points[0][k].selected) << "point " << k << " above the edge";
            ++inside;
        } else if (py > splitY + 8) {
            EXPECT_FALSE(d1.points[0][k].selected) << "point " << k << " below the edge";
            ++outside;
        }
    }
    EXPECT_GT(inside, 0);
    EXPECT_GT(outside, 0);
    for (int k = 0; k < 35; ++k) EXPECT_FALSE(d1.points[1][k].selected) << "figure 1 is not edited";
}

TEST_F(WindowInputTest, ShiftDragMovesAWholeFigure) {
    const StateDump d0 = Now();
    const int x = d0.WindowX(1, 0), y = d0.WindowY(1, 0);  // figure 1's pelvis
    MoveTo(x, y);
    ASSERT_TRUE(program_->Xdotool("mousedown 1 keydown shift"));
    DragTo(x, y, x - 120, y);
    PointerSeenAt(x - 120, y);
    ASSERT_TRUE(program_->Xdotool("mouseup 1 keyup shift"));
    const StateDump d1 = Released();
    EXPECT_EQ(d1.selectedFigure, 1);
    EXPECT_GT(Horizontal(d1.points[1][0].position - d0.points[1][0].position), 3.0f);
    EXPECT_LT(Horizontal(d1.points[0][0].position - d0.points[0][0].position), 1.5f);
}

}  // namespace
