// Building the world: two figures facing each other, six obstacles, the
// camera and the two options.

#include <gtest/gtest.h>

#include <cmath>

#include "platform/fake_system.h"
#include "world/body_view.h"
#include "world/profile.h"

namespace {

// The untouched home body is the yardstick: negating x and y of each used point gives figure 0 and
// adding the offsets gives figure 1. The vector checks are exact, so a new start pose in
// BuildScene must be matched here.
TEST(WorldSetup, FiguresStartFacingEachOtherAtRest) {
    platform::FakeSystem system;
    CFixedProfile profile(1, 1);
    CBodyView world(system, profile);
    CBody home;
    for (int i = 0; i < kPointCount; ++i) {
        if (!home.points[i].used) continue;
        SCOPED_TRACE(i);
        const CVector h = home.points[i].position;
        const CVector p0 = world.bodies[0].points[i].position;
        const CVector p1 = world.bodies[1].points[i].position;
        EXPECT_EQ(p0, CVector(-h.x, -h.y, h.z)) << "figure 0 is turned half way round";
        // z grows downward, so subtracting 10 raises the figure.
        EXPECT_EQ(p1, CVector(h.x, h.y + 25.0f, h.z - 10.0f)) << "figure 1 is moved and lifted";
        for (const CBody& b : world.bodies) {
            EXPECT_EQ(b.points[i].velocity, CVector(0, 0, 0));
            // BuildScene calls StopMotion after the moves, so the move into place must not remain
            // as a gap between the two positions.
            EXPECT_EQ(b.points[i].prevPosition, b.points[i].position);
        }
    }
}

// With z growing downward, innerMax.z is a box's bottom and innerMin.z its top, both relative to
// origin. The first four end at 16; obstacle 4 reaches one deeper, to 17, and obstacle 5 ends at
// 15, level with obstacle 4's top.
TEST(WorldSetup, ObstaclesStandOnTheFloorExceptTheSunkenStep) {
    platform::FakeSystem system;
    CFixedProfile profile(1, 1);
    CBodyView world(system, profile);
    const float bottoms[kObstacleCount] = {16, 16, 16, 16, 17, 15};
    const float tops[kObstacleCount] = {12, 8, 14, 4, 15, 13};
    for (int k = 0; k < kObstacleCount; ++k) {
        SCOPED_TRACE(k);
        const CBox& b = world.room.obstacles[k];
        EXPECT_TRUE(b.placed);
        EXPECT_FLOAT_EQ(b.origin.z + b.innerMax.z, bottoms[k]);
        EXPECT_FLOAT_EQ(b.origin.z + b.innerMin.z, tops[k]);
        EXPECT_NEAR(b.outerMax.x - b.innerMax.x, 0.8f, 1e-5f);
    }
}

TEST(WorldSetup, CameraLightAndSwitches) {
    platform::FakeSystem system;
    CFixedProfile profile(1, 1);
    CBodyView world(system, profile);
    EXPECT_FALSE(world.DragActive());
    EXPECT_EQ(world.room.stepTimer, 0.0f);
    EXPECT_EQ(world.lastUpdateTick, 0u);
    EXPECT_FLOAT_EQ(world.cameraPitch, -0.3f);
    EXPECT_FLOAT_EQ(world.cameraYaw, 10.0f);
    EXPECT_FLOAT_EQ(world.cameraDistance, 50.0f);
    // The light is (-200, -300, -1000) over its length: 40000 + 90000 + 1000000 = 1130000, whose
    // root is about 1063.01, so x is -200 / 1063.01 = -0.18814.
    EXPECT_NEAR(world.lightDirection.x, -0.18814418f, 1e-7f);
    EXPECT_NEAR(world.lightDirection.y, -0.28221625f, 1e-7f);
    EXPECT_NEAR(world.lightDirection.z, -0.94072086f, 1e-7f);
    EXPECT_TRUE(world.glNeedsInit);
    EXPECT_EQ(world.controllers[0].id, 1);
    EXPECT_EQ(world.controllers[1].id, 2);
}

// The values 2 and -1 fail a check written as == 1 or > 0, and the two mixed cases fail if the
// options are swapped.
TEST(WorldSetup, AnyNonZeroOptionValueMeansOn) {
    struct Case { int renderFast, useGravity; bool fast, gravity; };
    const Case cases[] = {{1, 1, true, true}, {0, 0, false, false}, {2, 0, true, false}, {0, -1, false, true}};
    for (const Case& c : cases) {
        platform::FakeSystem system;
        CFixedProfile profile(c.renderFast, c.useGravity);
        CBodyView world(system, profile);
        EXPECT_EQ(world.fastForward, c.fast) << c.renderFast;
        EXPECT_EQ(world.room.useGravity, c.gravity) << c.useGravity;
    }
}

}  // namespace
