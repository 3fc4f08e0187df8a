// Contacts: points and sampled limb links pushed out of the other figure's
// boxes and the room's obstacles, one-sided.

#include <gtest/gtest.h>

#include "figure/body.h"

namespace {

// The faces that push stand at half + margin from the centre. A push covers nine tenths of the way
// to such a face, so the point ends just inside it.
void PlaceBox(CBox& box, const CVector& centre, float half, float margin) {
    box.SetFrame(CAxes(), centre);
    box.SetSize(half, half, half, margin);
}

class ContactsTest : public ::testing::Test {
protected:

    CRoom room;  // empty unless a test furnishes it: only the other figure's boxes
    CBody body;
    CBody other;
};

// The pelvis (0, 0, 2.1) sits 0.2 inside the -x face of a box at (0.2, 0, 2.1)
// with half extents 1 and margin 0.5: it is pushed to x = 0.9 * -1.3.
constexpr CVector kPelvisBoxCentre{0.2f, 0.0f, 2.1f};
// The outer face stands at 0.2 - (1 + 0.5) = -1.3 and the point starts at x = 0, so nine tenths of
// the way is -1.17.
constexpr float kPushedPelvisX = -1.17f;

TEST_F(ContactsTest, OnlyPointsAtRestMeetTheOtherFigure) {
    struct Case {
        CVector velocity;
        bool pushed;
    };
    const Case cases[] = {
        {{0, 0, 0}, true},
        {{0.005f, 0, 0}, true},
        {{0, 0.0099f, 0}, true},
        {{0.01f, 0, 0}, false},  // exactly the resting speed already counts as moving
        {{0.02f, 0, 0}, false},  // moving: left to the limb sampling
        {{0, 0, -0.5f}, false},
    };
    for (const Case& c : cases) {
        // The cases have no names, so the trace gives the row number.
        SCOPED_TRACE(&c - cases);
        // A push in an earlier case moved point 0 and set its flag, so each case starts from a new
        // body.
        body = CBody();
        PlaceBox(other.boxes[1], kPelvisBoxCentre, 1, 0.5f);
        body.points[0].velocity = c.velocity;
        const CBody before = body;
        body.CollidePoints(&other, room);
        const CBodyPoint& p = body.points[0];
        EXPECT_EQ(p.touching, c.pushed ? 1 : 0);
        EXPECT_EQ(p.grounded, 0) << "figure boxes never support";
        if (c.pushed) {
            EXPECT_NEAR(p.position.x, kPushedPelvisX, 1e-5f);
            EXPECT_EQ(p.position.y, 0.0f);
            EXPECT_FLOAT_EQ(p.position.z, 2.1f);
        } else {
            EXPECT_EQ(p.position, before.points[0].position);
        }
        // The box is around point 0 alone, so movement of another point would mean a push without
        // contact.
        for (int i = 1; i < kPointCount; ++i) {
            EXPECT_EQ(body.points[i].position, before.points[i].position) << i;
        }
    }
}

TEST_F(ContactsTest, GrabLatchesDecideWhoPushesWhom) {
    struct Case {
        const char* what;
        bool selfLeft, selfRight, otherLeft, otherRight;
        int box;
        bool pushed;
    };
    // Boxes 12 and 13 belong to the left fore limb, 17 and 18 to the right. A latch of the other
    // figure turns off just the pair on its own side, while a latch of the body itself, left or
    // right, turns off the other figure's box even when it is not a limb box.
    const Case cases[] = {
        {"no latches", false, false, false, false, 12, true},
        {"holding left wrist box", false, false, true, false, 12, false},
        {"holding left paw box", false, false, true, false, 13, false},
        {"holder's other boxes push", false, false, true, false, 1, true},
        {"left latch spares right boxes", false, false, true, false, 17, true},
        {"holding right wrist box", false, false, false, true, 17, false},
        {"holding right paw box", false, false, false, true, 18, false},
        {"right latch spares left boxes", false, false, false, true, 13, true},
        {"holder passes through (left)", true, false, false, false, 1, false},
        {"holder passes through (right)", false, true, false, false, 12, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        body = CBody();
        other = CBody();
        body.leftGrabLatched = c.selfLeft;
        body.rightGrabLatched = c.selfRight;
        other.leftGrabLatched = c.otherLeft;
        other.rightGrabLatched = c.otherRight;
        // The geometry is the same whichever slot is used, so slot and latches alone decide the
        // outcome.
        PlaceBox(other.boxes[c.box], kPelvisBoxCentre, 1, 0.5f);
        body.CollidePoints(&other, room);
        EXPECT_EQ(body.points[0].touching, c.pushed ? 1 : 0);
        if (c.pushed) {
            EXPECT_NEAR(body.points[0].position.x, kPushedPelvisX, 1e-5f);
        } else {
            EXPECT_EQ(body.points[0].position.x, 0.0f);
        }
    }
}

TEST_F(ContactsTest, LockedPointIsNeverPushed) {
    PlaceBox(other.boxes[1], kPelvisBoxCentre, 1, 0.5f);
    // A lock suppresses the touching flag as well as the move, although the point lies inside the
    // box.
    body.points[0].locked = 1;
    body.CollidePoints(&other, room);
    EXPECT_EQ(body.points[0].position, CVector(0, 0, 2.1f));
    EXPECT_EQ(body.points[0].touching, 0);
}

TEST_F(ContactsTest, WithoutARoomOrAnOtherFigureNothingHappens) {
    const CBody before = body;
    // Null means no other figure in all three calls, and the obstacles of an unfurnished room are
    // not placed, so there is nothing to push.
    body.CollidePoints(nullptr, room);
    body.CollideLimbs(nullptr, room);
    body.CollideSegment(nullptr, room, 10, 11);
    for (int i = 0; i < kPointCount; ++i) {
        EXPECT_EQ(body.points[i].position, before.points[i].position);
        EXPECT_EQ(body.points[i].touching, 0);
    }
}

/// Limb link (a, b) laid along x from (0, 0, -20) to (8, 0, -20), far from the
/// rest of the figure: sample n lies at x = 8 - n.
void LayOutLink(CBody& body, int a, int b) {
    body.points[a].position = {0, 0, -20};
    body.points[b].position = {8, 0, -20};
}

// A small box just beside a sample: the sample is pushed by (0, -0.045, 0).
constexpr float kSampleDeltaY = -0.045f;
// The face that pushes is at y = 0.15 - 0.2 = -0.05, nine tenths of which is -0.045. The box
// reaches 0.2 each way along x, so samples one unit apart cannot share it.
void PlaceBoxBesideSample(CBox& box, float x) { PlaceBox(box, {x, 0.15f, -20}, 0.1f, 0.1f); }

TEST_F(ContactsTest, SampleMovesTheNearerEndMore) {
    struct Case {
        float sampleX;
        float shareA;
        float shareB;
    };
    // Sample n gives n/8 of its push to A and the rest to B. At x = 1, n = 7: A moves 7/8 * -0.045
    // = -0.0394 and B moves -0.0056.
    const Case cases[] = {
        {1, 7.0f / 8, 1.0f / 8},  // n = 7, an eighth of the way from A
        {7, 1.0f / 8, 7.0f / 8},  // n = 1, nearest B
        {4, 0.5f, 0.5f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.sampleX);
        body = CBody();
        other = CBody();
        LayOutLink(body, 10, 11);
        PlaceBoxBesideSample(other.boxes[2], c.sampleX);
        body.CollideLimbs(&other, room);
        EXPECT_NEAR(body.points[10].position.y, c.shareA * kSampleDeltaY, 1e-6f);
        EXPECT_NEAR(body.points[11].position.y, c.shareB * kSampleDeltaY, 1e-6f);
        EXPECT_EQ(body.points[10].position.x, 0.0f);
        EXPECT_EQ(body.points[11].position.x, 8.0f);
        EXPECT_EQ(body.points[10].touching, 0) << "limb sampling sets no flags";
        EXPECT_EQ(body.points[11].grounded, 0);
    }
}

TEST_F(ContactsTest, LimbSamplingSkipsHeldAndLockedLinks) {
    struct Case {
        const char* what;
        int link;
        bool otherLeft, otherRight, selfLatched, lockEnd;
        bool pushed;
    };
    // A latch of the other figure skips one of the links tried here, 1 for left and 3 for right;
    // links 0 and 5 are still sampled. The body's own latch or a locked end skips the link whole.
    const Case cases[] = {
        {"free upper fore limb", 0, false, false, false, false, true},
        {"left latch keeps link 0, and the paw box pushes", 0, true, false, false, false, true},
        {"left latch skips the left forearm", 1, true, false, false, false, false},
        {"right latch spares the left forearm", 1, false, true, false, false, true},
        {"right latch skips the right forearm", 3, false, true, false, false, false},
        {"hind limbs are sampled during a grab", 5, true, true, false, false, true},
        {"holder passes through", 0, false, false, true, false, false},
        {"locked end", 6, false, false, false, true, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        body = CBody();
        other = CBody();
        const int a = kLinks[c.link].first;
        const int b = kLinks[c.link].second;
        LayOutLink(body, a, b);
        other.leftGrabLatched = c.otherLeft;
        other.rightGrabLatched = c.otherRight;
        body.rightGrabLatched = c.selfLatched;
        // Only the second end is locked, yet the case expects the free first end to stay too: the
        // link is skipped, not pushed at one end.
        body.points[b].locked = c.lockEnd;
        // Box 12 is the holding wrist of a left latch: the sampling never skips it.
        PlaceBoxBesideSample(other.boxes[12], 1);
        body.CollideLimbs(&other, room);
        // The box at x = 1 meets sample 7, so the first point of the link takes 7/8.
        EXPECT_NEAR(body.points[a].position.y, c.pushed ? 7.0f / 8 * kSampleDeltaY : 0.0f, 1e-6f);
        EXPECT_NEAR(body.points[b].position.y, c.pushed ? 1.0f / 8 * kSampleDeltaY : 0.0f, 1e-6f);
    }
}

/// The room's obstacles; the figures of the world are not used.
class ObstacleContactsTest : public ContactsTest {
protected:
    void SetUp() override {
        ContactsTest::SetUp();
        // Runs for each test on its own room, so the tests on the plain fixture keep an empty one.
        room.Furnish();
    }
};

TEST_F(ObstacleContactsTest, PointsStandOnObstacles) {
    // Obstacle 0: centre (-15, -15, 14), half extents (12, 12, 2), margin 0.8, so its
    // contact top is z = 11.2 and its contact bottom 16.8.
    struct Case {
        const char* what;
        CVector start;
        CVector end;
        bool grounded;
        bool touching;
    };
    // z grows downward, so lifting lowers z. From 16 the bottom face is only 0.8 away, but the
    // push goes toward the top, 4.8 away: 16 - 0.9 * 4.8 = 11.68. The side face is at -15 - 12.8 =
    // -27.8, and -27.5 - 0.9 * 0.3 = -27.77; a push to the side touches without grounding.
    const Case cases[] = {
        {"near the top", {-15, -15, 12}, {-15, -15, 11.28f}, true, true},
        {"near the bottom: still lifted to the top", {-15, -15, 16}, {-15, -15, 11.68f}, true, true},
        {"near a side", {-27.5f, -15, 14}, {-27.77f, -15, 14}, false, true},
        {"above it", {-15, -15, 11}, {-15, -15, 11}, false, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        body = CBody();
        body.points[0].position = c.start;
        body.points[0].velocity = {0.3f, 0, 0};  // obstacles meet moving points too
        body.CollidePoints(nullptr, room);
        const CBodyPoint& p = body.points[0];
        EXPECT_NEAR(p.position.x, c.end.x, 1e-5f);
        EXPECT_NEAR(p.position.y, c.end.y, 1e-5f);
        EXPECT_NEAR(p.position.z, c.end.z, 1e-5f);
        EXPECT_EQ(p.grounded, c.grounded ? 1 : 0);
        EXPECT_EQ(p.touching, c.touching ? 1 : 0);
    }
}

TEST_F(ObstacleContactsTest, HolderStillMeetsObstaclesAndLockedPointsStay) {
    // A latch frees the body from the other figure's boxes only, not from obstacles.
    body.leftGrabLatched = 1;
    body.points[0].position = {-15, -15, 12};
    body.points[1].position = {-15, -14, 12};
    body.points[1].locked = 1;
    body.CollidePoints(&other, room);
    // 12 - 0.9 * (12 - 11.2) = 11.28.
    EXPECT_NEAR(body.points[0].position.z, 11.28f, 1e-5f);
    EXPECT_EQ(body.points[1].position, CVector(-15, -14, 12));
    EXPECT_EQ(body.points[1].touching, 0);
    EXPECT_EQ(body.points[1].grounded, 0);
}

TEST_F(ObstacleContactsTest, LimbSampleIsLiftedOntoAnObstacle) {
    // Obstacle 1: centre (-15, 15, 12), half extents (10, 2, 4), margin 0.8: contact top
    // z = 7.2, bottom 16.8. Samples at x = 25n - 190; only n = 7 (x = -15) is inside.
    struct Case {
        const char* what;
        float z;
        float lift;
    };
    // lift is the whole push of the sample. At z = 16.5 the top is 16.5 - 7.2 = 9.3 away, so the
    // sample rises 8.37: point 10 takes 7/8 of it, about 7.32, and point 11 about 1.05.
    const Case cases[] = {
        {"near the top", 7.5f, 0.9f * 0.3f},
        {"near the bottom: out through the top", 16.5f, 0.9f * 9.3f},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        body = CBody();
        body.points[10].position = {10, 15, c.z};
        body.points[11].position = {-190, 15, c.z};
        // Holding the other figure: its boxes are not sampled, the room still is.
        body.leftGrabLatched = 1;
        PlaceBox(other.boxes[1], {-115, 15, c.z}, 1, 0.5f);  // around sample n = 3
        // Tests this one link alone; CollideLimbs would go over the other limb links as well.
        body.CollideSegment(&other, room, 10, 11);
        EXPECT_NEAR(body.points[10].position.z, c.z - 7.0f / 8 * c.lift, 1e-4f);
        EXPECT_NEAR(body.points[11].position.z, c.z - 1.0f / 8 * c.lift, 1e-4f);
        EXPECT_EQ(body.points[10].position.x, 10.0f);
        EXPECT_EQ(body.points[10].grounded, 0) << "limb samples set no flags";
        EXPECT_EQ(body.points[11].grounded, 0);
        EXPECT_EQ(body.points[10].touching, 0);
    }
}

}  // namespace
