/*
 * Checks where CBody::PlaceBoxes puts a figure's boxes, first against fixed numbers in the home
 * pose and then against values worked out again from the points of a bent pose. Each test starts
 * from a fresh home-pose body, moves points if it needs to, and calls PlaceBoxes before it reads a
 * box, because moving a point does not move the boxes. Directions are compared with the segments
 * and with the limb frame methods of the same body. The last tests cover slots that take no box,
 * repeated placing, and a figure collapsed into one point.
 */
#include <gtest/gtest.h>

#include "support/shared_checks.h"
#include "support/vector_expect.h"

#include <cmath>
#include <cstdint>

#include "figure/body.h"

namespace {

constexpr float kMargin = 1.4f;


// Compares exactly, with no tolerance, because its callers claim that a box was recomputed to the
// same values or not touched.
void ExpectSameBox(const CBox& a, const CBox& b) {
    for (int k = 0; k < 3; ++k) EXPECT_EQ(a.axes.axis[k], b.axes.axis[k]) << "axis " << k;
    EXPECT_EQ(a.origin, b.origin);
    EXPECT_EQ(a.innerMin, b.innerMin);
    EXPECT_EQ(a.innerMax, b.innerMax);
    EXPECT_EQ(a.outerMin, b.outerMin);
    EXPECT_EQ(a.outerMax, b.outerMax);
    EXPECT_EQ(a.placed, b.placed);
}

using testing_support::IsFiniteBox;

/// A box between two points; a half length of 0 means "half the segment".
struct SegmentBox {
    int slot;
    int from, to;
    // Half lengths along axes 0, 1 and 2; only c may be 0, and the segment test then measures it
    // from the points.
    float a, b, c;
};

// Box 9 has no row, since it ends at the midpoint of points 20 and 25 rather than at a point; the
// segment test checks it on its own.
constexpr SegmentBox kSegmentBoxes[] = {
    {1, 0, 1, 0.7f, 0.7f, 0},       {2, 1, 2, 0.7f, 0.7f, 0},
    {10, 1, 10, 0.7f, 0.7f, 0.7f},  {11, 10, 11, 0.6f, 0.6f, 0},
    {12, 11, 12, 0.6f, 0.6f, 0},    {13, 12, 13, 0.2f, 0.5f, 0.5f},
    {15, 1, 15, 0.7f, 0.7f, 0.7f},  {16, 15, 16, 0.6f, 0.6f, 0},
    {17, 16, 17, 0.6f, 0.6f, 0},    {18, 17, 18, 0.2f, 0.5f, 0.5f},
    {20, 20, 21, 0.7f, 0.7f, 0},    {21, 21, 22, 0.7f, 0.7f, 0},
    {22, 22, 23, 0.7f, 0.2f, 1.0f}, {25, 25, 26, 0.7f, 0.7f, 0},
    {26, 26, 27, 0.7f, 0.7f, 0},    {27, 27, 28, 0.7f, 0.2f, 1.0f},
};

// With the rows above and box 9 these cover slots 0 to 34, each exactly once.
constexpr int kUnplacedSlots[] = {0, 3, 4, 5, 6, 7, 8, 14, 19, 23, 24, 28, 29, 30, 31, 32, 33, 34};

/// A pose away from home, so the frames are not axis-aligned.
void Bend(CBody& b) {
    const struct {
        int i;
        CVector d;
    } edits[] = {
        {0, {0.2f, 0.3f, -0.1f}},  {2, {0.4f, -0.2f, 0.3f}},  {11, {0.1f, -0.8f, 0.6f}},
        {12, {-0.3f, -1.2f, 1.0f}}, {16, {0.2f, 0.5f, -0.9f}}, {21, {0.3f, -1.1f, -0.7f}},
        {22, {0.5f, 0.2f, -1.5f}},  {26, {-0.2f, 0.4f, 0.3f}}, {27, {0.1f, 1.1f, -0.2f}},
    };
    // Offsets add up, so a second call bends the figure further instead of giving the same pose
    // again.
    for (const auto& e : edits) b.points[e.i].position += e.d;
}

class BoxPlacementTest : public testing::Test {
protected:
    CVector P(int i) const { return body.points[i].position; }

    CBody body;  // home pose, untranslated
};

TEST_F(BoxPlacementTest, HomePoseTrunkBox) {
    body.PlaceBoxes();
    const CBox& trunk = body.boxes[1];
    EXPECT_EQ(trunk.placed, 1);
    // Points 0 and 1 stand at z = 2.1 and -0.4: the middle is 0.85, the half length 1.25, and the
    // outer face lies at 1.25 + 1.4 = 2.65 from the middle.
    ExpectVectorNear(trunk.origin, {0, 0, 0.85f}, 1e-6f);
    ExpectVectorNear(trunk.innerMax, {0.7f, 0.7f, 1.25f}, 1e-6f);
    ExpectVectorNear(trunk.innerMin, {-0.7f, -0.7f, -1.25f}, 1e-6f);
    ExpectVectorNear(trunk.outerMax, {2.1f, 2.1f, 2.65f}, 1e-6f);
    ExpectVectorNear(trunk.axes.axis[0], {-1, 0, 0}, 1e-7f);
    ExpectVectorNear(trunk.axes.axis[1], {0, -1, 0}, 1e-7f);
    ExpectVectorNear(trunk.axes.axis[2], {0, 0, 1}, 1e-7f);
}

TEST_F(BoxPlacementTest, HomePoseLeftThighBoxIsTheTurnedThighFrame) {
    body.PlaceBoxes();
    const CBox& thigh = body.boxes[20];
    EXPECT_NEAR(thigh.innerMax.z, (P(21) - P(20)).Length() / 2, 1e-6f);
    EXPECT_NEAR(thigh.innerMax.z, 2.10f, 0.01f);
    CAxes k;
    body.UpperLimbFrame(k, 20, true);
    // Negating two axes is a half turn about the third, so the box stays right-handed.
    ExpectVectorNear(thigh.axes.axis[0], -k.axis[0], 1e-6f);
    ExpectVectorNear(thigh.axes.axis[1], -k.axis[1], 1e-6f);
    ExpectVectorNear(thigh.axes.axis[2], k.axis[2], 1e-6f);
    EXPECT_LT(thigh.axes.axis[0].x, -0.9f);  // toward the figure's left
}

TEST_F(BoxPlacementTest, SegmentBoxesLieAlongTheirSegments) {
    Bend(body);
    body.PlaceBoxes();
    for (const SegmentBox& s : kSegmentBoxes) {
        SCOPED_TRACE(s.slot);
        const CBox& box = body.boxes[s.slot];
        ASSERT_EQ(box.placed, 1);
        ExpectVectorNear(box.origin, (P(s.from) + P(s.to)) / 2.0f, 1e-6f);
        const float c = s.c > 0 ? s.c : (P(s.to) - P(s.from)).Length() / 2;
        ExpectVectorNear(box.innerMax, {s.a, s.b, c}, 1e-6f);
        ExpectVectorNear(box.outerMin, {-s.a - kMargin, -s.b - kMargin, -c - kMargin}, 1e-6f);
        ExpectVectorNear(box.outerMax, {s.a + kMargin, s.b + kMargin, c + kMargin}, 1e-6f);
        // Orthonormal and right-handed after framing.
        for (int i = 0; i < 3; ++i) EXPECT_NEAR(box.axes.axis[i].Length(), 1.0f, 1e-5f);
        EXPECT_NEAR(box.axes.axis[0].Dot(box.axes.axis[1]), 0.0f, 1e-5f);
        ExpectVectorNear(box.axes.axis[0].Cross(box.axes.axis[1]), box.axes.axis[2], 1e-5f);
    }
    // Limb boxes run along their segment, one way or the other.
    for (int slot : {11, 12, 13, 16, 17, 18, 20, 21, 22, 25, 26, 27}) {
        SCOPED_TRACE(slot);
        const SegmentBox* s = nullptr;
        for (const SegmentBox& candidate : kSegmentBoxes) {
            if (candidate.slot == slot) s = &candidate;
        }
        const CVector along = (P(s->to) - P(s->from)).Normalized();
        EXPECT_NEAR(std::fabs(body.boxes[slot].axes.axis[2].Dot(along)), 1.0f, 1e-4f);
    }
    // Hips box: centred between the pelvis and the hips' midpoint, half that distance long.
    const CVector hm = (P(20) + P(25)) / 2.0f;
    ExpectVectorNear(body.boxes[9].origin, (P(0) + hm) / 2.0f, 1e-6f);
    ExpectVectorNear(body.boxes[9].innerMax, {0.7f, 0.7f, (hm - P(0)).Length() / 2}, 1e-6f);
    ExpectVectorNear(body.boxes[9].axes.axis[0], (P(20) - P(25)).Normalized(), 1e-6f);
}

TEST_F(BoxPlacementTest, BodyBoxesFollowTheTorso) {
    Bend(body);
    body.PlaceBoxes();
    const CVector down = (P(0) - P(1)).Normalized();
    const CAxes& trunk = body.boxes[1].axes;
    ExpectVectorNear(trunk.axis[2], down, 1e-5f);
    // Axis 2 alone leaves the turn about the spine open; the sign of this product settles which
    // side is which.
    EXPECT_GT(trunk.axis[0].Dot(P(10) - P(15)), 0);  // toward the figure's left

    const CAxes& neck = body.boxes[2].axes;
    ExpectVectorNear(neck.axis[2], (P(1) - P(2)).Normalized(), 1e-5f);
    EXPECT_GT(neck.axis[1].Dot(P(3) - (P(1) + P(2)) / 2.0f), 0);  // toward the snout

    const CAxes& hips = body.boxes[9].axes;
    ExpectVectorNear(hips.axis[0], (P(20) - P(25)).Normalized(), 1e-5f);
    EXPECT_GT(hips.axis[2].Dot((P(20) + P(25)) / 2.0f - P(0)), 0);

    // Collars run from the right toward the left and hang down the spine.
    ExpectVectorNear(body.boxes[10].axes.axis[0], (P(10) - P(1)).Normalized(), 1e-5f);
    // The operands are swapped against box 10: that one runs from point 1 out to point 10, this
    // one from point 15 in to point 1, so both head left.
    ExpectVectorNear(body.boxes[15].axes.axis[0], (P(1) - P(15)).Normalized(), 1e-5f);
    for (int slot : {10, 15}) {
        SCOPED_TRACE(slot);
        const CAxes& collar = body.boxes[slot].axes;
        EXPECT_NEAR(collar.axis[2].Dot(collar.axis[0]), 0.0f, 1e-5f);
        // The spine need not be square to the collar, so only a rough direction is asked for:
        // above 0.5 means within 60 degrees.
        EXPECT_GT(collar.axis[2].Dot(down), 0.5f);
    }
}

TEST_F(BoxPlacementTest, LimbBoxesTakeTheLimbFramesAndHindLimbsAreTurned) {
    Bend(body);
    body.PlaceBoxes();
    struct Case {
        // r is the limb's first point and segment counts from it. Fore limb boxes start at slot r
        // + 1 and hind limb boxes at slot r, because slot r of a fore limb is its collar box.
        int slot, r, segment, tip;
        bool hind;
    };
    const Case cases[] = {
        {11, 10, 0, 13, false}, {12, 10, 1, 13, false}, {13, 10, 2, 13, false},
        {16, 15, 0, 18, false}, {17, 15, 1, 18, false}, {18, 15, 2, 18, false},
        {20, 20, 0, 23, true},  {21, 20, 1, 23, true},  {22, 20, 2, 23, true},
        {25, 25, 0, 28, true},  {26, 25, 1, 28, true},  {27, 25, 2, 28, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.slot);
        CAxes f;
        if (c.segment == 0) body.UpperLimbFrame(f, c.r, c.hind);
        if (c.segment == 1) body.LowerLimbFrame(f, c.r, c.hind);
        if (c.segment == 2) body.LimbTipFrame(f, c.r, c.tip, c.hind);
        const float turn = c.hind ? -1.0f : 1.0f;
        const CAxes& axes = body.boxes[c.slot].axes;
        ExpectVectorNear(axes.axis[0], turn * f.axis[0], 1e-5f);
        ExpectVectorNear(axes.axis[1], turn * f.axis[1], 1e-5f);
        ExpectVectorNear(axes.axis[2], f.axis[2], 1e-5f);
    }
}

TEST_F(BoxPlacementTest, BoxesWithoutABodyPartStayUnplaced) {
    // Places the home pose and then two increasingly bent ones, so a slot filled only in some of
    // these poses would show; the last Bend is not placed.
    for (int round = 0; round < 3; ++round) {
        body.PlaceBoxes();
        Bend(body);
    }
    for (int slot : kUnplacedSlots) EXPECT_EQ(body.boxes[slot].placed, 0) << slot;
    CVector result;
    std::uint8_t supported = 0;
    EXPECT_FALSE(body.boxes[0].PushOut(P(0), result, false, supported));
}

TEST_F(BoxPlacementTest, PlacingTwiceGivesIdenticalBoxes) {
    Bend(body);
    body.PlaceBoxes();
    const CBody once = body;
    body.PlaceBoxes();
    for (int slot = 0; slot < kPointCount; ++slot) {
        SCOPED_TRACE(slot);
        ExpectSameBox(body.boxes[slot], once.boxes[slot]);
    }
    for (int i = 0; i < kPointCount; ++i) EXPECT_EQ(P(i), once.points[i].position);  // moves no point
}

TEST_F(BoxPlacementTest, CollapsedFigureKeepsFiniteBoxes) {
    // This first placing supplies the frames that the body boxes keep after the collapse.
    body.PlaceBoxes();
    const CBody placed = body;
    for (CBodyPoint& p : body.points) {
        // The used points all coincide, so a segment between two of them has length zero and no
        // direction; dividing by that length would leave values that are not finite.
        if (p.used) p.position = {3, -2, 10};
    }
    body.PlaceBoxes();
    for (int slot = 0; slot < kPointCount; ++slot) EXPECT_TRUE(IsFiniteBox(body.boxes[slot])) << slot;
    // The body boxes have no direction to take, so they stay where they were.
    for (int slot : {1, 2, 9, 10, 15}) {
        SCOPED_TRACE(slot);
        ExpectSameBox(body.boxes[slot], placed.boxes[slot]);
    }
    // The limb boxes fall back to fixed directions at the collapse point.
    ExpectVectorNear(body.boxes[11].origin, {3, -2, 10}, 1e-6f);
}

}  // namespace
