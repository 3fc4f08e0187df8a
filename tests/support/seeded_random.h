#pragma once
// Seeded random numbers for tests that build many states: drawn from the raw
// engine, so every standard library gives the same sequence for a seed.

#include <cstdint>
#include <random>

#include "figure/vector.h"

namespace testing_support {

class SeededRandom {
public:
    explicit SeededRandom(std::uint32_t seed) : engine_(seed) {}
    /// Uniform in [lo, hi).
    float Uniform(float lo, float hi) {
        const float unit = static_cast<float>(engine_() >> 8) * 0x1p-24f;
        return lo + (hi - lo) * unit;
    }
    CVector Vector(float spread) { return {Uniform(-spread, spread), Uniform(-spread, spread), Uniform(-spread, spread)}; }
    bool Chance(float p) { return Uniform(0, 1) < p; }
    /// Uniform in 0..n-1.
    int Index(int n) { return static_cast<int>(engine_() % static_cast<std::uint32_t>(n)); }

private:
    std::mt19937 engine_;
};

}  // namespace testing_support
