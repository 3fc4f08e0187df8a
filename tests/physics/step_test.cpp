// One update of one figure: integration at the start, friction, damping,
// gravity and the room at the end, and the recentring bracket of shaping passes.

#include <gtest/gtest.h>

#include "figure/body.h"
#include "platform/fake_system.h"
#include "world/body_view.h"
#include "world/profile.h"

namespace {

class StepTest : public ::testing::Test {
protected:

    /// Puts point i at p at rest, as if it ended the last update there.
    void PlaceAtRest(int i, const CVector& p) {
        body.SetPointPosition(i, p);
        body.points[i].velocity = {0, 0, 0};
        body.points[i].prevVelocity = {0, 0, 0};
    }

    /// Integration and the end of an update, without the solver iterations between them.
    void BareUpdate(bool dragging = false) {
        body.selectionHeld = dragging;
        body.Integrate();
        body.FinishStep(room);
    }

    CRoom room;  // empty; a test may turn its gravity off
    CBody body;
};

TEST_F(StepTest, FreeFallGainsGravityEveryUpdate) {
    body.Translate(0, 0, -50);
    body.StopMotion();
    const float startZ = body.points[2].position.z;
    for (int n = 1; n <= 20; ++n) {
        BareUpdate();
        for (int i = 0; i < kPointCount; ++i) {
            if (!body.points[i].used) continue;
            EXPECT_NEAR(body.points[i].velocity.z, 0.04f * (n - 1), 1e-4f) << "update " << n;
            EXPECT_EQ(body.points[i].velocity.x, 0.0f);
        }
    }
    // Where update n ends, before its gravity: 0.04 * (0 + 1 + ... + (n - 1)).
    EXPECT_NEAR(body.points[2].prevPosition.z, startZ + 0.04f * 190, 1e-3f);
}

TEST_F(StepTest, NoGravityWithoutTheOption) {
    room.useGravity = false;
    const CBody start = body;
    for (int n = 0; n < 5; ++n) BareUpdate();
    for (int i = 0; i < kPointCount; ++i) {
        EXPECT_EQ(body.points[i].position, start.points[i].position);
    }
}

TEST_F(StepTest, IntegrateMovesByVelocityAndClampsAtTheFloor) {
    struct Case {
        float z;
        float vz;
        float expectedZ;
        bool grounded;
    };
    const Case cases[] = {
        {15.5f, 0.0f, 15.3f, true},   // below the floor clamp
        {15.3f, 0.0f, 15.3f, false},  // exactly on it: not marked
        {15.0f, 0.0f, 15.0f, false},
        {15.2f, 0.3f, 15.3f, true},   // carried through by its velocity
        {15.0f, -1.0f, 14.0f, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.z);
        CBodyPoint& p = body.points[0];
        p.position = {1.0f, 2.0f, c.z};
        p.velocity = {0.25f, 0.0f, c.vz};
        p.grounded = 1;
        p.touching = 1;
        body.Integrate();
        EXPECT_FLOAT_EQ(p.position.x, 1.25f);
        EXPECT_EQ(p.position.z, c.expectedZ);
        EXPECT_EQ(p.grounded, c.grounded ? 1 : 0);
        EXPECT_EQ(p.touching, 0) << "contact flags describe one update only";
    }
}

TEST_F(StepTest, IntegrateHoldsLockedPointsAndSkipsEmptySlots) {
    body.points[0].position = {5, 5, 5};
    body.points[0].prevPosition = {1, 2, 3};
    body.points[0].velocity = {1, 1, 1};
    body.points[0].locked = 1;
    body.points[4].position = {0, 0, 20};
    body.points[4].velocity = {1, 1, 1};
    body.Integrate();
    EXPECT_EQ(body.points[0].position, CVector(1, 2, 3));
    EXPECT_EQ(body.points[4].position, CVector(0, 0, 20)) << "an empty slot is never touched";
    EXPECT_EQ(body.points[4].grounded, 0);
}

TEST_F(StepTest, FrictionKeepsPartOfAContactPointsDisplacement) {
    room.useGravity = false;
    struct Case {
        int point;
        bool grounded;
        bool touching;
        float keptHorizontal;
        float keptVertical;
    };
    const Case cases[] = {
        {22, true, false, 0.5f, 0.2f},  // heel on the floor grips
        {28, false, true, 0.5f, 0.2f},  // toe against a box
        {23, true, true, 0.5f, 0.2f},
        {0, true, false, 0.5f, 0.99f},  // other points slide vertically
        {2, false, true, 0.5f, 0.99f},
        {13, false, false, 1.0f, 1.0f},  // no contact, no friction
    };
    const CVector start{3, 4, 5};
    const CVector move{0.2f, -0.1f, -0.3f};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.point);
        CBody b;
        CBodyPoint& p = b.points[c.point];
        p.prevPosition = start;
        p.position = start + move;
        p.grounded = c.grounded;
        p.touching = c.touching;
        b.FinishStep(room);
        EXPECT_NEAR(p.velocity.x, c.keptHorizontal * move.x, 1e-5f);
        EXPECT_NEAR(p.velocity.y, c.keptHorizontal * move.y, 1e-5f);
        EXPECT_NEAR(p.velocity.z, c.keptVertical * move.z, 1e-5f);
        EXPECT_EQ(p.prevPosition, p.position);
        EXPECT_EQ(p.prevVelocity, p.velocity);
    }
}

TEST_F(StepTest, AbruptVelocityChangesAreDamped) {
    room.useGravity = false;
    struct Case {
        float previous;
        float moved;
        float expected;
    };
    const Case cases[] = {
        {0.0f, 0.6f, 0.48f},   // change 0.6 > 0.5: scaled to 80 %
        {0.0f, 0.5f, 0.5f},    // exactly at the threshold: kept
        {0.0f, 0.501f, 0.8f * 0.501f},  // just above it: damped
        {0.3f, 0.9f, 0.72f},
        {0.9f, 0.9f, 0.9f},    // fast but steady
        {0.6f, -0.3f, -0.24f},  // reversal
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.moved);
        CBody b;
        CBodyPoint& p = b.points[1];
        p.prevPosition = {0, 0, 0};
        p.position = {c.moved, 0, 0};
        p.prevVelocity = {c.previous, 0, 0};
        b.FinishStep(room);
        EXPECT_FLOAT_EQ(p.velocity.x, c.expected);
        EXPECT_EQ(p.prevVelocity, p.velocity);
    }
}

TEST_F(StepTest, RoomClampTurnsIntoVelocityAwayFromTheWall) {
    room.useGravity = false;
    struct Case {
        CVector end;
        CVector clamped;
        CVector nextVelocity;
    };
    // The clamp distance of 3 shows up as velocity, damped to 80 % as an abrupt change.
    const Case cases[] = {
        {{52, 0, 0}, {49, 0, 0}, {-2.4f, 0, 0}},
        {{-52, 0, 0}, {-49, 0, 0}, {2.4f, 0, 0}},
        {{0, 52, 0}, {0, 49, 0}, {0, -2.4f, 0}},
        {{0, -52, 0}, {0, -49, 0}, {0, 2.4f, 0}},
        {{0, 0, -103}, {0, 0, -100}, {0, 0, 2.4f}},
        {{49, -49, -100}, {49, -49, -100}, {0, 0, 0}},  // on the limits: untouched
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.end.x + 10 * c.end.y + 100 * c.end.z);
        body = CBody();
        PlaceAtRest(1, c.end);
        body.FinishStep(room);
        EXPECT_EQ(body.points[1].position, c.clamped);
        EXPECT_EQ(body.points[1].prevPosition, c.end) << "the clamp acts after prevPosition";
        BareUpdate();
        EXPECT_NEAR(body.points[1].velocity.x, c.nextVelocity.x, 1e-5f);
        EXPECT_NEAR(body.points[1].velocity.y, c.nextVelocity.y, 1e-5f);
        EXPECT_NEAR(body.points[1].velocity.z, c.nextVelocity.z, 1e-5f);
    }
}

TEST_F(StepTest, LockedPointStaysAndGetsNoGravity) {
    CBodyPoint& p = body.points[12];
    const CVector held = p.position;
    p.locked = 1;
    p.velocity = {0.3f, 0.2f, 0.1f};
    for (int n = 0; n < 5; ++n) {
        body.Integrate();
        p.position += CVector(1, 1, 1);  // whatever the solver does in between
        body.FinishStep(room);
        EXPECT_EQ(p.position, held);
        EXPECT_EQ(p.velocity, CVector(0, 0, 0));
    }
}

TEST_F(StepTest, PointSelectedDuringADragEndsWhereItStarted) {
    CBodyPoint& p = body.points[13];
    const CVector start = p.position;
    p.selected = 1;
    p.velocity = {0.1f, 0, 0};
    body.selectionHeld = true;
    BareUpdate(true);
    EXPECT_EQ(p.position, start) << "held and no gravity";
    EXPECT_EQ(p.velocity, CVector(0, 0, 0));
    EXPECT_NEAR(body.points[12].position.z - body.points[12].prevPosition.z, 0.04f, 1e-6f)
        << "unselected points still fall";
}

TEST_F(StepTest, SelectedPointWithoutADragIsFree) {
    CBodyPoint& p = body.points[13];
    const CVector start = p.position;
    p.selected = 1;
    BareUpdate(false);
    EXPECT_NEAR(p.position.z, start.z + 0.04f, 1e-6f);
}

TEST_F(StepTest, CancelDriftRemovesTheMeanDisplacement) {
    body.SaveState();
    body.points[2].position += CVector(2, 0, 0);
    const CBody before = body;
    body.CancelDrift(false);
    for (int i = 0; i < kPointCount; ++i) {
        if (!body.points[i].used) continue;
        SCOPED_TRACE(i);
        const CVector d = body.points[i].position - before.points[i].position;
        EXPECT_NEAR(d.x, -0.1f, 1e-6f) << "2 over twenty points";
        EXPECT_EQ(d.y, 0.0f);
        EXPECT_EQ(d.z, 0.0f);
    }
}

TEST_F(StepTest, CancelDriftSparesPinnedPointsButCountsThem) {
    body.points[0].locked = 1;
    body.points[1].selected = 1;
    body.points[3].selected = 1;
    body.selectionHeld = true;
    body.SaveState();
    body.points[2].position += CVector(0, 4, 0);
    const CBody before = body;
    body.CancelDrift(false);
    for (int i = 0; i < kPointCount; ++i) {
        if (!body.points[i].used) continue;
        SCOPED_TRACE(i);
        const float expected = (i == 0 || i == 1 || i == 3) ? 0.0f : -0.2f;
        EXPECT_NEAR(body.points[i].position.y - before.points[i].position.y, expected, 1e-6f);
    }
    // A selection without a drag pins nothing.
    body.selectionHeld = false;
    body.SaveState();
    body.points[2].position += CVector(0, 4, 0);
    const CVector chest = body.points[1].position;
    body.CancelDrift(false);
    EXPECT_NEAR(body.points[1].position.y - chest.y, -0.2f, 1e-6f);
}

TEST_F(StepTest, CancelDriftCanLeaveTheFeetOutOfTheMean) {
    body.SaveState();
    for (int foot : {22, 23, 27, 28}) body.points[foot].position += CVector(0, 0, -1);
    CBody before = body;
    body.CancelDrift(true);
    for (int i = 0; i < kPointCount; ++i) {
        EXPECT_EQ(body.points[i].position, before.points[i].position) << "only feet moved";
    }
    // The pelvis moves by 1.6 among the sixteen other points; the feet follow the mean too.
    body.SaveState();
    body.points[0].position += CVector(1.6f, 0, 0);
    before = body;
    body.CancelDrift(true);
    for (int i = 0; i < kPointCount; ++i) {
        if (!body.points[i].used) continue;
        SCOPED_TRACE(i);
        EXPECT_NEAR(body.points[i].position.x - before.points[i].position.x, -0.1f, 1e-6f);
    }
}

TEST_F(StepTest, CancelDriftWithoutUsedPointsMovesNothing) {
    for (CBodyPoint& p : body.points) p.used = 0;
    body.SaveState();
    body.points[0].position += CVector(1, 0, 0);
    const CVector moved = body.points[0].position;
    body.CancelDrift(false);
    EXPECT_EQ(body.points[0].position, moved);
}

/// A figure stepped once in empty space, gravity off, against an other figure that
/// stays where it is; each case is compared with the same figure stepped without the disturbance.
class StepPassesTest : public StepTest {
protected:
    void SetUp() override {
        StepTest::SetUp();
        room.useGravity = false;
        control = body;
    }
    void StepBoth() {
        body.Step(other, room);
        control.Step(otherControl, room);
    }
    CBody control;
    CBody other;
    CBody otherControl;
};

TEST_F(StepPassesTest, StretchedLinkIsRestoredWithinOneUpdate) {
    body.SetPointPosition(13, body.points[13].position + CVector(-3, 0, 0));
    StepBoth();
    EXPECT_NEAR((body.points[13].position - body.points[12].position).Length(), body.restLength[17], 0.05f);
}

TEST_F(StepPassesTest, RestingPointIsPushedOutOfTheOtherFiguresBox) {
    // Only the pelvis is inside; the box's -x face is nearest.
    other.boxes[1].SetFrame(CAxes(), {0.2f, 0, 2.1f});
    other.boxes[1].SetSize(1, 1, 1, 0.5f);
    StepBoth();
    EXPECT_LT(body.points[0].position.x, control.points[0].position.x - 0.5f);
}

TEST_F(StepPassesTest, LimbLyingInTheOtherFiguresBoxIsLifted) {
    // A small box under the middle of the left upper fore limb (link 0), holding neither
    // end point: only the limb sampling can see it.
    const CVector mid = (body.points[10].position + body.points[11].position) * 0.5f;
    other.boxes[0].SetFrame(CAxes(), mid + CVector(0, 0, 0.25f));
    other.boxes[0].SetSize(0.3f, 0.3f, 0.3f, 0.1f);
    StepBoth();
    for (int i : {10, 11}) {
        SCOPED_TRACE(i);
        EXPECT_LT(body.points[i].position.z, control.points[i].position.z - 0.05f) << "up is -z";
    }
}

/// One update pass by pass, the limbs sampled on the iterations i with i % period == phase.
void StepOnSchedule(CBody& body, const CBody& other, CRoom& room, int period, int phase) {
    body.Integrate();
    for (int i = 0; i < 100; ++i) {
        body.SolveLinks();
        body.CollidePoints(&other, room);
        if (i % period == phase) {
            body.PlaceBoxes();
            body.CollideLimbs(&other, room);
        }
        body.SaveState();
        body.ShapeSkeleton();
        body.CancelDrift(false);
    }
    body.FinishStep(room);
    body.ControlPosture(other, room);
    body.PlaceBoxes();
    body.idle = 1;
}

TEST_F(StepPassesTest, LimbsAreSampledOnEveryFifthIterationEndingWithTheLast) {
    // The box under the left upper fore limb of the test above: every sampling moves the limb.
    const CVector mid = (body.points[10].position + body.points[11].position) * 0.5f;
    other.boxes[0].SetFrame(CAxes(), mid + CVector(0, 0, 0.25f));
    other.boxes[0].SetSize(0.3f, 0.3f, 0.3f, 0.1f);
    struct Case {
        const char* schedule;
        int period;
        int phase;
        bool matches;
    };
    const Case cases[] = {
        {"iterations 4, 9, ..., 99", 5, 4, true},
        {"iterations 0, 5, ..., 95", 5, 0, false},
        {"every fourth", 4, 3, false},
        {"every sixth", 6, 5, false},
        {"every iteration", 1, 0, false},
    };
    CBody stepped = body;
    stepped.Step(other, room);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.schedule);
        CBody scheduled = body;
        StepOnSchedule(scheduled, other, room, c.period, c.phase);
        bool same = true;
        for (int i = 0; i < kPointCount; ++i) {
            same = same && scheduled.points[i].position == stepped.points[i].position;
        }
        EXPECT_EQ(same, c.matches);
    }
}

TEST_F(StepPassesTest, HeldFigureSamplesItsLimbsInEveryIteration) {
    // Same box as above. While the other figure holds this one the limb sampling runs
    // 100 times instead of 20, so the links pull the limb back less between pushes.
    const CVector mid = (body.points[10].position + body.points[11].position) * 0.5f;
    for (CBody* o : {&other, &otherControl}) {
        o->boxes[0].SetFrame(CAxes(), mid + CVector(0, 0, 0.25f));
        o->boxes[0].SetSize(0.3f, 0.3f, 0.3f, 0.1f);
    }
    otherControl.leftGrabLatched = 1;  // link 0 is not a held link, box 0 not a holding box
    StepBoth();
    for (int i : {10, 11}) {
        SCOPED_TRACE(i);
        EXPECT_LT(control.points[i].position.z, body.points[i].position.z - 0.002f) << "held: lifted further";
    }
}

/// Two figures in the room, stepped the way the tick steps them.
class WorldStepTest : public ::testing::Test {
protected:
    void Update(int n) {
        for (int k = 0; k < n; ++k) {
            world.bodies[0].Step(world.bodies[1], world.room);
            world.bodies[1].Step(world.bodies[0], world.room);
        }
    }

    platform::FakeSystem system;
    CFixedProfile profile{0, 1};
    CBodyView world{system, profile};
};

TEST_F(WorldStepTest, StepMarksTheFigureIdleAndLeavesTheOtherAlone) {
    CBody& body = world.bodies[0];
    const CBody other = world.bodies[1];
    body.idle = 0;
    body.Step(world.bodies[1], world.room);
    EXPECT_EQ(body.idle, 1);
    for (int i = 0; i < kPointCount; ++i) {
        SCOPED_TRACE(i);
        EXPECT_EQ(world.bodies[1].points[i].position, other.points[i].position);
        EXPECT_EQ(world.bodies[1].points[i].velocity, other.points[i].velocity);
        EXPECT_EQ(world.bodies[1].points[i].prevPosition, other.points[i].prevPosition);
    }
}

TEST_F(WorldStepTest, LockedPointsStayThroughFullUpdates) {
    CBody& body = world.bodies[0];
    // Both ends of link 8 locked, one of them off its rest length.
    body.SetPointPosition(1, body.points[1].position + CVector(0, 0, -1.5f));
    body.SetLocked(0, true);
    body.SetLocked(1, true);
    const CVector pelvis = body.points[0].position;
    const CVector chest = body.points[1].position;
    for (int n = 0; n < 60; ++n) {
        Update(1);
        // The posture pass after the update may edit them; the next update starts from the hold.
        ASSERT_EQ(body.points[0].prevPosition, pelvis) << "update " << n;
        ASSERT_EQ(body.points[1].prevPosition, chest) << "update " << n;
        ASSERT_EQ(body.points[0].velocity, CVector(0, 0, 0));
        ASSERT_EQ(body.points[1].velocity, CVector(0, 0, 0));
        body.Integrate();
        ASSERT_EQ(body.points[0].position, pelvis);
        ASSERT_EQ(body.points[1].position, chest);
    }
}

TEST_F(WorldStepTest, EmptySlotsNeverChange) {
    const CBody start = world.bodies[1];
    Update(30);
    for (int i = 0; i < kPointCount; ++i) {
        if (start.points[i].used) continue;
        SCOPED_TRACE(i);
        const CBodyPoint& p = world.bodies[1].points[i];
        EXPECT_EQ(p.position, start.points[i].position);
        EXPECT_EQ(p.velocity, start.points[i].velocity);
        EXPECT_EQ(p.grounded, 0);
        EXPECT_EQ(p.touching, 0);
    }
}

TEST_F(WorldStepTest, FiguresLandOnTheFloorAndStayInTheRoom) {
    Update(300);
    for (const CBody& body : world.bodies) {
        for (int i = 0; i < kPointCount; ++i) {
            const CBodyPoint& p = body.points[i];
            if (!p.used) continue;
            SCOPED_TRACE(i);
            ASSERT_TRUE(p.position.IsFinite());
            EXPECT_LT(p.position.z, 16.0f) << "above the floor plane";
            EXPECT_LT(p.position.x, 50.0f) << "inside the walls";
            EXPECT_GT(p.position.x, -50.0f);
            EXPECT_LT(p.position.y, 50.0f);
            EXPECT_GT(p.position.y, -50.0f);
        }
    }
}

}  // namespace
