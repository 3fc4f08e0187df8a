// Two worlds in one process: each steps against its own room, and a world
// that goes away leaves the one before it current.

#include <gtest/gtest.h>

#include <memory>

#include "figure/room.h"
#include "platform/fake_system.h"
#include "world/body_view.h"
#include "world/profile.h"

namespace {

constexpr int kUpdates = 150;

/// Both figures start at rest over obstacle 0 (top z 12), so a world that lost its room lets them fall to the floor.
void StandOnFirstObstacle(CBodyView& world) {
    world.bodies[0].Translate(-15, -15, -6);
    world.bodies[1].Translate(-15, -30, -6);
    world.bodies[0].StopMotion();
    world.bodies[1].StopMotion();
}

void RunUpdates(CBodyView& world) {
    stepTimer = 0;
    dragActive = false;
    for (int u = 0; u < kUpdates; ++u) world.Update();
}

class TwoWorlds : public ::testing::Test {
protected:
    platform::FakeSystem system;
    CFixedProfile profile{0, 1};
};

TEST_F(TwoWorlds, DestroyingTheLaterWorldLeavesTheEarlierCurrent) {
    CBodyView first(system, profile);
    {
        platform::FakeSystem otherSystem;
        CBodyView second(otherSystem, profile);
        EXPECT_EQ(currentView, &second);
    }
    EXPECT_EQ(currentView, &first);
}

TEST_F(TwoWorlds, TheNewestLivingWorldIsCurrentWhateverTheOrderOfDestruction) {
    platform::FakeSystem secondSystem;
    platform::FakeSystem thirdSystem;
    auto first = std::make_unique<CBodyView>(system, profile);
    auto second = std::make_unique<CBodyView>(secondSystem, profile);
    auto third = std::make_unique<CBodyView>(thirdSystem, profile);
    CBodyView* const newest = third.get();
    second.reset();
    EXPECT_EQ(currentView, newest);
    third.reset();
    EXPECT_EQ(currentView, first.get()) << "not the second, which is gone";
    first.reset();
    EXPECT_EQ(currentView, nullptr);
}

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
    for (int f = 0; f < 2; ++f) {
        for (int i = 0; i < kPointCount; ++i) {
            EXPECT_EQ(world.bodies[f].points[i].position, alone[f].points[i].position) << f << "/" << i;
        }
    }
}

}  // namespace
