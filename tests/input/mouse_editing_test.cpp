// Mouse editing without a GL context: the view's stored matrices are filled
// with the closed form of gluPerspective(40, w/h, 1, 400) and gluLookAt.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>

#include "figure/room.h"
#include "input/mouse_editing.h"
#include "support/case_name.h"
#include "platform/fake_system.h"
#include "world/body_view.h"
#include "world/profile.h"

namespace {

constexpr int kWidth = 800;
constexpr int kHeight = 600;

struct V3 {
    double x, y, z;
};
V3 Sub(V3 a, V3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
V3 Cross(V3 a, V3 b) { return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x}; }
double Dot(V3 a, V3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
V3 Unit(V3 a) {
    const double l = std::sqrt(Dot(a, a));
    return {a.x / l, a.y / l, a.z / l};
}

/// The matrices a frame with this eye and target leaves behind (up is -z).
void SetCamera(CBodyView& view, V3 eye, V3 target) {
    view.viewWidth = kWidth;
    view.viewHeight = kHeight;
    const double f = 1.0 / std::tan(20.0 * M_PI / 180.0);
    const double aspect = static_cast<double>(kWidth) / kHeight, n = 1, far = 400;
    double* p = view.projectionMatrix;
    for (int i = 0; i < 16; ++i) p[i] = 0;
    p[0] = f / aspect;
    p[5] = f;
    p[10] = (far + n) / (n - far);
    p[11] = -1;
    p[14] = 2 * far * n / (n - far);

    const V3 fwd = Unit(Sub(target, eye));
    const V3 side = Unit(Cross(fwd, {0, 0, -1}));
    const V3 up = Cross(side, fwd);
    double* m = view.modelViewMatrix;
    for (int i = 0; i < 16; ++i) m[i] = 0;
    m[0] = side.x, m[4] = side.y, m[8] = side.z;
    m[1] = up.x, m[5] = up.y, m[9] = up.z;
    m[2] = -fwd.x, m[6] = -fwd.y, m[10] = -fwd.z;
    m[12] = -Dot(side, eye), m[13] = -Dot(up, eye), m[14] = Dot(fwd, eye);
    m[15] = 1;
    view.viewport[0] = 0, view.viewport[1] = 0, view.viewport[2] = kWidth, view.viewport[3] = kHeight;
}

class MouseEditingTest : public ::testing::Test {
protected:
    void SetUp() override {
        view_ = std::make_unique<CBodyView>(system_, profile_);
        // Eye 100 in front of the origin along -y: screen right is -x, screen up is -z.
        SetCamera(*view_, {0, -100, 0}, {0, 0, 0});
        // Every used point out of the way, in the lower right corner of the view.
        for (CBody& body : view_->bodies) {
            for (int k = 0; k < kPointCount; ++k) {
                if (body.points[k].used) body.SetPointPosition(k, {-30, 0, 20});
            }
        }
    }

    /// Puts point k of figure f where it projects to view pixel (x, y), at distance 100 from the eye.
    void Place(int f, int k, float x, float y) {
        view_->bodies[f].SetPointPosition(k, view_->UnprojectFromWindow(x, y, Depth()));
    }
    float Depth() const { return view_->ProjectToWindow({0, 0, 0}).z; }
    CVector Screen(int f, int k) const { return view_->ProjectToWindow(view_->bodies[f].points[k].position); }
    CBodyPoint& Point(int f, int k) { return view_->bodies[f].points[k]; }

    void Click(int x, int y, bool ctrl = false) {
        OnLButtonDown(*view_, ctrl, {x, y});
        OnLButtonUp(*view_, ctrl, {x, y});
    }

    platform::FakeSystem system_;
    CFixedProfile profile_{1, 1};
    std::unique_ptr<CBodyView> view_;
};

TEST_F(MouseEditingTest, ClickPicksTheNearestPointWithinTwentyPixels) {
    Place(0, 1, 400, 300);
    Place(1, 2, 405, 300);
    OnLButtonDown(*view_, false, {404, 300});
    EXPECT_TRUE(view_->pickHit);
    EXPECT_TRUE(view_->DragActive());
    EXPECT_TRUE(system_.captured);
    EXPECT_EQ(view_->selectedFigure, 1);
    EXPECT_TRUE(Point(1, 2).selected);
    EXPECT_FALSE(Point(0, 1).selected);
    OnLButtonUp(*view_, false, {404, 300});
    EXPECT_FALSE(view_->DragActive());
    EXPECT_FALSE(system_.captured);
    EXPECT_FALSE(view_->pickHit);
    EXPECT_TRUE(Point(1, 2).selected) << "a click on a point is no rectangle";
}

TEST_F(MouseEditingTest, ExactTieGoesToFigureZeroThenTheLowerIndex) {
    Place(1, 0, 400, 300);
    Place(0, 3, 400, 300);
    Place(0, 2, 400, 300);
    view_->selectedFigure = 1;
    Click(400, 300);
    EXPECT_EQ(view_->selectedFigure, 0);
    EXPECT_TRUE(Point(0, 2).selected);
    EXPECT_FALSE(Point(0, 3).selected);
    EXPECT_FALSE(Point(1, 0).selected);
}

TEST_F(MouseEditingTest, ClickOnEmptySpaceClearsOnlyTheCurrentFiguresSelection) {
    Point(0, 2).selected = 1;
    Point(1, 2).selected = 1;
    view_->selectedFigure = 0;
    Place(0, 1, 400, 300);
    OnLButtonDown(*view_, false, {400, 321});  // 21 pixels off
    EXPECT_FALSE(view_->pickHit);
    EXPECT_EQ(view_->selectedFigure, 0);
    EXPECT_FALSE(Point(0, 2).selected);
    EXPECT_TRUE(Point(1, 2).selected);
}

TEST_F(MouseEditingTest, EmptySlotsAndPointsBehindTheEyeAreNeverPicked) {
    // Look straight at the spot where every empty slot sits.
    SetCamera(*view_, {-1000, -100, 0}, {-1000, 0, 0});
    ASSERT_FALSE(Point(0, 4).used);
    const CVector empty = view_->ProjectToWindow(Point(0, 4).position);
    ASSERT_NEAR(empty.x, 400, 0.5);
    // A used point 100 behind the eye projects, mirrored, onto the same pixel.
    view_->bodies[1].SetPointPosition(0, {-1000, -200, 0});
    ASSERT_NEAR(Screen(1, 0).x, 400, 0.5);
    Click(400, 300);
    EXPECT_FALSE(view_->pickHit);
    for (int f = 0; f < 2; ++f) {
        for (int k = 0; k < kPointCount; ++k) EXPECT_FALSE(Point(f, k).selected) << f << " " << k;
    }
}

TEST_F(MouseEditingTest, CtrlClickTogglesTheLock) {
    struct Case {
        bool selected, locked;
        bool lockedAfter, selectedAfter;
    };
    const Case cases[] = {
        {false, false, true, false},  // plain point: locked, not selected
        {false, true, false, false},  // locked point: unlocked
        {true, false, false, true},   // selected point: left unlocked, the group kept
    };
    for (const Case& c : cases) {
        Place(0, 1, 400, 300);
        Point(0, 1).selected = c.selected;
        Point(0, 1).locked = c.locked;
        Point(0, 2).selected = 1;
        Click(400, 300, true);
        EXPECT_EQ(Point(0, 1).locked != 0, c.lockedAfter) << c.selected << c.locked;
        EXPECT_EQ(Point(0, 1).selected != 0, c.selectedAfter) << c.selected << c.locked;
        EXPECT_EQ(Point(0, 2).selected != 0, c.selected) << "the rest of the selection";
    }
}

TEST_F(MouseEditingTest, DragMovesSelectedPointsWithThePointerAtTheirDepth) {
    Place(0, 1, 400, 300);
    Place(0, 2, 300, 200);
    Point(0, 1).selected = 1;
    Point(0, 2).selected = 1;
    const float depth2 = Screen(0, 2).z;
    OnLButtonDown(*view_, false, {400, 300});  // on a selected group: both stay selected
    ASSERT_TRUE(Point(0, 2).selected);
    OnMouseMove(*view_, false, {420, 290});
    OnMouseMove(*view_, false, {430, 280});
    EXPECT_NEAR(Screen(0, 1).x, 430, 0.01);
    EXPECT_NEAR(Screen(0, 1).y, 280, 0.01);
    EXPECT_NEAR(Screen(0, 2).x, 330, 0.01);
    EXPECT_NEAR(Screen(0, 2).y, 180, 0.01);
    EXPECT_NEAR(Screen(0, 2).z, depth2, 1e-6);
    EXPECT_EQ(Point(0, 2).prevPosition, Point(0, 2).position) << "no velocity from the drag";
    OnLButtonUp(*view_, false, {430, 280});
}

TEST_F(MouseEditingTest, ShiftDragMovesTheWholeFigure) {
    Place(1, 0, 400, 300);
    const CVector before1 = Point(1, 20).position;
    const CVector before0 = Point(0, 20).position;
    OnLButtonDown(*view_, false, {400, 300});
    ASSERT_EQ(view_->selectedFigure, 1);
    OnMouseMove(*view_, true, {450, 300});
    // 50 pixels at the origin's depth, 100 from the eye: the world moves along -x.
    const CVector moved = Point(1, 20).position - before1;
    const float expected = static_cast<float>(2 * 100 * std::tan(20.0 * M_PI / 180.0) * 50 / kHeight);
    EXPECT_NEAR(moved.x, -expected, 1e-3);
    EXPECT_NEAR(moved.y, 0, 1e-3);
    EXPECT_NEAR(moved.z, 0, 1e-3);
    EXPECT_EQ(Point(0, 20).position, before0);
    EXPECT_EQ(Point(1, 20).velocity, CVector(0, 0, 0));
}

TEST_F(MouseEditingTest, RectangleSelectsExactlyThePointsStrictlyInside) {
    Place(0, 1, 150, 150);  // inside
    Place(0, 2, 100, 150);  // on the left edge: outside
    Place(0, 3, 250, 250);  // outside
    Point(0, 3).selected = 1;
    OnLButtonDown(*view_, false, {200, 200});  // empty space
    OnMouseMove(*view_, false, {100, 100});
    OnLButtonUp(*view_, false, {500, 500});  // the rectangle ends at the last move
    EXPECT_TRUE(Point(0, 1).selected);
    EXPECT_FALSE(Point(0, 2).selected);
    EXPECT_FALSE(Point(0, 3).selected);
    EXPECT_EQ(view_->pressPoint.x, 100);
    EXPECT_EQ(view_->lastMouse.x, 200);
}

TEST_F(MouseEditingTest, CtrlRectangleLocksInsideAndUnlocksOutside) {
    Place(0, 1, 150, 150);
    Place(0, 3, 250, 250);
    Point(0, 3).locked = 1;
    Point(0, 1).selected = 1;
    OnLButtonDown(*view_, false, {100, 100});
    OnMouseMove(*view_, false, {200, 200});
    OnLButtonUp(*view_, true, {200, 200});  // Ctrl counts at the release
    EXPECT_TRUE(Point(0, 1).locked);
    EXPECT_FALSE(Point(0, 3).locked);
    for (int k = 0; k < kPointCount; ++k) EXPECT_FALSE(Point(0, k).selected) << k;
}

TEST_F(MouseEditingTest, ZeroWidthRectangleSelectsNothing) {
    Place(0, 1, 150, 150);
    OnLButtonDown(*view_, false, {150, 100});
    OnMouseMove(*view_, false, {150, 200});
    OnLButtonUp(*view_, false, {150, 200});
    EXPECT_FALSE(Point(0, 1).selected);
}

TEST_F(MouseEditingTest, MotionWithoutTheButtonChangesNothing) {
    Place(0, 1, 400, 300);
    Point(0, 1).selected = 1;
    const CVector before = Point(0, 1).position;
    OnMouseMove(*view_, false, {420, 320});
    OnMouseMove(*view_, true, {440, 340});
    EXPECT_EQ(Point(0, 1).position, before);
    EXPECT_FALSE(view_->DragActive());
}

/// A drag far past one side of the room, with the point or the figure's extreme point on that side.
struct RoomBoundCase {
    const char* name;
    bool shift;        // the whole figure, else one point
    int dx, dy;        // pixels from the centre of the view
    char axis;         // 'x' or 'z'
    float bound;       // where the point or the extreme point ends
};

void PrintTo(const RoomBoundCase& c, std::ostream* os) { *os << c.name; }

// Screen right is -x, screen up is -z (toward the ceiling); 3000 pixels are some 360 units here.
const RoomBoundCase kRoomBoundCases[] = {
    {"PointPastTheRightWall", false, 3000, 0, 'x', -kWallLimit},
    {"PointPastTheLeftWall", false, -3000, 0, 'x', kWallLimit},
    {"PointThroughTheFloor", false, 0, 3000, 'z', kRestHeightZ},
    {"PointThroughTheCeiling", false, 0, -3000, 'z', kCeilingZ},
    {"FigurePastTheRightWall", true, 3000, 0, 'x', -kWallLimit},
    {"FigurePastTheLeftWall", true, -3000, 0, 'x', kWallLimit},
    {"FigureThroughTheFloor", true, 0, 3000, 'z', kRestHeightZ},
    {"FigureThroughTheCeiling", true, 0, -3000, 'z', kCeilingZ},
};

class DragInsideTheRoom : public MouseEditingTest, public ::testing::WithParamInterface<RoomBoundCase> {};

float On(const CVector& p, char axis) { return axis == 'x' ? p.x : p.z; }

TEST_P(DragInsideTheRoom, StopsAtTheRoomsBoundsAndKeepsTheFiguresShape) {
    const RoomBoundCase& c = GetParam();
    // Figure 0 stands around the origin, a unit between neighbouring points.
    CBody& body = view_->bodies[0];
    for (int k = 0; k < kPointCount; ++k) {
        if (body.points[k].used) body.SetPointPosition(k, {static_cast<float>(k % 5) - 2, 0, static_cast<float>(k / 5) - 2});
    }
    Place(0, 1, 400, 300);
    const CVector before[2] = {Point(0, 1).position, Point(0, 2).position};
    OnLButtonDown(*view_, false, {400, 300});
    ASSERT_TRUE(view_->pickHit);
    // In steps, as a pointer goes, past the bound and on.
    for (int step = 1; step <= 10; ++step) OnMouseMove(*view_, c.shift, {400 + c.dx * step / 10, 300 + c.dy * step / 10});
    OnLButtonUp(*view_, false, {400 + c.dx, 300 + c.dy});

    float extreme = On(Point(0, 1).position, c.axis);
    for (int k = 0; k < kPointCount; ++k) {
        if (!body.points[k].used) continue;
        const CVector& p = body.points[k].position;
        EXPECT_TRUE(p.IsFinite()) << k;
        EXPECT_GE(p.x, -kWallLimit) << k;
        EXPECT_LE(p.x, kWallLimit) << k;
        EXPECT_GE(p.z, kCeilingZ) << k;
        EXPECT_LE(p.z, kRestHeightZ) << k;
        if (c.shift) extreme = c.bound < 0 ? std::min(extreme, On(p, c.axis)) : std::max(extreme, On(p, c.axis));
    }
    EXPECT_FLOAT_EQ(extreme, c.bound) << "the drag stopped short of the bound";
    if (c.shift) {
        const CVector shape = Point(0, 2).position - Point(0, 1).position;
        EXPECT_NEAR((shape - (before[1] - before[0])).Length(), 0, 1e-4) << "the figure changed shape";
    }
}

INSTANTIATE_TEST_SUITE_P(Drags, DragInsideTheRoom, ::testing::ValuesIn(kRoomBoundCases), testing_support::NameName());

}  // namespace
