#include <benchmark/benchmark.h>

#include "bench/bench_scenes.h"

// One world update (both figures) in four scripted states, on the culled step
// the program runs and on the unculled reference, side by side. The state is
// put back every kUpdatesPerRestore updates so it stays what the script made
// (close contact lasts only a few updates before the figures part).

namespace {

constexpr int kUpdatesPerRestore = 10;

void WorldUpdate(benchmark::State& state, CBenchScene scene, CStepPath path) {
    CBenchWorld world(scene);
    state.counters["figure_contacts"] = world.FigureContacts();
    state.counters["grab_held"] = world.World().bodies[0].leftGrabLatched;
    int sinceRestore = 0;
    const long keptBefore = world.World().figurePair.Kept();
    for (auto _ : state) {
        if (sinceRestore == kUpdatesPerRestore) {
            state.PauseTiming();
            world.Restore();
            sinceRestore = 0;
            state.ResumeTiming();
        }
        world.Update(path);
        ++sinceRestore;
        benchmark::DoNotOptimize(world.World().bodies[1].points[0].position);
    }
    // The share of updates that ran both figures side by side and kept the result.
    const double kept = static_cast<double>(world.World().figurePair.Kept() - keptBefore);
    state.counters["side_by_side_kept"] = kept / static_cast<double>(state.iterations());
}

}  // namespace

#define WORLD_UPDATE_BENCHMARK(name, scene)                                                        \
    BENCHMARK_CAPTURE(WorldUpdate, name##_culled, scene, CStepPath::kCulled)                       \
        ->Unit(benchmark::kMicrosecond)                                                            \
        ->Repetitions(5)                                                                           \
        ->ReportAggregatesOnly(true);                                                              \
    BENCHMARK_CAPTURE(WorldUpdate, name##_unculled, scene, CStepPath::kUnculled)                   \
        ->Unit(benchmark::kMicrosecond)                                                            \
        ->Repetitions(5)                                                                           \
        ->ReportAggregatesOnly(true)

WORLD_UPDATE_BENCHMARK(standing_apart, CBenchScene::kStandingApart);
WORLD_UPDATE_BENCHMARK(walking, CBenchScene::kWalking);
WORLD_UPDATE_BENCHMARK(close_contact, CBenchScene::kCloseContact);
WORLD_UPDATE_BENCHMARK(grab_held, CBenchScene::kGrabHeld);
