#include <gtest/gtest.h>

#include "support/vector_expect.h"

#include <cmath>
#include <functional>

#include "figure/body.h"

namespace {

constexpr float kGain = 0.005f;


using FrameOf = std::function<CAxes(const CBody&)>;

CAxes Torso(const CBody& b) { return b.ShoulderFrame(); }
CAxes Pelvis(const CBody& b) { return b.HipFrame(); }
FrameOf UpperLimb(int r, bool hind) {
    return [r, hind](const CBody& b) {
        CAxes f;
        b.UpperLimbFrame(f, r, hind);
        return f;
    };
}

/// The clamped direction that one joint steered towards, recovered from how far
/// the one free point of the pair moved: the child moves by +d, the parent by -d,
/// with d = 0.005 (target - child).
CVector SteeredOffset(const CAxes& frame, const CVector& before, const CVector& after,
                      const CVector& offsetBefore, bool observedIsChild) {
    CVector moved = frame.ToLocal(after, before) / kGain;
    return observedIsChild ? offsetBefore + moved : offsetBefore - moved;
}

class JointLimitsTest : public testing::Test {
protected:

    CVector P(int i) const { return body.points[i].position; }

    void LockAllBut(int free) {
        for (int i = 0; i < kPointCount; ++i) body.SetLocked(i, body.points[i].used && i != free);
    }

    CBody body;  // home pose, untranslated
};

TEST_F(JointLimitsTest, HomePoseShouldersAndHipsOnlyLoseTheirBackwardOffset) {
    // Each shoulder and hip is moved by its own joint only, and their frames are
    // measured before any of them moves, so the home-pose frames apply.
    struct Case {
        const char* name;
        int parent, child;
        FrameOf frame;
        float homeBack;  // child's offset along the frame's backward axis
    };
    const Case cases[] = {
        {"left shoulder", 10, 11, Torso, 0.1f},
        {"right shoulder", 15, 16, Torso, 0.1f},
        {"left hip", 20, 21, Pelvis, 1.2f},
        {"right hip", 25, 26, Pelvis, 1.2f},
    };
    const CBody home = body;
    body.LimitJoints();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const CAxes f = c.frame(home);
        const CVector v = f.ToLocal(home.points[c.child].position, home.points[c.parent].position);
        EXPECT_NEAR(v.y, c.homeBack, 0.01f);
        const CVector steered =
            SteeredOffset(f, home.points[c.parent].position, P(c.parent), v, false);
        // Only y is clamped (to 0); the rescale keeps the length.
        const float k = v.Length() / CVector(v.x, 0, v.z).Length();
        ExpectVectorNear(steered, {v.x * k, 0, v.z * k}, 2e-3f);
        // The parent goes backward by half a percent of the offset.
        EXPECT_NEAR((P(c.parent) - home.points[c.parent].position).Dot(f.axis[1]), kGain * v.y,
                    1e-5f);
    }
}

TEST_F(JointLimitsTest, HomePoseKneesAreClampedIntoTheirHingePlane) {
    // Pinned hips and knees keep the thigh frames at home and the knees still;
    // the ankles alone move.
    for (int i : {20, 21, 25, 26}) body.SetLocked(i, true);
    struct Case {
        const char* name;
        int parent, child;
        float clampedX;
    };
    const Case cases[] = {
        {"left knee", 21, 22, -0.1f},
        {"right knee", 26, 27, 0.1f},
    };
    const CBody home = body;
    body.LimitJoints();
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        EXPECT_EQ(P(c.parent), home.points[c.parent].position);
        const CAxes f = UpperLimb(c.parent - 1, true)(home);
        const CVector v = f.ToLocal(home.points[c.child].position, home.points[c.parent].position);
        EXPECT_NEAR(v.y, -0.58f, 0.01f);  // the shin points slightly forward
        EXPECT_GT(std::fabs(v.x), 0.1f);  // and leans out of the plane
        const CVector steered = SteeredOffset(f, home.points[c.child].position, P(c.child), v, true);
        const CVector clamped(c.clampedX, 0, v.z);
        ExpectVectorNear(steered, clamped * (v.Length() / clamped.Length()), 2e-3f);
        EXPECT_GT(std::fabs(steered.x), 0.1f);  // the rescale makes the clamped x a little larger
    }
}

TEST_F(JointLimitsTest, ClampRulesSteerTowardTheLimitAndKeepTheLength) {
    // The child is placed at offset v from its parent in the joint frame; every
    // other point is pinned except the one observed, so exactly one edit shows.
    struct Case {
        const char* name;
        int parent, child;
        FrameOf frame;
        CVector offset;
        CVector clamped;  // before the rescale to the original length
        bool observeChild;
    };
    const Case cases[] = {
        {"left elbow outward of the shoulder", 10, 11, Torso, {0.5f, -0.2f, 1}, {0, -0.2f, 1}, false},
        {"right elbow inward and behind", 15, 16, Torso, {-0.5f, 0.3f, 1}, {0, 0, 1}, false},
        {"forearm folded forward past the limit", 11, 12, UpperLimb(10, false), {0, 0.5f, -1},
         {0, 1, -0.1f}, true},
        {"forearm out of the hinge plane", 11, 12, UpperLimb(10, false), {0.5f, 0, 1},
         {0.1f, 0, 1}, true},
        {"forearm over-straightened", 16, 17, UpperLimb(15, false), {-0.3f, -1, 0.5f},
         {-0.1f, -0.5f, 0.5f}, true},
        {"thigh raised too steeply", 20, 21, Pelvis, {0, -0.5f, 1}, {0, -1, 1}, false},
        {"knee behind the hip", 25, 26, Pelvis, {0.2f, 0.5f, -1}, {0.2f, 0, -1}, false},
        {"shin leaning out and forward", 21, 22, UpperLimb(20, true), {-0.5f, -0.3f, 1},
         {-0.1f, 0, 1}, true},
        {"knee folded too far", 26, 27, UpperLimb(25, true), {0, 0.2f, -1}, {0, 1, -1}, true},
        {"knee inside its limits", 26, 27, UpperLimb(25, true), {0.05f, 0.3f, 1},
         {0.05f, 0.3f, 1}, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        body.Reset();
        const CAxes f = c.frame(body);  // does not depend on the child
        body.points[c.child].position = f.ToWorld(c.offset, P(c.parent));
        const int observed = c.observeChild ? c.child : c.parent;
        LockAllBut(observed);
        const CVector before = P(observed);
        body.LimitJoints();
        const CVector steered = SteeredOffset(f, before, P(observed), c.offset, c.observeChild);
        ExpectVectorNear(steered, c.clamped * (c.offset.Length() / c.clamped.Length()), 2e-3f);
    }
}

TEST_F(JointLimitsTest, PinnedEndStaysWhileTheOtherMoves) {
    // Hip joint in the home pose fires (knee behind the hip): pin one end, then the other.
    const CBody home = body;
    body.SetSelected(20, true);
    body.selectionHeld = true;  // selected while dragging counts as pinned
    body.LimitJoints();
    EXPECT_EQ(P(20), home.points[20].position);
    const CVector kneeForward = P(21) - home.points[21].position;
    EXPECT_LT(kneeForward.Dot(home.HipFrame().axis[1]), -0.004f);

    body = home;
    body.SetLocked(21, true);
    body.LimitJoints();
    EXPECT_EQ(P(21), home.points[21].position);
    EXPECT_GT((P(20) - home.points[20].position).Dot(home.HipFrame().axis[1]), 0.004f);
}

TEST_F(JointLimitsTest, PairsWithoutADirectionAreLeftAlone) {
    // Elbow on its shoulder: no offset to steer.
    body.points[11].position = P(10);
    LockAllBut(10);
    CVector before = P(10);
    body.LimitJoints();
    EXPECT_EQ(P(10), before);

    // Both shoulders on one spot: no torso frame, so the shoulder joints skip.
    body.Reset();
    body.points[15].position = P(10);
    LockAllBut(10);
    before = P(10);
    body.LimitJoints();
    EXPECT_EQ(P(10), before);
    for (const CBodyPoint& p : body.points) EXPECT_TRUE(p.position.IsFinite());
}

}  // namespace
