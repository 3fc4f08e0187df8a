// Two worlds in one process: each steps against its own room, gravity, drag
// and gait timer, so building, changing or running one leaves the other alone.

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "figure/room.h"
#include "platform/fake_system.h"
#include "world/body_view.h"
#include "world/profile.h"

namespace {

constexpr int kUpdates = 150;

/// Both figures start at rest over obstacle 0 (top z 12), so a world that lost its room lets them fall to the floor.
void StandOnFirstObstacle(CBodyView& world) {
    world.bodies[0].Translate(-15, -15, -6);
    world.bodies[0].StopMotion();
    world.bodies[1].Translate(-15, -30, -6);
    world.bodies[1].StopMotion();
}

void RunUpdates(CBodyView& world) {
    for (int u = 0; u < kUpdates; ++u) world.Update();
}

void ExpectSamePoints(const CBodyView& world, const CBody (&expected)[2]) {
    for (int f = 0; f < 2; ++f) {
        for (int i = 0; i < kPointCount; ++i) {
            ASSERT_EQ(world.bodies[f].points[i].position, expected[f].points[i].position) << f << "/" << i;
        }
    }
}

class TwoWorlds : public ::testing::Test {
protected:
    platform::FakeSystem system;
    CFixedProfile profile{0, 1};
};

TEST_F(TwoWorlds, AWorldStepsTheSameWhileAnotherComesAndGoes) {
    CBody alone[2];
    {
        CBodyView world(system, profile);
        StandOnFirstObstacle(world);
        RunUpdates(world);
        alone[0] = world.bodies[0];
        alone[1] = world.bodies[1];
    }
    {
        CBodyView roomless(system, profile);
        roomless.room = CRoom();
        StandOnFirstObstacle(roomless);
        RunUpdates(roomless);
        ASSERT_GT(roomless.bodies[0].points[kLeftAnkle].position.z, alone[0].points[kLeftAnkle].position.z + 2.0f)
            << "without the room the figure ends on the floor, below the obstacle's top";
    }

    CBodyView world(system, profile);
    StandOnFirstObstacle(world);
    {
        platform::FakeSystem otherSystem;
        CBodyView passing(otherSystem, profile);
        passing.Update();
    }
    RunUpdates(world);
    ExpectSamePoints(world, alone);
}

/// What a second world does while the first runs; the first must run as if alone.
struct SecondWorldCase {
    const char* name;
    int gravity;                               ///< the second world's gravity setting
    std::function<void(CBodyView&)> prepare;   ///< done to the second world before the run
};

void PrintTo(const SecondWorldCase& c, std::ostream* os) { *os << c.name; }

class TwoWorldsApart : public TwoWorlds, public ::testing::WithParamInterface<SecondWorldCase> {
protected:
    /// Player 1 walks and figure 0's chest is selected, so the gait's timer and a drag would both show.
    void Prepare(platform::FakeSystem& machine, CBodyView& world) {
        machine.Press(platform::Key::Up);
        world.bodies[0].SetSelected(kChest, true);
    }
    void Tick(CBodyView& world) {
        world.RunUpdatingTick([] { return true; });
    }
};

TEST_P(TwoWorldsApart, TheFirstWorldRunsAsIfAlone) {
    CBody alone[2];
    float aloneTimer = 0;
    {
        CBodyView world(system, profile);
        Prepare(system, world);
        for (int t = 0; t < kUpdates; ++t) Tick(world);
        alone[0] = world.bodies[0];
        alone[1] = world.bodies[1];
        aloneTimer = world.room.stepTimer;
    }

    platform::FakeSystem firstSystem;
    platform::FakeSystem secondSystem;
    CBodyView first(firstSystem, profile);
    const CFixedProfile secondProfile{0, GetParam().gravity};
    CBodyView second(secondSystem, secondProfile);
    Prepare(firstSystem, first);
    Prepare(secondSystem, second);
    GetParam().prepare(second);
    for (int t = 0; t < kUpdates; ++t) {
        Tick(first);
        Tick(second);
    }
    EXPECT_TRUE(first.room.useGravity);
    EXPECT_FALSE(first.DragActive());
    EXPECT_EQ(first.room.stepTimer, aloneTimer) << "each world counts its own posture passes";
    ExpectSamePoints(first, alone);
}

const SecondWorldCase kSecondWorldCases[] = {
    {"BuiltWithGravityOff", 0, [](CBodyView&) {}},
    {"TurnsGravityOff", 1, [](CBodyView& w) { w.ApplyEdit(CWorldEdit::SetGravity(false)); }},
    {"HoldsADrag", 1, [](CBodyView& w) { w.ApplyEdit(CWorldEdit::SetDrag(true)); }},
    {"WalksAlongside", 1, [](CBodyView&) {}},
};

INSTANTIATE_TEST_SUITE_P(SecondWorld, TwoWorldsApart, ::testing::ValuesIn(kSecondWorldCases),
                         [](const ::testing::TestParamInfo<SecondWorldCase>& info) {
                             return std::string(info.param.name);
                         });

TEST_F(TwoWorlds, GravityOffInASecondWorldLeavesItsOwnFigureAloft) {
    platform::FakeSystem secondSystem;
    CBodyView first(system, profile);
    const CFixedProfile weightless{0, 0};
    CBodyView second(secondSystem, weightless);
    RunUpdates(first);
    RunUpdates(second);
    // Figure 1 starts 10 up: with gravity it drops to its feet, without it stays up.
    EXPECT_LT(second.bodies[1].points[kPelvis].position.z, first.bodies[1].points[kPelvis].position.z - 5.0f);
}

TEST_F(TwoWorlds, EachWorldGatesItsOwnUpdates) {
    platform::FakeSystem secondSystem;
    CBodyView first(system, profile);
    CBodyView second(secondSystem, profile);
    system.now = 1000;
    secondSystem.now = 1000;
    EXPECT_TRUE(first.UpdateDue());
    EXPECT_TRUE(second.UpdateDue()) << "the first world's update does not restart the second's interval";
    EXPECT_FALSE(first.UpdateDue());
}

}  // namespace
