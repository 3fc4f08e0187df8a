#pragma once
// The shell's colours as window pixels show them, and the box of an open
// dialog found from its face colour.

#include <algorithm>
#include <vector>

#include "support/window_capture.h"

namespace testing_support {

inline bool IsDark(unsigned c) { return ((c >> 16) & 255) < 90 && ((c >> 8) & 255) < 90 && (c & 255) < 90; }
inline bool IsDialogFace(unsigned c) { return c == 0xF0F0F0u; }
inline bool IsButtonFace(unsigned c) { return c == 0xE0E0E0u; }
inline bool IsMenuFace(unsigned c) { return c == 0xFAFAFAu; }

/// A dialog's client area: the rows and columns that hold at least a run's worth of its face
/// colour, so a stray pixel of the scene in that colour does not count.
struct FaceBox {
    int left = 1 << 30, top = 1 << 30, right = -1, bottom = -1;
    bool Found() const { return right > left && bottom > top; }
};

/// minRun: face pixels that every row and column of the dialog has at least.
inline FaceBox FindFace(const WindowPixels& pixels, int minRun) {
    FaceBox box;
    std::vector<int> columns(pixels.width, 0);
    for (int y = 0; y < pixels.height; ++y) {
        int row = 0;
        for (int x = 0; x < pixels.width; ++x) {
            if (!IsDialogFace(pixels.At(x, y))) continue;
            ++row;
            ++columns[x];
        }
        if (row < minRun) continue;
        box.top = std::min(box.top, y);
        box.bottom = std::max(box.bottom, y + 1);
    }
    for (int x = 0; x < pixels.width; ++x) {
        if (columns[x] < minRun) continue;
        box.left = std::min(box.left, x);
        box.right = std::max(box.right, x + 1);
    }
    return box;
}

}  // namespace testing_support
