// The figure record: home pose, rest lengths, pair distances, and the
// operations that stop, move, turn and edit a figure.

#include <gtest/gtest.h>

#include "figure/body.h"

namespace {

// The home pose fills slots 0 to 3 and runs of four from 10, 15, 20 and 25. Slots 4 to 9, 14, 19
// and 24 are empty, and the tests below use 4, 5 and 9 as examples of that.
const int kUsedSlots[] = {0, 1, 2, 3, 10, 11, 12, 13, 15, 16, 17, 18, 20, 21, 22, 23, 25, 26, 27, 28};

bool IsListedSlot(int i) {
    for (int u : kUsedSlots) {
        if (u == i) return true;
    }
    return false;
}

// gtest builds a new fixture for each TEST_F, so every test starts from a default-constructed body
// and nothing leaks from one test to the next.
class BodyTest : public ::testing::Test {
protected:
    CBody body;
};

TEST_F(BodyTest, HomePoseFillsExactlyTheTwentySlots) {
    for (int i = 0; i < kPointCount; ++i) {
        SCOPED_TRACE(i);
        const CBodyPoint& p = body.points[i];
        EXPECT_EQ(p.used, IsListedSlot(i) ? 1 : 0);
        if (!p.used) {
            EXPECT_EQ(p.homePosition, CVector(-1000, 0, 0));
        }
        // Checked for empty slots too: their position and prevPosition also sit at (-1000, 0, 0).
        EXPECT_EQ(p.position, p.homePosition);
        EXPECT_EQ(p.prevPosition, p.position);
        EXPECT_EQ(p.velocity, CVector(0, 0, 0));
        EXPECT_EQ(p.locked, 0);
        EXPECT_EQ(p.selected, 0);
        EXPECT_EQ(p.grounded, 0);
        EXPECT_EQ(p.touching, 0);
    }
    // The loop compares used points only with themselves, so these two written-out positions tie
    // the pose to fixed coordinates.
    EXPECT_EQ(body.points[0].homePosition, CVector(0, 0, 2.1f));
    EXPECT_EQ(body.points[23].homePosition, CVector(-2, -1, 13));
}

TEST_F(BodyTest, RightSideMirrorsTheLeft) {
    const int left[] = {10, 11, 12, 13, 20, 21, 22, 23};
    for (int l : left) {
        SCOPED_TRACE(l);
        const CVector a = body.points[l].homePosition;
        // The right-hand slot is the left one plus 5, and only x changes sign: slot 23 at (-2, -1,
        // 13) puts slot 28 at (2, -1, 13).
        const CVector b = body.points[l + 5].homePosition;
        EXPECT_EQ(b, CVector(-a.x, a.y, a.z));
    }
}

TEST_F(BodyTest, RestLengthsComeFromTheHomePose) {
    for (int k = 0; k < kLinkCount; ++k) {
        SCOPED_TRACE(k);
        const CLink& link = kLinks[k];
        // A link to an empty slot would get a rest length of about 1000, because that slot is
        // parked at x = -1000.
        EXPECT_TRUE(body.points[link.first].used && body.points[link.second].used);
        const float d = (body.points[link.first].homePosition - body.points[link.second].homePosition).Length();
        EXPECT_FLOAT_EQ(body.restLength[k], d);
    }
    struct Known {
        int link;
        float length;
    };
    // The loop above takes its expected lengths from the same home pose, so an edited pose would
    // still pass it. These fixed lengths catch such an edit.
    const Known known[] = {{8, 2.5f}, {17, 1}, {18, 1}, {19, 1.5f}, {20, 1.5f}, {16, 1.76f}, {26, 3.72f}};
    for (const Known& k : known) EXPECT_NEAR(body.restLength[k.link], k.length, 1e-5f) << k.link;
}

TEST_F(BodyTest, PairDistancesHoldHomeDistancesAtLeastOneHundredth) {
    for (int i = 0; i < kPointCount; ++i) {
        for (int j = 0; j < kPointCount; ++j) {
            // Runs over both (i, j) and (j, i) and over empty slots, so the whole table has to be
            // filled, not one triangle of it.
            EXPECT_EQ(body.pairDistance[i][j], body.HomeDistance(i, j));
            EXPECT_GE(body.pairDistance[i][j], 0.01f);
        }
    }
    // A point is at distance 0 from itself, and the floor raises that to 0.01, for an empty slot
    // such as 5 as well as for a used one such as 0.
    EXPECT_EQ(body.pairDistance[5][5], 0.01f);
    EXPECT_EQ(body.pairDistance[0][0], 0.01f);
    EXPECT_EQ(body.pairDistance[4][9], 0.01f) << "two empty slots share one home position";
    EXPECT_NEAR(body.pairDistance[0][1], 2.5f, 1e-6f);
}

TEST_F(BodyTest, BoxesStartUnplaced) {
    for (const CBox& box : body.boxes) {
        EXPECT_EQ(box.placed, 0);
        EXPECT_EQ(box.innerMax, CVector(0.5f, 0.5f, 1));
    }
}

TEST_F(BodyTest, TurnAroundTwiceRestoresEveryPosition) {
    // Gives the turn a velocity to clear; without it the zero check at the end would pass even if
    // TurnAround left velocities alone.
    body.points[1].velocity = {0.1f, 0.2f, 0.3f};
    const CBody start = body;
    body.TurnAround();
    EXPECT_EQ(body.points[2].position, CVector(0, 0.34f, -3));
    EXPECT_EQ(body.points[4].position, CVector(-1000, 0, 0)) << "empty slots stay";
    body.TurnAround();
    for (int i = 0; i < kPointCount; ++i) {
        // Compared exactly, not within a tolerance: two turns may leave no rounding behind. The
        // turn also brings prevPosition up to position, so it adds no motion.
        EXPECT_EQ(body.points[i].position, start.points[i].position);
        EXPECT_EQ(body.points[i].prevPosition, start.points[i].position);
        EXPECT_EQ(body.points[i].velocity, CVector(0, 0, 0));
        EXPECT_EQ(body.points[i].homePosition, start.points[i].homePosition);
    }
}

TEST_F(BodyTest, StopMotionKeepsALockedPointsHold) {
    const CVector held = body.points[12].position;
    body.SetLocked(12, true);
    // The locked point is displaced without touching prevPosition, so the two differ when
    // StopMotion runs.
    body.points[12].position = held + CVector(1, 0, 0);
    body.points[12].velocity = {1, 0, 0};
    body.points[13].position += CVector(0, 1, 0);
    body.points[13].velocity = {0, 1, 0};
    body.StopMotion();
    // For the locked point prevPosition stays at the held spot, while for the free point 13 it
    // catches up with the moved position. Both velocities go to zero.
    EXPECT_EQ(body.points[12].prevPosition, held);
    EXPECT_EQ(body.points[12].velocity, CVector(0, 0, 0));
    EXPECT_EQ(body.points[13].prevPosition, body.points[13].position);
    EXPECT_EQ(body.points[13].velocity, CVector(0, 0, 0));
}

TEST_F(BodyTest, TranslateKeepsPrevPositionSoTheMoveBecomesVelocity) {
    body.points[0].velocity = {0.5f, 0, 0};
    const CBody start = body;
    body.Translate(1, 2, 3);
    for (int i = 0; i < kPointCount; ++i) {
        SCOPED_TRACE(i);
        const CBodyPoint& p = body.points[i];
        if (p.used) {
            EXPECT_EQ(p.position, start.points[i].position + CVector(1, 2, 3));
            // The stored velocity is zeroed, even the 0.5 set on point 0. The move survives only
            // as position minus prevPosition, here (1, 2, 3).
            EXPECT_EQ(p.velocity, CVector(0, 0, 0));
        } else {
            // Empty slots must not travel with the figure; they stay parked at their home
            // position.
            EXPECT_EQ(p.position, start.points[i].position);
        }
        EXPECT_EQ(p.prevPosition, start.points[i].prevPosition);
    }
}

TEST_F(BodyTest, NudgeRespectsPins) {
    struct Case {
        bool locked;
        bool selected;
        bool drag;
        bool moves;
    };
    // A nudge is refused when the point is locked, or when it is selected while the selection is
    // held. Either selection or drag alone does not stop it.
    const Case cases[] = {
        {false, false, false, true},
        {false, true, false, true},   // selected, no drag
        {false, true, true, false},   // selected during a drag
        {false, false, true, true},
        {true, false, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        CBody b;
        CBodyPoint& p = b.points[kHead];
        p.position = {1, 2, 3};
        p.prevPosition = {1, 2, 3};
        p.velocity = {0, 0, 0};
        p.locked = c.locked;
        p.selected = c.selected;
        // The hold flag belongs to the body, not to the point, so it affects the selected points
        // only.
        b.selectionHeld = c.drag;
        b.Nudge(kHead, {0.5f, 0, 0});
        EXPECT_EQ(p.position, c.moves ? CVector(1.5f, 2, 3) : CVector(1, 2, 3));
        // Nudge changes the position alone; prevPosition and velocity keep their values whether or
        // not the point moves.
        EXPECT_EQ(p.prevPosition, CVector(1, 2, 3));
        EXPECT_EQ(p.velocity, CVector(0, 0, 0));
    }
}

TEST_F(BodyTest, PointAccessors) {
    body.points[3].velocity = {1, 1, 1};
    body.SetPointPosition(3, {4, 5, 6});
    EXPECT_EQ(body.GetPointPosition(3), CVector(4, 5, 6));
    EXPECT_EQ(body.points[3].prevPosition, CVector(4, 5, 6)) << "the jump carries no velocity";
    body.SetSelected(3, true);
    EXPECT_TRUE(body.IsSelected(3));
    // Selection alone does not pin a point. It does so only while selectionHeld is set, whereas a
    // lock pins at once, as point 2 shows with the hold off.
    EXPECT_FALSE(body.IsPinned(3));
    body.selectionHeld = 1;
    EXPECT_TRUE(body.IsPinned(3));
    body.selectionHeld = 0;
    body.SetLocked(2, true);
    EXPECT_TRUE(body.IsPinned(2));
    body.ClearSelection();
    EXPECT_FALSE(body.IsSelected(3));
}

TEST_F(BodyTest, ResetRestoresTheHomePoseAndClearsSelection) {
    const CBody home;
    body.Translate(5, 5, 5);
    body.SetLocked(1, true);
    body.SetSelected(2, true);
    // The two tables are spoiled as well, to show that Reset rebuilds the derived lengths and
    // distances and not just the points.
    body.restLength[3] = 99;
    body.pairDistance[0][1] = 99;
    body.Reset();
    for (int i = 0; i < kPointCount; ++i) {
        EXPECT_EQ(body.points[i].position, home.points[i].position);
        EXPECT_EQ(body.points[i].locked, 0);
        EXPECT_EQ(body.points[i].selected, 0);
    }
    EXPECT_EQ(body.restLength[3], home.restLength[3]);
    EXPECT_EQ(body.pairDistance[0][1], home.pairDistance[0][1]);
}

// This is where BuildShape differs from Reset, which clears the selection.
TEST_F(BodyTest, BuildShapeKeepsTheSelection) {
    body.SetSelected(2, true);
    body.BuildShape();
    EXPECT_TRUE(body.IsSelected(2));
}

TEST_F(BodyTest, FootPoints) {
    for (int i = 0; i < kPointCount; ++i) {
        // Foot points are the last two slots of the run from 20 and their mirrored partners 5
        // higher; every other slot, empty ones included, must answer false.
        EXPECT_EQ(IsFootPoint(i), i == 22 || i == 23 || i == 27 || i == 28) << i;
    }
}

}  // namespace
