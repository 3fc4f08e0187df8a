// Reading a recording: an hour of play at 50 ticks a second, every tick with
// held keys, a stick position and now and then a dragged point, as the
// recorder writes them.

#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>

#include "session/recording.h"

namespace {

std::string HourOfPlay() {
    constexpr long kTicks = 50L * 60 * 60;
    std::string text = "version Vovazudor Version 1.4\n1 gravity 1\n1 fast-forward 1\n";
    char line[128];
    for (long t = 1; t <= kTicks; ++t) {
        if (t % 7 == 0) {
            std::snprintf(line, sizeof line, "%ld place 1 2 %.9g %.9g %.9g\n", t, 0.1 * t, 20.3, -7.25);
            text += line;
        }
        std::snprintf(line, sizeof line, "%ld %ld 1 left x\n%ld %ld 2 x=0 y=41767 b3\n%ld tick\n", t, t, t, t, t);
        text += line;
    }
    return text + std::to_string(kTicks + 1) + " end\n";
}

}  // namespace

static void BM_ReadHourLongRecording(benchmark::State& state) {
    const std::string text = HourOfPlay();
    for (auto _ : state) {
        CRecording recording;
        std::string error, warning;
        const bool ok = recording.Parse(text, "hour.rec", "Vovazudor Version 1.4", error, warning);
        benchmark::DoNotOptimize(ok);
    }
    state.counters["MB"] = static_cast<double>(text.size()) / (1 << 20);
}
BENCHMARK(BM_ReadHourLongRecording)->Unit(benchmark::kMillisecond);

// Stick positions named over long overlapping ranges: state.range(0) ranges over as many ticks.
// The positions are indexed by where they change, so this grows as n log n, not as ranges x ticks.
static void BM_ReadLongStickRanges(benchmark::State& state) {
    const long n = state.range(0);
    std::string text = "version Vovazudor Version 1.4\n";
    for (long i = 0; i < n; ++i) text += "1 " + std::to_string(n) + " 2 x=" + std::to_string(i % 65536) + "\n";
    for (long t = 1; t <= n; ++t) text += std::to_string(t) + " tick\n";
    for (auto _ : state) {
        CRecording recording;
        std::string error, warning;
        benchmark::DoNotOptimize(recording.Parse(text, "bench", nullptr, error, warning));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(text.size()));
}
BENCHMARK(BM_ReadLongStickRanges)->Arg(1000)->Arg(30000)->Unit(benchmark::kMillisecond);
