#include <cmath>

#include "input/mouse_editing.h"

namespace {

// Each notch brings the eye this much nearer (or, turned back, farther).
constexpr float kZoomPerNotch = 0.9f;
// Near enough to see a paw, far enough to see the room; the far plane ends the view at 400.
constexpr float kMinZoom = 0.4f;
constexpr float kMaxZoom = 2.0f;

}  // namespace

void OnMouseWheel(CBodyView& view, int notches) {
    float zoom = view.viewZoom * std::pow(kZoomPerNotch, static_cast<float>(notches));
    if (zoom < kMinZoom) zoom = kMinZoom;
    if (zoom > kMaxZoom) zoom = kMaxZoom;
    view.viewZoom = zoom;
}
