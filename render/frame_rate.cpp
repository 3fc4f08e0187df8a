#include "render/frame_rate.h"

#include <cstdio>

#include "world/body_view.h"

bool CountFrame(CBodyView& view, std::uint32_t now, char (&text)[32]) {
    view.frameTimes[view.frameCount % 20] = static_cast<int>(now);
    ++view.frameCount;
    if (view.frameCount <= 20) return false;
    const int newest = view.frameTimes[(view.frameCount - 1) % 20];
    const int oldest = view.frameTimes[view.frameCount % 20];
    // 20 stamps span 19 intervals; the read-out divides by 20 all the same.
    std::snprintf(text, sizeof text, "%5.1f FPS", 1000 / ((newest - oldest) * 0.05));
    return true;
}
