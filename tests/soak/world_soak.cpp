// A long headless run: vovasoak [UPDATES] [SEED], 1,000,000 updates by default.
// A seeded random stream of inputs of both players, the mouse and the menu
// drives the world (fuzz/world_driver.h checks every update: finite, inside
// the room's bound). Afterwards: no allocation after the world was built,
// and the time per update in blocks of 10,000 updates stays steady.

#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <new>
#include <random>
#include <vector>

#include "fuzz/fuzz_target.h"
#include "fuzz/world_driver.h"

namespace {
bool counting = false;
long allocations = 0;
}  // namespace

void* operator new(std::size_t size) {
    if (counting) ++allocations;
    if (void* p = std::malloc(size ? size : 1)) return p;
    throw std::bad_alloc();
}
void* operator new[](std::size_t size) { return operator new(size); }
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }

void FuzzFail(const char* what) {
    std::fprintf(stderr, "soak: %s\n", what);
    std::abort();
}

namespace {

constexpr long kBlock = 10000;

/// Commands weighted toward ticks, so the run is mostly updates with input changing between them.
void NextCommand(std::mt19937& random, std::uint8_t* bytes) {
    for (int i = 0; i < 8; ++i) bytes[i] = static_cast<std::uint8_t>(random());
    if (random() % 3 != 0) bytes[0] = 2;  // a run of ticks
}

}  // namespace

int main(int argc, char** argv) {
    const long total = argc > 1 ? std::atol(argv[1]) : 1000000;
    const unsigned seed = argc > 2 ? static_cast<unsigned>(std::atol(argv[2])) : 1;
    if (total <= 0) {
        std::fprintf(stderr, "vovasoak: the number of updates must be 1 or more\n");
        return 2;
    }
    std::mt19937 random(seed);
    CWorldDriver driver(static_cast<std::uint8_t>(random()));
    std::vector<double> blockMicros;
    blockMicros.reserve(static_cast<size_t>(total / kBlock + 2));

    counting = true;
    long nextBlock = kBlock;
    auto blockStart = std::chrono::steady_clock::now();
    std::uint8_t bytes[8];
    while (driver.Updates() < total) {
        NextCommand(random, bytes);
        CByteStream in(bytes, sizeof bytes);
        driver.RunCommand(in);
        if (driver.Updates() >= nextBlock) {
            const auto now = std::chrono::steady_clock::now();
            blockMicros.push_back(std::chrono::duration<double, std::micro>(now - blockStart).count() / kBlock);
            blockStart = now;
            nextBlock += kBlock;
            if (blockMicros.size() % 10 == 0) {
                std::printf("%ld updates, %.1f us per update in the last block\n", driver.Updates(), blockMicros.back());
                std::fflush(stdout);
            }
        }
    }
    counting = false;

    std::vector<double> sorted = blockMicros;
    std::sort(sorted.begin(), sorted.end());
    const CExcursion& w = driver.Worst();
    std::printf("updates %ld, seed %u, allocations after construction %ld\n", driver.Updates(), seed, allocations);
    std::printf("worst excursion past the clamps after a step: walls %.3f, ceiling %.3f, floor %.3f; "
                "at most %.0f%% of the bound\n",
                w.wall, w.ceiling, w.floor, 100.0 * w.share);
    if (!sorted.empty()) {
        const size_t n = sorted.size();
        std::printf("us per update over %zu blocks of %ld: min %.2f median %.2f p95 %.2f max %.2f first %.2f last %.2f\n",
                    n, kBlock, sorted.front(), sorted[n / 2], sorted[n * 95 / 100], sorted.back(),
                    blockMicros.front(), blockMicros.back());
    }
    if (allocations != 0) {
        std::fprintf(stderr, "vovasoak: %ld allocations after the world was built\n", allocations);
        return 1;
    }
    return 0;
}
