// Player actions on a figure in its home pose: which points each action moves,
// by how much relative to the rest of the figure, and for how many updates.

#include <gtest/gtest.h>

#include "support/shared_checks.h"
#include "support/vector_expect.h"

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>

#include "figure/body.h"

namespace {

// Applies single actions to a default-built CBody and compares its points with a copy taken just
// before the call. Many checks measure a point against one the action leaves alone, because
// recentring may shift the whole figure and would blur absolute positions. Mean checks that
// recentring separately: it averages the used slots only and needs at least one of them. Exact
// comparisons are kept for points that must not move at all, and ExpectVectorNear takes the
// computed shifts.
CVector Mean(const CBody& b) {
    CVector sum{0, 0, 0};
    int n = 0;
    for (const CBodyPoint& p : b.points) {
        if (!p.used) continue;
        sum += p.position;
        ++n;
    }
    return sum / static_cast<float>(n);
}


using testing_support::HomeForward;

/// A unit horizontal direction whose normalised x is exactly `x` (searched
/// over neighbouring y), so thresholds can be hit on the dot.
CVector DirectionWithUnitX(float x, float ySign) {
    // On paper this y already gives a unit vector, but rounding in the root and in Normalized can
    // leave x a last bit off, hence the search below.
    const float y0 = ySign * std::sqrt(1.0f - x * x);
    float a = y0, b = y0;
    // Both ends start at y0 and walk apart one representable float per round, so the match
    // returned is among the closest to y0.
    for (int k = 0; k < 4000; ++k) {
        for (float y : {a, b}) {
            const CVector d{x, y, 0};
            if (d.Normalized().x == x) return d;
        }
        // The targets 2 and -2 lie outside the range of a unit component, so the two walks keep
        // going in opposite directions.
        a = std::nextafter(a, 2.0f);
        b = std::nextafter(b, -2.0f);
    }
    // A non-fatal failure is used because the fatal assertions cannot appear in a function that
    // returns a value.
    ADD_FAILURE() << "no direction with unit x " << x;
    return {x, y0, 0};
}

class Actions : public ::testing::Test {
protected:
    // GoogleTest builds a new fixture for each test, so both figures start afresh and no latch or
    // counter carries over.
    CBody body;
    CBody other;

    CVector P(int i) const { return body.points[i].position; }
    // The difference cancels any shift shared by the whole figure, which leaves only what the
    // action did to i against j.
    CVector Rel(int i, int j) const { return P(i) - P(j); }
    void Ground(int i) { body.points[i].grounded = 1; }
    // Gives a Move its support through the left foot (22, 23) and the right foot (27, 28).
    void StandOnFeet() {
        for (int i : {22, 23, 27, 28}) Ground(i);
    }
};

// --- Move request ---

TEST_F(Actions, ClearMoveMarksTheFigureIdleWithNoRequest) {
    body.idle = 0;
    body.moveDir = {1, 0, 0};
    body.ClearMove();
    EXPECT_EQ(body.idle, 1);
    EXPECT_EQ(body.moveDir, CVector(0, 0, 0));
}

TEST_F(Actions, MoveIsIgnoredWithoutAnythingToPushAgainst) {
    body.ClearMove();
    body.points[29].grounded = 1;  // an empty slot gives no support
    const CBody before = body;
    body.Move({0, -1, 0});
    EXPECT_EQ(body.idle, 1);
    EXPECT_EQ(body.moveDir, CVector(0, 0, 0));
    for (int i = 0; i < kPointCount; ++i) EXPECT_EQ(P(i), before.points[i].position) << i;
}

TEST_F(Actions, TouchingCountsAsSupportForAMove) {
    body.ClearMove();
    body.points[13].touching = 1;
    body.Move({0, -1, 0});
    EXPECT_EQ(body.idle, 0);
    EXPECT_EQ(body.moveDir, CVector(0, -1, 0));
}

TEST_F(Actions, PushMovesTheUpperBodyAndGroundedPointsEightTimesAsFar) {
    StandOnFeet();
    Ground(13);  // a fore paw on the floor
    // A mean velocity across the request shows that the push works on the difference between
    // wanted and present speed, not on the direction alone.
    body.meanVel = {0.1f, 0, 0};
    const CBody before = body;
    const CVector dir{0, -1, 0};  // straight ahead: no lateral part, so it pushes
    body.Move(dir);

    // Here this is (-0.1, -0.3, 0), so points 0 and 2 shift by (-0.01, -0.03, 0) and the grounded
    // paw by (-0.08, -0.24, 0).
    const CVector push = dir * 0.3f - body.meanVel;
    auto shift = [&](int i) { return Rel(i, 21) - (before.points[i].position - before.points[21].position); };
    ExpectVectorNear(shift(0), push * 0.1f);
    ExpectVectorNear(shift(2), push * 0.1f);
    ExpectVectorNear(shift(13), push * 0.8f);
    // Four of these points are grounded too, yet stay put: the eightfold share does not reach the
    // legs.
    for (int i : {20, 22, 23, 25, 26, 27, 28}) ExpectVectorNear(shift(i), {0, 0, 0});
    EXPECT_EQ(body.idle, 0);
    EXPECT_EQ(body.moveDir, dir);
    ExpectVectorNear(Mean(body), Mean(before));
}

TEST_F(Actions, PushLeavesPinnedPointsAlone) {
    StandOnFeet();
    body.SetLocked(2, true);
    body.SetSelected(3, true);
    body.selectionHeld = 1;
    const CBody before = body;
    body.Move({0, -1, 0});
    // Exact equality also catches a pinned point that is spared the push but carried along by the
    // recentring.
    EXPECT_EQ(P(2), before.points[2].position);
    EXPECT_EQ(P(3), before.points[3].position);
}

// The lateral axis of the home pose is exactly (-1, 0, 0), so g = -unit(dir).x.
struct LateralCase {
    float unitX;
    // The amount as passed to Turn, with its sign: positive swings the figure toward its right,
    // which is +x at home.
    float expectedTurn;  // 0 for a push
};

void PrintTo(const LateralCase& c, std::ostream* os) { *os << "unit x " << c.unitX << ", turn " << c.expectedTurn; }

// Joins the Actions fixture with a parameter, so TEST_P bodies can use its figures and helpers.
class MoveThreshold : public Actions, public ::testing::WithParamInterface<LateralCase> {};

TEST_P(MoveThreshold, TurnsOnlyStrictlyBeyond0Point3) {
    const LateralCase c = GetParam();
    StandOnFeet();
    const CBody before = body;
    // The rows at 0.3 need a direction that normalises to exactly that value, since one rounding
    // step beyond it would turn the figure instead of pushing it.
    const CVector dir = DirectionWithUnitX(c.unitX, -1);
    body.Move(dir);

    const CVector hipsBefore = before.points[20].position - before.points[25].position;
    const CVector hipsChange = Rel(20, 25) - hipsBefore;
    // Turn(t) moves hip 20 by 0.1 t along the facing and hip 25 by as much the other way, so their
    // difference changes by 0.2 t: 0.04 for a turn of 0.2.
    ExpectVectorNear(hipsChange, HomeForward() * (0.2f * c.expectedTurn));
    // Unchanged hips would also fit a Move that did nothing, so a push must show itself in the
    // upper body.
    if (c.expectedTurn == 0) {
        const CVector pelvisShift = Rel(0, 21) - (before.points[0].position - before.points[21].position);
        EXPECT_GT(pelvisShift.Length(), 0.01f) << "a push moves the upper body";
    }
    EXPECT_EQ(body.idle, 0);
}

INSTANTIATE_TEST_SUITE_P(Actions, MoveThreshold,
                         ::testing::Values(LateralCase{-0.3f, 0}, LateralCase{0.3f, 0},
                                           LateralCase{-0.31f, -0.2f},  // toward its left: g > 0.3
                                           LateralCase{0.31f, 0.2f}, LateralCase{0.0f, 0}));

// --- Turn ---

TEST_F(Actions, TurnTwistsTheHipsAlongTheFacingAndKeepsTheMean) {
    const CBody before = body;
    body.Turn(1.0f);
    const CVector w = HomeForward();
    ExpectVectorNear(Rel(20, 0) - (before.points[20].position - before.points[0].position), w * 0.1f);
    ExpectVectorNear(Rel(25, 0) - (before.points[25].position - before.points[0].position), w * -0.1f);
    for (int i : {1, 2, 12, 21, 22, 27}) {
        ExpectVectorNear(Rel(i, 0), before.points[i].position - before.points[0].position);
    }
    ExpectVectorNear(Mean(body), Mean(before));

    // A positive turn swings the facing toward the figure's right (+x in the home pose).
    const CVector h = Rel(25, 20).Normalized();
    // The facing is the hip axis crossed with this pelvis-to-hips direction; z grows downward, so
    // hips along +x and n along +z give -y. Turn(1) adds 0.2 in y to the hip axis, which makes the
    // product's x positive.
    const CVector n = ((P(20) + P(25)) * 0.5f - P(0)).Normalized();
    EXPECT_GT(h.Cross(n).x, 0.0f);
}

TEST_F(Actions, TurnMovesLockedHipsToo) {
    body.SetLocked(20, true);
    const CVector before = P(20);
    body.Turn(-1.0f);
    // The twist moves a hip by 0.1, so half of that separates a real move from rounding.
    EXPECT_GT((P(20) - before).Length(), 0.05f);
}

// --- Kick ---

TEST_F(Actions, KickWindsUpFiveUpdatesThrustsTwentySixThenIsSpent) {
    const CVector w = HomeForward();
    const CVector up{0, 0, -0.6f};
    // Forty updates cover all three phases: 0 to 4 wind up, 5 to 30 thrust, and 31 to 39 do
    // nothing.
    for (int u = 0; u < 40; ++u) {
        // Copied anew in each round, so a shift is the work of one update and not the sum so far.
        const CBody before = body;
        body.Kick(true);
        auto shift = [&](int i) { return Rel(i, 20) - (before.points[i].position - before.points[20].position); };
        SCOPED_TRACE(u);
        if (u < 5) {
            ExpectVectorNear(shift(21), up);
            ExpectVectorNear(shift(22), up);
            ExpectVectorNear(shift(23), up);
        } else if (u <= 30) {
            // In the thrust the knee stops rising against the hip, and only ankle and toe go on,
            // now forward as well.
            ExpectVectorNear(shift(21), {0, 0, 0});
            ExpectVectorNear(shift(22), w * 0.6f + up);
            ExpectVectorNear(shift(23), w * 0.6f + up);
        } else {
            // A spent kick must not even recentre, hence exact equality on every point.
            for (int i = 0; i < kPointCount; ++i) EXPECT_EQ(P(i), before.points[i].position);
        }
        ExpectVectorNear(shift(26), {0, 0, 0});  // the other leg stays
        ExpectVectorNear(Mean(body), Mean(before));
        // The count before the call picks the phase. It stops at 31, so a kick that is held on
        // stays spent until EndKick clears it.
        EXPECT_EQ(body.leftKickCount, u < 31 ? u + 1 : 31);
    }
    EXPECT_EQ(body.rightKickCount, 0);

    // One update released re-arms it.
    body.EndKick(true);
    EXPECT_EQ(body.leftKickCount, 0);
    const CBody before = body;
    body.Kick(true);
    ExpectVectorNear(Rel(21, 20) - (before.points[21].position - before.points[20].position), up);
}

TEST_F(Actions, RightKickUsesTheRightLeg) {
    const CBody before = body;
    body.Kick(false);
    ExpectVectorNear(Rel(26, 25) - (before.points[26].position - before.points[25].position), {0, 0, -0.6f});
    ExpectVectorNear(Rel(21, 20), before.points[21].position - before.points[20].position);
    EXPECT_EQ(body.rightKickCount, 1);
    body.EndKick(false);
    EXPECT_EQ(body.rightKickCount, 0);
}

TEST_F(Actions, LyingWindUpDrawsTheLegBackAsWell) {
    // Any one of these points on the ground is enough to count as lying, so each is tried alone.
    for (int lying : {2, 10, 15, 12, 17}) {
        // A new figure per pass keeps the kick count at its start and the previous point
        // ungrounded.
        CBody b;
        b.points[lying].grounded = 1;
        const CBody before = b;
        b.Kick(true);
        const CVector shift = (b.points[22].position - b.points[20].position) -
                              (before.points[22].position - before.points[20].position);
        SCOPED_TRACE(lying);
        ExpectVectorNear(shift, CVector(0, 0, -0.6f) - HomeForward() * 0.6f);
    }
}

TEST_F(Actions, KickLeavesAPinnedKneeAlone) {
    body.SetLocked(21, true);
    const CVector knee = P(21);
    body.Kick(true);
    EXPECT_EQ(P(21), knee);
}

// --- Grab ---

struct GrabCase {
    const char* name;
    float distance;
    // An already latched hand skips the draw, so its own wrist moves only if the weld happens.
    bool latchedBefore;
    float ownX;      // own wrist afterwards (starts at 0)
    float otherX;    // other wrist afterwards (starts at distance)
    bool latchedAfter;
};

void PrintTo(const GrabCase& c, std::ostream* os) { *os << c.name; }

class GrabReach : public Actions, public ::testing::WithParamInterface<GrabCase> {};

TEST_P(GrabReach, DrawsLatchesAndWeldsStrictlyInsideItsReach) {
    const GrabCase c = GetParam();
    // With both wrists on the x axis and the own one at the origin, a single number describes each
    // result. A left grab pairs the own wrist 12 with the other figure's 17.
    body.points[12].position = {0, 0, 0};
    other.points[17].position = {c.distance, 0, 0};
    body.leftGrabLatched = c.latchedBefore;
    const CBody bodyBefore = body;
    const CBody otherBefore = other;

    body.Grab(other, true);

    // For a distance of 3 the draw takes the own wrist to 0.3, then the weld puts both at 0.9 *
    // 0.3 + 0.1 * 3 = 0.57.
    EXPECT_NEAR(P(12).x, c.ownX, 1e-5f);
    EXPECT_NEAR(other.points[17].position.x, c.otherX, 1e-5f);
    EXPECT_EQ(body.leftGrabLatched != 0, c.latchedAfter);
    EXPECT_EQ(body.rightGrabLatched, 0);
    // No recentring: nothing else moves on either figure.
    for (int i = 0; i < kPointCount; ++i) {
        if (i != 12) {
            EXPECT_EQ(P(i), bodyBefore.points[i].position) << i;
        }
        if (i != 17) {
            EXPECT_EQ(other.points[i].position, otherBefore.points[i].position) << i;
        }
    }
}

// Drawn: A = 0.1 d. Weld after a draw: both 0.9 (0.1 d) + 0.1 d = 0.19 d. Weld only: 0.1 d.
INSTANTIATE_TEST_SUITE_P(
    Actions, GrabReach,
    ::testing::Values(GrabCase{"OutOfReach", 20.0f, false, 0, 20.0f, false},
                      GrabCase{"Drawn", 19.0f, false, 1.9f, 19.0f, false},
                      GrabCase{"DrawnNotLatchedAt4", 4.0f, false, 0.4f, 4.0f, false},
                      GrabCase{"LatchesAndWelds", 3.0f, false, 0.57f, 0.57f, true},
                      GrabCase{"LatchedWelds", 4.5f, true, 0.45f, 0.45f, true},
                      GrabCase{"LatchedNoWeldAt5", 5.0f, true, 0, 5.0f, true},
                      GrabCase{"LatchedDoesNotPull", 10.0f, true, 0, 10.0f, true}),
    [](const ::testing::TestParamInfo<GrabCase>& info) { return std::string(info.param.name); });

TEST_F(Actions, RightGrabUsesOwnRightAndOtherLeftWristAndEndGrabReopens) {
    body.points[17].position = {0, 0, 0};
    other.points[12].position = {3, 0, 0};
    body.Grab(other, false);
    EXPECT_EQ(body.rightGrabLatched, 1);
    EXPECT_EQ(body.leftGrabLatched, 0);
    // The weld gives both wrists the same position, so they can be compared exactly.
    EXPECT_EQ(P(17), other.points[12].position);
    body.EndGrab(false);
    EXPECT_EQ(body.rightGrabLatched, 0);
    body.leftGrabLatched = 1;
    body.EndGrab(true);
    EXPECT_EQ(body.leftGrabLatched, 0);
}

// --- Jump and relax ---

TEST_F(Actions, JumpStretchesBothLegsAlongTheSpine) {
    body.SetLocked(25, true);  // a direct edit: locked points move too
    const CBody before = body;
    body.Jump();
    // Taken from the copy, because the jump has already moved the points by now.
    const CVector s = (before.points[0].position - before.points[1].position).Normalized();
    auto shift = [&](int i) { return Rel(i, 0) - (before.points[i].position - before.points[0].position); };
    ExpectVectorNear(shift(20), s * -1.2f);
    ExpectVectorNear(shift(22), s * 1.2f);
    ExpectVectorNear(shift(27), s * 1.2f);
    ExpectVectorNear(shift(21), {0, 0, 0});
    ExpectVectorNear(shift(23), {0, 0, 0});
    // The locked hip moved by the edit and was then left out of the recentring.
    ExpectVectorNear(P(25) - before.points[25].position, s * -1.2f);
}

TEST_F(Actions, JumpKeepsTheMeanOfAnUnpinnedFigure) {
    // Two hips at -1.2 and two ankles at +1.2 along the spine add up to zero, so the mean holds.
    const CVector before = Mean(body);
    body.Jump();
    ExpectVectorNear(Mean(body), before);
}

TEST_F(Actions, RelaxIsHeldUntilEnded) {
    body.Relax();
    EXPECT_EQ(body.relaxed, 1);
    // A second call must leave the flag at 1: it neither toggles nor counts, so one EndRelax is
    // enough to clear it.
    body.Relax();
    EXPECT_EQ(body.relaxed, 1);
    body.EndRelax();
    EXPECT_EQ(body.relaxed, 0);
}

}  // namespace
