#include "app/app_icon.h"

#include <algorithm>
#include <cmath>

namespace {

constexpr CIconColour kBody = {214, 120, 40, 255};
constexpr CIconColour kEdge = {80, 40, 10, 255};

/// Samples per pixel along each axis: 4 x 4 is smooth enough from 16 to 256 pixels.
constexpr int kSamples = 4;
/// Strokes stay at least this many pixels wide, so the 16-pixel icon keeps its limbs.
constexpr float kMinStrokePixels = 1.0f;

bool OnLine(const CIconShape& s, float x, float y, float halfWidth) {
    const float dx = s.x1 - s.x0, dy = s.y1 - s.y0;
    const float length2 = dx * dx + dy * dy;
    if (length2 <= 0) return false;
    // Butt ends, as ImGui draws a thick line: along the segment, then across it.
    const float t = ((x - s.x0) * dx + (y - s.y0) * dy) / length2;
    if (t < 0 || t > 1) return false;
    const float across = std::fabs((x - s.x0) * dy - (y - s.y0) * dx) / std::sqrt(length2);
    return across <= halfWidth;
}

bool InRect(const CIconShape& s, float x, float y, float grow) {
    return x >= s.x0 - grow && x <= s.x1 + grow && y >= s.y0 - grow && y <= s.y1 + grow;
}

bool Covers(const CIconShape& s, float x, float y, float minWidth) {
    const float halfWidth = std::max(s.width, minWidth) / 2;
    switch (s.kind) {
    case CIconShape::Line:
        return OnLine(s, x, y, halfWidth);
    case CIconShape::FilledRect:
        return InRect(s, x, y, 0);
    case CIconShape::Outline:
        return InRect(s, x, y, halfWidth) && !InRect(s, x, y, -halfWidth);
    }
    return false;
}

}  // namespace

// Hind limbs, fore limbs stretched to the sides, trunk, head: the figures of the room.
const CIconShape kAppIconShapes[] = {
    {CIconShape::Line, 8, 12, 6, 19, 2, kEdge},
    {CIconShape::Line, 12, 12, 14, 19, 2, kEdge},
    {CIconShape::Line, 4, 7, 16, 7, 2, kEdge},
    {CIconShape::FilledRect, 7, 5, 13, 13, 0, kBody},
    {CIconShape::Outline, 7, 5, 13, 13, 0.6f, kEdge},
    {CIconShape::FilledRect, 8, 0.5f, 12, 4.5f, 0, kBody},
    {CIconShape::Outline, 8, 0.5f, 12, 4.5f, 0.6f, kEdge},
};
const int kAppIconShapeCount = sizeof(kAppIconShapes) / sizeof(kAppIconShapes[0]);

std::vector<unsigned char> DrawAppIcon(int size) {
    std::vector<unsigned char> pixels(static_cast<std::size_t>(size > 0 ? size : 0) * size * 4, 0);
    if (size <= 0) return pixels;
    const float gridPerPixel = kAppIconGrid / size;
    const float minWidth = kMinStrokePixels * gridPerPixel;
    for (int py = 0; py < size; ++py) {
        for (int px = 0; px < size; ++px) {
            // The shapes are opaque: each sample takes the colour of the frontmost shape over it.
            float r = 0, g = 0, b = 0;
            int covered = 0;
            for (int sy = 0; sy < kSamples; ++sy) {
                for (int sx = 0; sx < kSamples; ++sx) {
                    const float x = (px + (sx + 0.5f) / kSamples) * gridPerPixel;
                    const float y = (py + (sy + 0.5f) / kSamples) * gridPerPixel;
                    const CIconShape* front = nullptr;
                    for (int i = 0; i < kAppIconShapeCount; ++i) {
                        if (Covers(kAppIconShapes[i], x, y, minWidth)) front = &kAppIconShapes[i];
                    }
                    if (!front) continue;
                    ++covered;
                    r += front->colour.r;
                    g += front->colour.g;
                    b += front->colour.b;
                }
            }
            if (covered == 0) continue;
            unsigned char* out = &pixels[(static_cast<std::size_t>(py) * size + px) * 4];
            out[0] = static_cast<unsigned char>(std::lround(r / covered));
            out[1] = static_cast<unsigned char>(std::lround(g / covered));
            out[2] = static_cast<unsigned char>(std::lround(b / covered));
            out[3] = static_cast<unsigned char>(std::lround(255.0f * covered / (kSamples * kSamples)));
        }
    }
    return pixels;
}
