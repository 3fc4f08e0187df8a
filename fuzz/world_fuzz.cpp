// The whole world on any stream of inputs of both players, the mouse and the
// menu: every used point stays finite and inside the room's bound after every
// update (CWorldDriver::CheckWorld). The first byte sets the two options.

#include "fuzz/fuzz_target.h"
#include "fuzz/world_driver.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    CByteStream in(data, size);
    CWorldDriver driver(in.Next());
    // Bounded per input, so one input never runs for long.
    for (int commands = 0; !in.AtEnd() && commands < 400 && driver.Updates() < 3000; ++commands) {
        driver.RunCommand(in);
    }
    return 0;
}
