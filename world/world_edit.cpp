/*
 * Applies one edit to the world, then passes it to the observer if one is set. Flag edits go
 * through setters that report whether the value differed, and that result decides whether the
 * observer hears of it.
 */
#include "world/body_view.h"

namespace {

bool SetFlag(std::uint8_t& flag, bool on) {
    const std::uint8_t value = on ? 1 : 0;
    if (flag == value) return false;
    flag = value;
    return true;
}

bool SetBool(bool& flag, bool on) {
    if (flag == on) return false;
    flag = on;
    return true;
}

}  // namespace

void CBodyView::ApplyEdit(const CWorldEdit& e) {
    // An edit that changes nothing is not told: a recording holds changes only.
    bool changed = true;
    switch (e.kind) {
    case CWorldEdit::Figure:
        // Compared before the assignment, which would otherwise make the two always equal.
        changed = selectedFigure != e.figure;
        selectedFigure = e.figure;
        break;
    case CWorldEdit::Drag:
        // Both figures' selections are held alike, as one button holds them.
        changed = SetFlag(bodies[0].selectionHeld, e.on);
        // Figure 0's flag alone decides `changed`; the copy keeps figure 1 in step.
        bodies[1].selectionHeld = bodies[0].selectionHeld;
        break;
    case CWorldEdit::Select: changed = SetFlag(bodies[e.figure].points[e.point].selected, e.on); break;
    case CWorldEdit::Lock: changed = SetFlag(bodies[e.figure].points[e.point].locked, e.on); break;
    // Place, Move and Restart leave `changed` true, so even a zero displacement is reported.
    case CWorldEdit::Place: bodies[e.figure].SetPointPosition(e.point, e.position); break;
    case CWorldEdit::Move: bodies[e.figure].Translate(e.position.x, e.position.y, e.position.z); break;
    case CWorldEdit::Gravity: changed = SetBool(room.useGravity, e.on); break;
    case CWorldEdit::FastForward: changed = SetBool(fastForward, e.on); break;
    case CWorldEdit::Network: changed = SetBool(networkSession, e.on); break;
    case CWorldEdit::Restart: BuildScene(); break;
    }
    if (changed && editObserver_) editObserver_->OnEdit(e);
}
