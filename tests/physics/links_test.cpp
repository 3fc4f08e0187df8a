// The link solver restores rest lengths; the pair damping pulls every pair of
// points toward its running distance.

#include <gtest/gtest.h>

#include "figure/body.h"
#include "world/body_view.h"

namespace {

float Distance(const CVector& a, const CVector& b) { return (b - a).Length(); }

class LinksTest : public ::testing::Test {
protected:

    /// Stretches link k about its midpoint by factor, then gives every other
    /// link its current length as rest length, so only link k corrects.
    void StretchOnly(int k, float factor) {
        CVector& a = body.points[kLinks[k].first].position;
        CVector& b = body.points[kLinks[k].second].position;
        const CVector mid = (a + b) * 0.5f;
        a = mid + (a - mid) * factor;
        b = mid + (b - mid) * factor;
        for (int j = 0; j < kLinkCount; ++j) {
            if (j == k) continue;
            body.restLength[j] = Distance(body.points[kLinks[j].first].position,
                                          body.points[kLinks[j].second].position);
        }
        for (CBodyPoint& p : body.points) p.prevPosition = p.position;
    }

    CBody body;
};

// Links whose end points no later link touches, so one pass is one visit.
const int kLastVisitLinks[] = {17, 18, 19, 20, 28};

TEST_F(LinksTest, FreeLinkIsBackAtRestLengthAfterOneVisit) {
    for (int k : kLastVisitLinks) {
        SCOPED_TRACE(k);
        body = CBody();
        StretchOnly(k, 1.5f);
        const CVector& a = body.points[kLinks[k].first].position;
        const CVector& b = body.points[kLinks[k].second].position;
        const CVector mid = (a + b) * 0.5f;
        body.SolveLinks();
        EXPECT_NEAR(Distance(a, b), body.restLength[k], 1e-5f);
        const CVector newMid = (a + b) * 0.5f;
        EXPECT_NEAR(newMid.x, mid.x, 1e-5f);
        EXPECT_NEAR(newMid.y, mid.y, 1e-5f);
        EXPECT_NEAR(newMid.z, mid.z, 1e-5f);
    }
}

TEST_F(LinksTest, HomePoseNeedsNoCorrection) {
    const CBody home = body;
    body.SolveLinks();
    for (int i = 0; i < kPointCount; ++i) {
        EXPECT_NEAR(Distance(body.points[i].position, home.points[i].position), 0.0f, 1e-5f);
    }
}

TEST_F(LinksTest, HeldEndLeavesTheFreeEndHalfTheGap) {
    struct Case {
        bool lockFirst;
        bool lockSecond;
        bool selectFirst;
        bool selectSecond;
        bool dragging;
        bool firstMoves;
        bool secondMoves;
    };
    const Case cases[] = {
        {true, false, false, false, false, false, true},
        {false, true, false, false, false, true, false},
        {false, false, true, false, true, false, true},   // first end dragged
        {false, false, false, true, true, true, false},   // second end dragged
        {false, false, true, true, true, false, false},   // both dragged: nothing moves
        {false, false, true, false, false, true, true},   // a selection without a drag holds nothing
        {true, false, false, true, true, false, true},    // a locked first end wins over the other's flags
    };
    const int k = 17;
    for (const Case& c : cases) {
        SCOPED_TRACE(&c - cases);
        body = CBody();
        StretchOnly(k, 2.0f);
        CBodyPoint& a = body.points[kLinks[k].first];
        CBodyPoint& b = body.points[kLinks[k].second];
        a.locked = c.lockFirst;
        b.locked = c.lockSecond;
        a.selected = c.selectFirst;
        b.selected = c.selectSecond;
        const CVector a0 = a.position;
        const CVector b0 = b.position;
        const float rest = body.restLength[k];
        body.selectionHeld = c.dragging;
        body.SolveLinks();
        EXPECT_EQ(a.position != a0, c.firstMoves);
        EXPECT_EQ(b.position != b0, c.secondMoves);
        const int moving = (c.firstMoves ? 1 : 0) + (c.secondMoves ? 1 : 0);
        // Twice the rest length: each moving end closes half of the error.
        const float expected = moving == 2 ? rest : (moving == 1 ? 1.5f * rest : 2.0f * rest);
        EXPECT_NEAR(Distance(a.position, b.position), expected, 1e-5f);
    }
}

TEST_F(LinksTest, TwoLockedEndsArePutBackAtTheUpdateBoundary) {
    const int k = 17;
    StretchOnly(k, 2.0f);
    CBodyPoint& a = body.points[kLinks[k].first];
    CBodyPoint& b = body.points[kLinks[k].second];
    a.locked = 1;
    b.locked = 1;
    const CVector a0 = a.position;
    const CVector b0 = b.position;
    body.Integrate();
    body.SolveLinks();
    EXPECT_EQ(a.position, a0);
    EXPECT_NE(b.position, b0) << "the second end is pulled during the iterations";
    body.FinishStep(CRoom());
    EXPECT_EQ(a.position, a0);
    EXPECT_EQ(b.position, b0);
}

TEST_F(LinksTest, CoincidentEndsAreSkipped) {
    const int k = 17;
    StretchOnly(k, 1.0f);
    body.points[kLinks[k].second].position = body.points[kLinks[k].first].position;
    const CVector at = body.points[kLinks[k].first].position;
    body.SolveLinks();
    EXPECT_EQ(body.points[kLinks[k].first].position, at);
    EXPECT_EQ(body.points[kLinks[k].second].position, at);
    for (const CBodyPoint& p : body.points) EXPECT_TRUE(p.position.IsFinite());
}

/// A figure reduced to the two points 0 and 1, so the damping visits one pair from both sides.
class PairDampingTest : public LinksTest {
protected:
    void SetUp() override {
        LinksTest::SetUp();
        for (int i = 2; i < kPointCount; ++i) body.points[i].used = 0;
        settled = body.pairDistance[1][0];
        // The chest jumps 1 further from the pelvis along the link.
        const CVector dir = (body.points[1].position - body.points[0].position).Normalized();
        body.points[1].position = body.points[0].position + dir * (settled + 1.0f);
    }
    float settled = 0;
};

TEST_F(PairDampingTest, SuddenGrowthIsPulledBackFromBothSides) {
    const CVector p0 = body.points[0].position;
    const CVector p1 = body.points[1].position;
    body.DampPairDistances();
    // Visit (0, 1): running value settled + 0.9, each end moves 0.01 inwards.
    // Visit (1, 0): distance settled + 0.98 against its own settled value, each end 0.0098.
    EXPECT_NEAR(body.pairDistance[1][0], settled + 0.9f, 1e-5f);
    EXPECT_NEAR(body.pairDistance[0][1], settled + 0.882f, 1e-5f);
    EXPECT_NEAR(Distance(p0, body.points[0].position), 0.0198f, 1e-5f);
    EXPECT_NEAR(Distance(p1, body.points[1].position), 0.0198f, 1e-5f);
    EXPECT_NEAR(Distance(body.points[0].position, body.points[1].position), settled + 1.0f - 0.0396f,
                1e-5f);
}

TEST_F(PairDampingTest, LockedEndStaysAndTheOtherTakesTheWholeCorrection) {
    body.points[1].locked = 1;
    const CVector p0 = body.points[0].position;
    const CVector p1 = body.points[1].position;
    body.DampPairDistances();
    // 0.01 on the first visit, then 0.01 * 0.99 on the second.
    EXPECT_EQ(body.points[1].position, p1);
    EXPECT_NEAR(Distance(p0, body.points[0].position), 0.0199f, 1e-5f);
}

TEST_F(PairDampingTest, SelectionDoesNotHoldAPointHere) {
    body.points[0].selected = 1;
    body.points[1].selected = 1;
    body.selectionHeld = true;
    const CVector p0 = body.points[0].position;
    body.DampPairDistances();
    EXPECT_NEAR(Distance(p0, body.points[0].position), 0.0198f, 1e-5f);
}

TEST_F(PairDampingTest, CoincidentPointsAreSkipped) {
    body.points[1].position = body.points[0].position;
    const float running = body.pairDistance[1][0];
    body.DampPairDistances();
    EXPECT_EQ(body.points[0].position, body.points[1].position);
    EXPECT_TRUE(body.points[0].position.IsFinite());
    EXPECT_EQ(body.pairDistance[1][0], running);
}

TEST_F(LinksTest, PairDampingAtHomeMovesNothing) {
    const CBody home = body;
    body.DampPairDistances();
    for (int i = 0; i < kPointCount; ++i) {
        if (!body.points[i].used) continue;
        SCOPED_TRACE(i);
        EXPECT_NEAR(Distance(body.points[i].position, home.points[i].position), 0.0f, 1e-5f);
        for (int j = 0; j < kPointCount; ++j) {
            if (!body.points[j].used) continue;
            EXPECT_NEAR(body.pairDistance[i][j], home.pairDistance[i][j], 1e-5f);
        }
    }
}

}  // namespace
