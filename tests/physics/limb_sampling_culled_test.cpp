// The limb sampling on the culled path tells from the segment's ends which
// samples may meet a box. These cases put box faces a few units in the last
// place from a sample, on turned and skewed frames, far from the origin and
// near it, and hold the culled pass to the unculled one bit for bit.

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>
#include <string>

#include "figure/body.h"
#include "figure/room.h"
#include "physics/step_contacts.h"
#include "support/seeded_random.h"

namespace {

using testing_support::SeededRandom;

/// A turned frame, a little off orthonormal when skew is not zero (as rounding leaves them).
CAxes TurnedFrame(SeededRandom& random, float skew) {
    CAxes f;
    f.axis[0] = random.Vector(1.0f);
    f.axis[1] = random.Vector(1.0f);
    f.axis[0] = f.axis[0].NormalizedOr({1, 0, 0});
    f.axis[1] = f.axis[1].NormalizedOr({0, 1, 0});
    f.Orthonormalize();
    for (CVector& a : f.axis) a += random.Vector(skew);
    return f;
}

/// One face of a box: the axis it is normal to, and whether it is the upper one.
struct CFace {
    int axis;
    bool upper;
};

/// Places box, turned by frame, so that sample point s lies on (or a few ulps either side of) its face.
void PutFaceAt(SeededRandom& random, CBox& box, const CVector& s, const CAxes& frame, CFace face) {
    box.SetSize(random.Uniform(0.1f, 2.0f), random.Uniform(0.1f, 2.0f), random.Uniform(0.1f, 2.0f), 1.4f);
    // Local coordinates of s: inside on two axes, on a face of the third.
    const int axis = face.axis;
    const float lo[3] = {box.outerMin.x, box.outerMin.y, box.outerMin.z};
    const float hi[3] = {box.outerMax.x, box.outerMax.y, box.outerMax.z};
    float local[3];
    for (int k = 0; k < 3; ++k) local[k] = random.Uniform(lo[k], hi[k]);
    local[axis] = face.upper ? hi[axis] : lo[axis];
    const int ulps = random.Index(9) - 4;
    for (int u = ulps; u > 0; --u) local[axis] = std::nextafter(local[axis], 1e30f);
    for (int u = ulps; u < 0; ++u) local[axis] = std::nextafter(local[axis], -1e30f);
    box.axes = frame;
    box.origin = s - frame.Rotate({local[0], local[1], local[2]});
    box.placed = 1;
}

/// The same with a random frame and face.
void PutFaceAt(SeededRandom& random, CBox& box, const CVector& s) {
    const CAxes frame = TurnedFrame(random, random.Chance(0.5f) ? 0.0f : 1e-3f);
    const CFace face{random.Index(3), random.Chance(0.5f)};
    PutFaceAt(random, box, s, frame, face);
}

float& Coordinate(CVector& v, int axis) { return axis == 0 ? v.x : (axis == 1 ? v.y : v.z); }

std::string FirstDifference(const CBody& a, const CBody& b) {
    for (int i = 0; i < kPointCount; ++i) {
        if (std::memcmp(&a.points[i].position, &b.points[i].position, sizeof(CVector)) != 0) {
            return "position " + std::to_string(i);
        }
    }
    return "";
}

/// A figure somewhere in the room, near the middle or far out, its points jostled.
CBody ScatteredBody(SeededRandom& random) {
    CBody body;
    const float far = random.Chance(0.3f) ? 40.0f : 5.0f;
    body.Translate(random.Uniform(-far, far), random.Uniform(-far, far), random.Uniform(-3, 3));
    for (CBodyPoint& p : body.points) {
        if (p.used) p.position += random.Vector(random.Chance(0.3f) ? 1.5f : 0.2f);
    }
    return body;
}

/// The other figure far off, its boxes placed there, for a test to set some of them.
CBody OutOfTheWay() {
    CBody other;
    other.Translate(200, 0, 0);
    other.PlaceBoxes();
    return other;
}

TEST(LimbSamplingCulled, FacesAtASampleMeetTheSameTestsAsUnculled) {
    CRoom room;
    room.Furnish();
    SeededRandom random(41);
    int moved = 0;
    constexpr int kCases = 3000;
    for (int n = 0; n < kCases; ++n) {
        CBody body = ScatteredBody(random);
        CBody other = OutOfTheWay();  // but for the boxes set below
        // A few boxes of the other figure with a face at some sample of some limb link.
        const int boxes = 1 + random.Index(4);
        for (int b = 0; b < boxes; ++b) {
            const CLink link = kLinks[random.Index(kLimbLinkCount)];
            const int at = 1 + random.Index(7);
            const float wa = static_cast<float>(at) / 8;
            const float wb = static_cast<float>(8 - at) / 8;
            const CVector s = wa * body.points[link.first].position + wb * body.points[link.second].position;
            PutFaceAt(random, other.boxes[random.Chance(0.5f) ? kChest : kLeftElbow + b], s);
        }
        if (random.Chance(0.1f)) other.leftGrabLatched = 1;
        CBody culled = body;
        CBody unculled = body;
        CStepContacts contacts;
        contacts.Build(culled, &other, room);
        culled.CollideLimbs(contacts);
        unculled.CollideLimbs(&other, room);
        ASSERT_EQ(FirstDifference(culled, unculled), "") << "case " << n;
        if (FirstDifference(body, unculled) != "") ++moved;
    }
    // Many of the faces must really push.
    EXPECT_GT(moved, kCases / 10);
}

// Within one step the culled pass keeps which samples of a link may meet which
// box while the link's ends stay within kReachDrift of where that was told. The
// worst case for it: every point moved by the full drift on each axis, in the
// direction that carries a sample's local coordinate furthest toward a face,
// and the face a few ulps from where the sample lands. The faces are placed
// there before the first pass, which sees the samples a full drift away.
TEST(LimbSamplingCulled, EndsMovedByTheFullDriftMeetTheSameTestsAsUnculled) {
    CRoom room;
    room.Furnish();
    SeededRandom random(43);
    int moved = 0;
    constexpr int kCases = 3000;
    for (int n = 0; n < kCases; ++n) {
        CBody body = ScatteredBody(random);
        const CLink link = kLinks[random.Index(kLimbLinkCount)];
        const CFace face{random.Index(3), random.Chance(0.5f)};
        // Now and then an unturned box and the link parallel to its face, so the
        // box's bound, tight on that axis, meets the link's region only after the move.
        const bool parallel = random.Chance(0.25f);
        const CAxes frame = parallel ? CAxes{} : TurnedFrame(random, random.Chance(0.5f) ? 0.0f : 1e-3f);
        if (parallel) {
            Coordinate(body.points[link.second].position, face.axis) =
                Coordinate(body.points[link.first].position, face.axis);
        }
        // The move: the full drift on every axis, against the face's outward normal.
        const CVector& normal = frame.axis[face.axis];
        const float toward = face.upper ? -kReachDrift : kReachDrift;
        const CVector drift{std::copysign(toward, normal.x), std::copysign(toward, normal.y),
                            std::copysign(toward, normal.z)};
        CBody other = OutOfTheWay();  // but for the box set below
        const int at = 1 + random.Index(7);
        const float wa = static_cast<float>(at) / 8;
        const float wb = static_cast<float>(8 - at) / 8;
        const CVector s = wa * (body.points[link.first].position + drift) +
                          wb * (body.points[link.second].position + drift);
        PutFaceAt(random, other.boxes[kChest], s, frame, face);
        CBody culled = body;
        CBody unculled = body;
        CStepContacts contacts;
        contacts.Build(culled, &other, room);
        culled.CollideLimbs(contacts);
        unculled.CollideLimbs(&other, room);
        ASSERT_EQ(FirstDifference(culled, unculled), "") << "case " << n << ", before the move";
        for (CBody* b : {&culled, &unculled}) {
            for (CBodyPoint& p : b->points) p.position += drift;
        }
        const CBody before = unculled;
        culled.CollideLimbs(contacts);  // the same step: what was told before the move still holds
        unculled.CollideLimbs(&other, room);
        ASSERT_EQ(FirstDifference(culled, unculled), "") << "case " << n << ", after the move";
        if (FirstDifference(before, unculled) != "") ++moved;
    }
    // Many of the faces must really push after the move.
    EXPECT_GT(moved, kCases / 5);
}

}  // namespace
