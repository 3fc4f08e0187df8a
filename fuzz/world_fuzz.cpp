// The whole world on any stream of inputs of both players, the mouse and the
// menu: every used point stays finite and inside the room's bound after every
// update (CWorldDriver::CheckWorld). The first byte sets the two options.

#include <cstdio>
#include <cstdlib>

#include "fuzz/fuzz_target.h"
#include "fuzz/world_driver.h"

namespace {

long totalUpdates = 0;

void ReportUpdates() { std::fprintf(stderr, "world fuzz: %ld updates\n", totalUpdates); }

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    static const bool registered = std::atexit(ReportUpdates) == 0;
    (void)registered;
    CByteStream in(data, size);
    CWorldDriver driver(in.Next());
    // Bounded per input, so one input never runs for long.
    for (int commands = 0; !in.AtEnd() && commands < 200 && driver.Updates() < 1000; ++commands) {
        driver.RunCommand(in);
    }
    totalUpdates += driver.Updates();
    return 0;
}
