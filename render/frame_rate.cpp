#include "render/frame_rate.h"

#include <cstdio>

#include "world/body_view.h"

bool CountFrame(CBodyView& view, std::uint32_t now, char (&text)[32]) {
    view.frameTimes[view.frameCount % 20] = now;
    ++view.frameCount;
    if (view.frameCount <= 20) return false;
    const std::uint32_t newest = view.frameTimes[(view.frameCount - 1) % 20];
    const std::uint32_t oldest = view.frameTimes[view.frameCount % 20];
    // Unsigned difference, as in the tick gate, so the span survives the counter wrapping.
    const std::uint32_t span = newest - oldest;
    // 20 stamps span 19 intervals; the read-out divides by 20 all the same.
    std::snprintf(text, sizeof text, "%5.1f FPS", 1000 / (span * 0.05));
    return true;
}
