/*
 * Replays one side's mouse events by lending the view that side's matrices, viewport and pointer
 * state, calling the ordinary handlers, then putting the view's own frame back. Each side's
 * pointer state is kept in pointers_ between calls, so a drag can span several ticks. Anything
 * else the handlers change in the view stays changed.
 */
#include "app/peer_mouse.h"

#include <algorithm>

#include "input/mouse_editing.h"

void CPeerMouse::Apply(CBodyView& view, int side, const net::CLockstep::CMouse& mouse) {
    // The view's own frame, kept aside while the side's frame picks.
    double modelView[16], projection[16];
    int viewport[4];
    std::copy(view.modelViewMatrix, view.modelViewMatrix + 16, modelView);
    std::copy(view.projectionMatrix, view.projectionMatrix + 16, projection);
    std::copy(view.viewport, view.viewport + 4, viewport);
    const int viewHeight = view.viewHeight;

    std::copy(mouse.view.modelView, mouse.view.modelView + 16, view.modelViewMatrix);
    std::copy(mouse.view.projection, mouse.view.projection + 16, view.projectionMatrix);
    std::copy(mouse.view.viewport, mouse.view.viewport + 4, view.viewport);
    view.viewHeight = mouse.view.viewport[3];
    CPointer& pointer = pointers_[side];
    const CPointer drawn{view.lastMouse, view.pressPoint, view.pickHit};
    view.lastMouse = pointer.lastMouse;
    view.pressPoint = pointer.pressPoint;
    view.pickHit = pointer.pickHit;

    for (const net::CMouseEvent& e : mouse.events) {
        const CPoint at{e.x, e.y};
        switch (e.type) {
        case net::CMouseEvent::Down: OnLButtonDown(view, e.ctrl, at); break;
        case net::CMouseEvent::Move: OnMouseMove(view, e.shift, at); break;
        case net::CMouseEvent::Up: OnLButtonUp(view, e.ctrl, at); break;
        }
    }

    // Saved before the drawn pointer is put back, or the side's progress would be lost.
    pointer = {view.lastMouse, view.pressPoint, view.pickHit};
    // The local side's new pointer state stays in the view; the other side's must not move what is
    // drawn here.
    if (side != localSide_) {
        view.lastMouse = drawn.lastMouse;
        view.pressPoint = drawn.pressPoint;
        view.pickHit = drawn.pickHit;
    }
    std::copy(modelView, modelView + 16, view.modelViewMatrix);
    std::copy(projection, projection + 16, view.projectionMatrix);
    std::copy(viewport, viewport + 4, view.viewport);
    view.viewHeight = viewHeight;
}
