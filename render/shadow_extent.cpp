/*
 * Bounds planar shadows on the window by projecting box corners. Include slides the eight corners
 * of a placed box along the light onto the shadow plane; Take carries each one through the
 * matrices to window coordinates and widens a running range, which Pixels rounds outwards and
 * clips. Callers must ask Bounded before using Pixels, since a corner that cannot be projected
 * leaves the range as it was. JoinOverlapping works on finished rectangles and shares no state
 * with the class.
 */
#include "render/shadow_extent.h"

#include <algorithm>
#include <cmath>

#include "figure/room.h"

namespace {

// GL transforms in single precision; two pixels more on every side cover its rounding and snapping.
constexpr int kMarginPixels = 2;

// Strict comparisons: rectangles that merely share an edge, such as x 0 to 10 and x 10 to 20, have
// no pixel in common and stay apart.
bool Overlap(const CPixelRect& a, const CPixelRect& b) {
    return a.x < b.x + b.width && b.x < a.x + a.width && a.y < b.y + b.height && b.y < a.y + a.height;
}

CPixelRect Around(const CPixelRect& a, const CPixelRect& b) {
    const int x0 = std::min(a.x, b.x), y0 = std::min(a.y, b.y);
    const int x1 = std::max(a.x + a.width, b.x + b.width), y1 = std::max(a.y + a.height, b.y + b.height);
    return {x0, y0, x1 - x0, y1 - y0};
}

}  // namespace

CShadowExtent::CShadowExtent(const double* modelView, const double* projection, const int* viewport)
    : modelView_(modelView), projection_(projection), viewport_(viewport) {}

void CShadowExtent::Include(const CBox& box, const CVector& light) {
    if (!box.placed) return;
    // The drawing's box frame, then its shadow projection onto the shadow plane.
    const double sx = static_cast<double>(light.x) / light.z;
    // A light.z of 0 makes these infinite or NaN, which Take then marks as unbounded. With light
    // (1, 0, 2), a corner 10 above the plane moves 5 in x.
    const double sy = static_cast<double>(light.y) / light.z;
    const CVector* a = box.axes.axis;
    // Bits 0, 1 and 2 of corner pick max or min in x, y and z: corner 5 is max x, min y, max z.
    for (int corner = 0; corner < 8; ++corner) {
        const double lx = corner & 1 ? box.innerMax.x : box.innerMin.x;
        const double ly = corner & 2 ? box.innerMax.y : box.innerMin.y;
        const double lz = corner & 4 ? box.innerMax.z : box.innerMin.z;
        const double x = a[0].x * lx + a[1].x * ly + a[2].x * lz + box.origin.x;
        const double y = a[0].y * lx + a[1].y * ly + a[2].y * lz + box.origin.y;
        const double z = a[0].z * lx + a[1].z * ly + a[2].z * lz + box.origin.z;
        Take(x + sx * (kShadowPlaneZ - z), y + sy * (kShadowPlaneZ - z), kShadowPlaneZ);
    }
}

void CShadowExtent::Include(const CBody& body, const CVector& light) {
    for (const CBox& box : body.boxes) Include(box, light);
}

void CShadowExtent::Take(double x, double y, double z) {
    const double* m = modelView_;
    const double* p = projection_;
    double eye[4];
    for (int r = 0; r < 4; ++r) eye[r] = m[r] * x + m[4 + r] * y + m[8 + r] * z + m[12 + r];
    double clip[4];
    for (int r = 0; r < 4; ++r) clip[r] = p[r] * eye[0] + p[4 + r] * eye[1] + p[8 + r] * eye[2] + p[12 + r] * eye[3];
    // Clipped at the eye, a shadow is no longer inside the hull of its projected corners.
    if (!(clip[3] > 1e-6) || !std::isfinite(clip[0]) || !std::isfinite(clip[1])) {
        // The negated test also sends a NaN w here. Nothing sets the flag back, so one such corner
        // marks the whole extent.
        bounded_ = false;
        return;
    }
    // Maps -1..1 to pixels: 0.5 in a viewport starting at 0 and 800 wide gives 600.
    const double wx = viewport_[0] + viewport_[2] * (clip[0] / clip[3] + 1) / 2;
    const double wy = viewport_[1] + viewport_[3] * (clip[1] / clip[3] + 1) / 2;
    lowX_ = std::min(lowX_, wx), highX_ = std::max(highX_, wx);
    lowY_ = std::min(lowY_, wy), highY_ = std::max(highY_, wy);
}

CPixelRect CShadowExtent::Pixels() const {
    if (Empty()) return {};
    const int* v = viewport_;
    // Clamped to the viewport first, so far-off corners cannot overflow an int.
    const double x0 = std::max(static_cast<double>(v[0]), std::floor(lowX_) - kMarginPixels);
    const double y0 = std::max(static_cast<double>(v[1]), std::floor(lowY_) - kMarginPixels);
    const double x1 = std::min(static_cast<double>(v[0] + v[2]), std::ceil(highX_) + kMarginPixels);
    // Before clipping, a y range of 10.4 to 20.2 becomes 8 to 23.
    const double y1 = std::min(static_cast<double>(v[1] + v[3]), std::ceil(highY_) + kMarginPixels);
    // A shadow wholly outside the viewport ends with crossed limits; it yields an empty rectangle,
    // not a negative size.
    if (!(x0 < x1 && y0 < y1)) return {};
    return {static_cast<int>(x0), static_cast<int>(y0), static_cast<int>(x1 - x0), static_cast<int>(y1 - y0)};
}

std::vector<CPixelRect> JoinOverlapping(std::vector<CPixelRect> rects) {
    rects.erase(std::remove_if(rects.begin(), rects.end(),
                               [](const CPixelRect& r) { return r.width <= 0 || r.height <= 0; }),
                rects.end());
    // Joining can make a rectangle reach one it missed before: repeat until none overlap.
    for (bool joined = true; joined;) {
        joined = false;
        // Stops at the first join, because erase shifts the later indices, and starts over. Each
        // join removes one rectangle, so the repetition ends.
        for (std::size_t i = 0; i < rects.size() && !joined; ++i) {
            for (std::size_t j = i + 1; j < rects.size() && !joined; ++j) {
                if (!Overlap(rects[i], rects[j])) continue;
                rects[i] = Around(rects[i], rects[j]);
                rects.erase(rects.begin() + static_cast<long>(j));
                joined = true;
            }
        }
    }
    return rects;
}
