#pragma once
// The mouse events of both sides of a network session, run through the
// view's own mouse handlers on both machines alike: each side with its own
// pointer state (press point, last position, whether the press hit a point)
// and the matrices of the frame it clicked in, so both pick the same points.

#include "net/lockstep.h"
#include "world/body_view.h"

class CPeerMouse {
public:
    /// localSide: 0 on the hosting machine, 1 on the joining one; its pointer is the one drawn.
    explicit CPeerMouse(int localSide) : localSide_(localSide) {}

    /// Runs side's events of one tick in view, in their order.
    void Apply(CBodyView& view, int side, const net::CLockstep::CMouse& mouse);

private:
    struct CPointer {
        CPoint lastMouse;
        CPoint pressPoint;
        bool pickHit = false;
    };

    int localSide_;
    CPointer pointers_[2];
};
