/*
 * Fits each side on its own; a usable side of zero or less sets no limit.
 */
#include "platform/window_fit.h"

#include <algorithm>

CScreenRect FitWindow(const CScreenRect& usable, int wantedWidth, int wantedHeight) {
    CScreenRect placed;
    placed.width = usable.width > 0 ? std::min(wantedWidth, usable.width) : wantedWidth;
    placed.height = usable.height > 0 ? std::min(wantedHeight, usable.height) : wantedHeight;
    // With usable.width 0 and placed.width 800 the half-difference is -400; max turns it into 0,
    // so x stays at usable.x.
    placed.x = usable.x + std::max(0, (usable.width - placed.width) / 2);
    placed.y = usable.y + std::max(0, (usable.height - placed.height) / 2);
    return placed;
}
