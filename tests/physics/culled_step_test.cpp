// The culled step is the unculled step, bit for bit: many crafted states
// (figures inside each other, locked and dragged points, latched grabs,
// coincident points, points inside obstacles, boxes that cannot be bounded)
// are stepped on both paths and the whole state compared after every step.
// The same holds for a world update that steps both figures side by side.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <random>
#include <string>

#include "figure/body.h"
#include "figure/room.h"
#include "physics/figure_pair.h"
#include "support/seeded_random.h"

namespace {

class Random : public testing_support::SeededRandom {
public:
    using SeededRandom::SeededRandom;
    int UsedPoint(const CBody& body) {
        for (;;) {
            const int i = Index(kPointCount);
            if (body.points[i].used) return i;
        }
    }
};

/// Collects the first difference between two records, bit for bit.
class CDiff {
public:
    void Bits(const std::string& what, const void* a, const void* b, std::size_t size) {
        if (!first.empty() || std::memcmp(a, b, size) == 0) return;
        first = what;
    }
    void Vector(const std::string& what, const CVector& a, const CVector& b) {
        const float fa[3] = {a.x, a.y, a.z};
        const float fb[3] = {b.x, b.y, b.z};
        Bits(what, fa, fb, sizeof fa);
    }
    template <class T>
    void Value(const std::string& what, const T& a, const T& b) {
        Bits(what, &a, &b, sizeof a);
    }
    std::string first;
};

std::string Slot(const char* what, int i) { return std::string(what) + "[" + std::to_string(i) + "]"; }

/// The first field in which two figures differ, or empty.
std::string Difference(const CBody& a, const CBody& b) {
    CDiff d;
    for (int i = 0; i < kPointCount; ++i) {
        const CBodyPoint& p = a.points[i];
        const CBodyPoint& q = b.points[i];
        d.Vector(Slot("position", i), p.position, q.position);
        d.Vector(Slot("velocity", i), p.velocity, q.velocity);
        d.Vector(Slot("prevPosition", i), p.prevPosition, q.prevPosition);
        d.Vector(Slot("prevVelocity", i), p.prevVelocity, q.prevVelocity);
        d.Vector(Slot("savedPosition", i), p.savedPosition, q.savedPosition);
        d.Value(Slot("grounded", i), p.grounded, q.grounded);
        d.Value(Slot("touching", i), p.touching, q.touching);
        d.Value(Slot("selected", i), p.selected, q.selected);
        d.Value(Slot("locked", i), p.locked, q.locked);
        const CBox& x = a.boxes[i];
        const CBox& y = b.boxes[i];
        for (int k = 0; k < 3; ++k) d.Vector(Slot("box axis", i), x.axes.axis[k], y.axes.axis[k]);
        d.Vector(Slot("box origin", i), x.origin, y.origin);
        d.Vector(Slot("box innerMin", i), x.innerMin, y.innerMin);
        d.Vector(Slot("box innerMax", i), x.innerMax, y.innerMax);
        d.Vector(Slot("box outerMin", i), x.outerMin, y.outerMin);
        d.Vector(Slot("box outerMax", i), x.outerMax, y.outerMax);
        d.Value(Slot("box placed", i), x.placed, y.placed);
    }
    d.Bits("pairDistance", a.pairDistance, b.pairDistance, sizeof a.pairDistance);
    d.Bits("restLength", a.restLength, b.restLength, sizeof a.restLength);
    d.Value("idle", a.idle, b.idle);
    d.Value("relaxed", a.relaxed, b.relaxed);
    d.Vector("moveDir", a.moveDir, b.moveDir);
    d.Value("leftStepping", a.leftStepping, b.leftStepping);
    d.Vector("meanVel", a.meanVel, b.meanVel);
    d.Vector("centroid", a.centroid, b.centroid);
    d.Vector("supportPoint", a.supportPoint, b.supportPoint);
    d.Value("kicks", a.leftKickCount + 7 * a.rightKickCount, b.leftKickCount + 7 * b.rightKickCount);
    d.Value("latches", a.leftGrabLatched + 2 * a.rightGrabLatched, b.leftGrabLatched + 2 * b.rightGrabLatched);
    return d.first;
}

/// Two figures and the switches of their world that a step reads.
struct CWorldState {
    CBody bodies[2];
    float stepTimer = 0;
    bool dragActive = false;
    bool useGravity = true;
};

/// Steps figure f against the other on one path, with the state's switches.
void StepFigure(CWorldState& s, int f, const CRoom& furnished, CStepPath path) {
    CRoom room = furnished;
    room.stepTimer = s.stepTimer;
    room.useGravity = s.useGravity;
    for (CBody& body : s.bodies) body.selectionHeld = s.dragActive;
    s.bodies[f].Step(s.bodies[1 - f], room, path);
    s.stepTimer = room.stepTimer;
}

/// A crafted state: figure 1 put into, onto or near figure 0, shaken, with pins, latches and odd points.
CWorldState Craft(Random& random, int n) {
    CWorldState s;
    CBody& one = s.bodies[0];
    CBody& two = s.bodies[1];
    one.TurnAround();
    const CVector base = n % 5 == 0 ? kObstacles[random.Index(kObstacleCount)].centre : random.Vector(30);
    one.Translate(base.x, base.y, n % 5 == 0 ? base.z - 12 : random.Uniform(-4, 2));
    const CVector offset = random.Vector(n % 3 == 0 ? 1.5f : 5.0f);
    two.Translate(base.x + offset.x, base.y + offset.y, one.points[kPelvis].position.z - 2.1f + offset.z);
    for (CBody* b : {&one, &two}) {
        const float shake = random.Chance(0.3f) ? 2.0f : 0.3f;
        for (CBodyPoint& p : b->points) {
            if (!p.used) continue;
            p.position += random.Vector(shake);
            // About half the points rest, so the other figure's boxes push them.
            p.velocity = random.Chance(0.5f) ? random.Vector(0.005f) : random.Vector(0.5f);
            p.prevVelocity = random.Chance(0.5f) ? p.velocity : random.Vector(0.5f);
            p.prevPosition = p.position - p.velocity;
            p.locked = random.Chance(0.08f) ? 1 : 0;
            p.selected = random.Chance(0.1f) ? 1 : 0;
        }
        // Coincident points: frames that cannot be formed, boxes that keep old placements.
        if (random.Chance(0.3f)) {
            const int i = random.UsedPoint(*b);
            const int j = random.UsedPoint(*b);
            b->points[i].position = b->points[j].position;
        }
        b->leftGrabLatched = random.Chance(0.25f) ? 1 : 0;
        b->rightGrabLatched = random.Chance(0.25f) ? 1 : 0;
        b->leftKickCount = random.Index(40);
        b->relaxed = random.Chance(0.2f) ? 1 : 0;
        b->moveDir = random.Chance(0.5f) ? CVector{1, 0, 0} : CVector{0, 0, 0};
        if (random.Chance(0.7f)) b->PlaceBoxes();
    }
    // A box that cannot be bounded, left over in the other figure.
    if (random.Chance(0.2f)) {
        CBox& box = two.boxes[kLeftKnee];
        box.placed = 1;
        box.axes.axis[random.Index(3)] = random.Chance(0.5f) ? CVector{2, 0, 0} : CVector{0, 0, 0};
    }
    if (random.Chance(0.1f)) {
        two.boxes[kChest].axes.axis[0].x = std::numeric_limits<float>::quiet_NaN();
    }
    s.stepTimer = random.Uniform(0, 30);
    s.dragActive = random.Chance(0.3f);
    s.useGravity = random.Chance(0.8f);
    return s;
}

/// Points of figure f inside a box of the other figure.
int FigureContacts(const CWorldState& s, int f) {
    int count = 0;
    for (const CBodyPoint& p : s.bodies[f].points) {
        if (!p.used) continue;
        for (const CBox& box : s.bodies[1 - f].boxes) {
            CVector r;
            std::uint8_t flag = 0;
            if (box.PushOut(p.position, r, false, flag)) {
                ++count;
                break;
            }
        }
    }
    return count;
}

class CulledStep : public ::testing::Test {
protected:
    void SetUp() override { room.Furnish(); }
    CRoom room;
};

TEST_F(CulledStep, CraftedStatesStepBitForBitAsTheUnculledStep) {
    Random random(9);
    constexpr int kStates = 400;
    constexpr int kSteps = 6;
    long contacts = 0;
    for (int n = 0; n < kStates; ++n) {
        CWorldState culled = Craft(random, n);
        CWorldState unculled = culled;
        for (int step = 0; step < kSteps; ++step) {
            const int f = step % 2;
            contacts += FigureContacts(culled, f);
            StepFigure(culled, f, room, CStepPath::kCulled);
            StepFigure(unculled, f, room, CStepPath::kUnculled);
            for (int g = 0; g < 2; ++g) {
                const std::string d = Difference(culled.bodies[g], unculled.bodies[g]);
                ASSERT_EQ(d, "") << "state " << n << ", step " << step << ", figure " << g;
            }
            ASSERT_EQ(culled.stepTimer, unculled.stepTimer) << "state " << n << ", step " << step;
        }
    }
    // The states must really press the figures into each other.
    EXPECT_GT(contacts, kStates);
}

TEST_F(CulledStep, AFigureWithoutRoomOrBoxesStepsTheSameOnBothPaths) {
    CRoom empty;  // unplaced obstacles
    CWorldState culled;
    culled.bodies[1].Translate(0, 3, 0);
    CWorldState unculled = culled;
    for (int step = 0; step < 20; ++step) {
        StepFigure(culled, step % 2, empty, CStepPath::kCulled);
        StepFigure(unculled, step % 2, empty, CStepPath::kUnculled);
    }
    EXPECT_EQ(Difference(culled.bodies[0], unculled.bodies[0]), "");
    EXPECT_EQ(Difference(culled.bodies[1], unculled.bodies[1]), "");
}

/// One world update of the state on the reference path in the plain order: figure 0, then figure 1.
void StepInPlainOrder(CWorldState& s, const CRoom& room) {
    StepFigure(s, 0, room, CStepPath::kUnculled);
    StepFigure(s, 1, room, CStepPath::kUnculled);
}

/// The same update through the figure pair, side by side whenever it may.
void StepAsPair(CWorldState& s, CFigurePair& pair, const CRoom& furnished) {
    CRoom room = furnished;
    room.stepTimer = s.stepTimer;
    room.useGravity = s.useGravity;
    for (CBody& body : s.bodies) body.selectionHeld = s.dragActive;
    pair.SetBackOff(0);  // every update tries
    pair.Step(s.bodies, room);
    s.stepTimer = room.stepTimer;
}

/// Figure 1 moved sideways by d (figure 0 stays), its boxes placed where it now is or left behind.
void MoveSecondFigure(Random& random, CWorldState& s, float d) {
    const float angle = random.Uniform(0, 6.2831853f);
    s.bodies[1].Translate(d * std::cos(angle), d * std::sin(angle), random.Uniform(-1, 1));
    if (random.Chance(0.8f)) s.bodies[1].PlaceBoxes();
}

/// Both figures at rest in the home pose, figure 1 beside figure 0 at a random
/// bearing, a random hair from where its points first come inside figure 0's boxes.
CWorldState Approach(Random& random) {
    CWorldState s;
    for (CBody& body : s.bodies) body.PlaceBoxes();
    const float angle = random.Uniform(0, 6.2831853f);
    const CVector bearing{std::cos(angle), std::sin(angle), 0};
    const auto touching = [&](float d) {
        CWorldState t = s;
        t.bodies[1].Translate(d * bearing.x, d * bearing.y, 0);
        t.bodies[1].StopMotion();
        t.bodies[1].PlaceBoxes();
        return FigureContacts(t, 1) > 0;
    };
    float in = 0;
    float out = 20;
    for (int k = 0; k < 24; ++k) {
        const float mid = (in + out) / 2;
        (touching(mid) ? in : out) = mid;
    }
    const float d = out + random.Uniform(-0.01f, 0.1f);
    s.bodies[1].Translate(d * bearing.x, d * bearing.y, 0);
    s.bodies[1].StopMotion();
    s.bodies[1].PlaceBoxes();
    s.useGravity = random.Chance(0.5f);
    return s;
}

// Crafted states with the figures from inside each other to a few units apart,
// and figures at rest a hair from touching, where figure 1's contact passes
// come near figure 0's boxes or just miss them. Every update is compared, so a
// side-by-side result kept when figure 1 would have met figure 0 shows at once;
// the test fails when the watched region or the boxes' bounds it is checked
// against are taken smaller.
TEST_F(CulledStep, BothFiguresSideBySideStepBitForBitAsThePlainOrder) {
    Random random(21);
    constexpr int kStates = 600;
    constexpr int kUpdates = 4;
    CFigurePair pair;
    for (int n = 0; n < kStates; ++n) {
        CWorldState plain = n % 2 == 0 ? Craft(random, n) : Approach(random);
        if (n % 2 == 0) MoveSecondFigure(random, plain, random.Uniform(0, 9));
        CWorldState paired = plain;
        for (int update = 0; update < kUpdates; ++update) {
            StepInPlainOrder(plain, room);
            StepAsPair(paired, pair, room);
            for (int g = 0; g < 2; ++g) {
                const std::string d = Difference(paired.bodies[g], plain.bodies[g]);
                ASSERT_EQ(d, "") << "state " << n << ", update " << update << ", figure " << g;
            }
            ASSERT_EQ(paired.stepTimer, plain.stepTimer) << "state " << n << ", update " << update;
        }
    }
    // Both outcomes must be common: results kept, and figures close enough to be redone.
    EXPECT_GT(pair.Kept(), kStates * kUpdates / 5);
    EXPECT_GT(pair.FellBack(), kStates * kUpdates / 5);
}

/// The figure's boxes placed from its points moved by d, for comparison.
CBody PlacedAt(const CBody& body, const CVector& d) {
    CBody copy = body;
    for (CBodyPoint& p : copy.points) p.position += d;
    copy.PlaceBoxes();
    return copy;
}

// A box whose frame cannot be formed at the end of a step keeps the latest
// placement of the solver loop that could be formed, as if every one had run.
TEST(PlaceBoxesAfter, ABoxThatCannotBeFramedTakesTheLatestLoopPlacementThatCan) {
    CBody body;
    body.PlaceBoxes();
    const CBox start = body.boxes[kChest];
    CPlacementHistory history;
    for (int h = 0; h < 2; ++h) {
        for (CBodyPoint& p : body.points) p.position.x += 1.0f;
        history.Record(body.points);
    }
    const CBody latestLoop = PlacedAt(body, {0, 0, 0});
    // At the end the chest sits on the pelvis: the trunk and both collar boxes have no direction.
    for (CBodyPoint& p : body.points) p.position.x += 1.0f;
    body.points[kChest].position = body.points[kPelvis].position;
    CBody expected = PlacedAt(body, {0, 0, 0});
    for (int slot : {kChest, kLeftShoulder, kRightShoulder}) expected.boxes[slot] = latestLoop.boxes[slot];

    body.PlaceBoxesAfter(history);
    EXPECT_EQ(Difference(body, expected), "");
    EXPECT_NE(body.boxes[kChest].origin, start.origin);
}

TEST(PlaceBoxesAfter, ABoxNoPlacementOfTheStepCouldFrameStaysAsItWas) {
    CBody body;
    body.PlaceBoxes();
    const CBox start = body.boxes[kChest];
    body.points[kChest].position = body.points[kPelvis].position;
    CPlacementHistory history;
    history.Record(body.points);
    body.PlaceBoxesAfter(history);
    EXPECT_EQ(body.boxes[kChest].origin, start.origin);
    EXPECT_EQ(body.boxes[kChest].axes.axis[2], start.axes.axis[2]);
    EXPECT_EQ(body.boxes[kChest].outerMax, start.outerMax);
}

}  // namespace
