#include <benchmark/benchmark.h>

#include "platform/fake_system.h"
#include "world/body_view.h"
#include "world/profile.h"

// One update of one figure against the other, in the start position.
static void BM_BodyStep(benchmark::State& state) {
    platform::FakeSystem system;
    CFixedProfile profile(0, 1);
    CBodyView world(system, profile);
    for (auto _ : state) {
        world.bodies[0].Step(world.bodies[1], world.room);
        benchmark::DoNotOptimize(world.bodies[0].points[0].position);
    }
}
BENCHMARK(BM_BodyStep);
