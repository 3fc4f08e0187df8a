#include <benchmark/benchmark.h>

#include <string>

#include "session/input_script.h"

namespace {

/// A recording-sized script: `lines` short ranges of both players spread over 2000 ticks.
std::string LongScript(int lines) {
    static const char* const kKeys[] = {"left", "right", "up", "down", "x", "c", "a", "z", "s", "d"};
    static const char* const kStick[] = {"left", "right", "up", "down", "b1", "b2", "b3", "b4", "b5"};
    std::string text;
    for (int i = 0; i < lines; ++i) {
        const int from = 1 + (i * 7919) % 2000;
        const int player = 1 + i % 2;
        text += std::to_string(from) + " " + std::to_string(from + i % 13) + " " + std::to_string(player) +
                " " + (player == 1 ? kKeys[i % 10] : kStick[i % 9]) + "\n";
    }
    return text;
}

}  // namespace

// Reading and indexing a script of state.range(0) lines.
static void BM_InputScriptParse(benchmark::State& state) {
    const std::string text = LongScript(static_cast<int>(state.range(0)));
    for (auto _ : state) {
        CInputScript script;
        std::string error;
        benchmark::DoNotOptimize(script.Parse(text, "bench", error));
    }
    state.SetBytesProcessed(state.iterations() * static_cast<long>(text.size()));
}
BENCHMARK(BM_InputScriptParse)->Arg(2000)->Arg(200000)->Unit(benchmark::kMillisecond);

// What a headless run asks per tick: every key of player 1 and player 2's joystick.
static void BM_InputScriptQueriesPerTick(benchmark::State& state) {
    CInputScript script;
    std::string error;
    script.Parse(LongScript(static_cast<int>(state.range(0))), "bench", error);
    long tick = 1;
    for (auto _ : state) {
        unsigned held = script.JoystickHeld(tick);
        for (int k = 0; k < static_cast<int>(platform::Key::Count); ++k) {
            held += script.IsKeyHeld(tick, static_cast<platform::Key>(k));
        }
        benchmark::DoNotOptimize(held);
        tick = tick % 2000 + 1;
    }
}
BENCHMARK(BM_InputScriptQueriesPerTick)->Arg(2000)->Arg(200000);
