#include "input/mouse_editing.h"

#include <algorithm>
#include <cmath>
#include <utility>

#include "figure/room.h"

namespace {

constexpr float kPickRadius = 20.0f;   // pixels
constexpr float kNoHit = 100000.0f;

/// Clip-space w of p under the stored matrices: positive only in front of the eye.
double ClipW(const CBodyView& view, const CVector& p) {
    const double* m = view.modelViewMatrix;
    const double* q = view.projectionMatrix;
    double eye[4];
    for (int r = 0; r < 4; ++r) eye[r] = m[r] * p.x + m[4 + r] * p.y + m[8 + r] * p.z + m[12 + r];
    return q[3] * eye[0] + q[7] * eye[1] + q[11] * eye[2] + q[15] * eye[3];
}

/// A click may land on this point: a used slot, in front of the eye, between the clip planes.
bool IsClickable(const CBodyView& view, const CBody& body, int k) {
    // 4 and 5 are never picked; empty slots sit far outside the room.
    if (k == 4 || k == 5 || !body.points[k].used) return false;
    if (ClipW(view, body.points[k].position) <= 0.0) return false;
    const float depth = view.ProjectToWindow(body.points[k].position).z;
    return depth >= 0.0f && depth <= 1.0f;
}

/// The room's corners as the step keeps points within it: the walls, and from the ceiling down to
/// where points rest on the floor (z grows downward).
constexpr CVector kRoomLow(-kWallLimit, -kWallLimit, kCeilingZ);
constexpr CVector kRoomHigh(kWallLimit, kWallLimit, kRestHeightZ);

/// Where a drag may put a point: inside the room. A point left outside would be thrown back in by
/// the step's clamp, which turns the distance into speed.
CVector InsideRoom(const CVector& p) {
    return {std::clamp(p.x, kRoomLow.x, kRoomHigh.x), std::clamp(p.y, kRoomLow.y, kRoomHigh.y),
            std::clamp(p.z, kRoomLow.z, kRoomHigh.z)};
}

/// The part of a whole-figure move d that keeps the figure's used points inside the room; a figure
/// already partly outside may come back in but goes no further out.
CVector MoveInsideRoom(const CBody& body, const CVector& d) {
    CVector low = kRoomHigh, high = kRoomLow;
    for (const CBodyPoint& p : body.points) {
        if (!p.used) continue;
        low = {std::min(low.x, p.position.x), std::min(low.y, p.position.y), std::min(low.z, p.position.z)};
        high = {std::max(high.x, p.position.x), std::max(high.y, p.position.y), std::max(high.z, p.position.z)};
    }
    const auto limit = [](float move, float roomLow, float roomHigh, float lowest, float highest) {
        return std::clamp(move, std::min(0.0f, roomLow - lowest), std::max(0.0f, roomHigh - highest));
    };
    return {limit(d.x, kRoomLow.x, kRoomHigh.x, low.x, high.x), limit(d.y, kRoomLow.y, kRoomHigh.y, low.y, high.y),
            limit(d.z, kRoomLow.z, kRoomHigh.z, low.z, high.z)};
}

}  // namespace

float WindowDistance(const CBodyView& view, const CBody& body, int k, int x, int y) {
    const CVector p = view.ProjectToWindow(body.points[k].position);
    const float dx = p.x - static_cast<float>(x);
    const float dy = p.y - static_cast<float>(y);
    return std::sqrt(dx * dx + dy * dy);
}

bool IsInsideRect(const CBodyView& view, const CBody& body, int k, int left, int top, int right, int bottom) {
    const CVector p = view.ProjectToWindow(body.points[k].position);
    const auto f = [](int pixel) { return static_cast<float>(pixel); };
    return f(left) < p.x && p.x < f(right) && f(top) < p.y && p.y < f(bottom);
}

void OnLButtonDown(CBodyView& view, bool ctrl, CPoint point) {
    view.ApplyEdit(CWorldEdit::SetDrag(true));
    view.lastMouse = point;
    view.pressPoint = point;
    view.pickHit = false;
    float best = kNoHit;
    int hit = -1;
    int figure = view.selectedFigure;
    // Strict comparisons: a tie goes to figure 0, then to the lower index.
    for (int f = 0; f < 2; ++f) {
        for (int k = 0; k < kPointCount; ++k) {
            if (!IsClickable(view, view.bodies[f], k)) continue;
            const float d = WindowDistance(view, view.bodies[f], k, point.x, point.y);
            if (d < kPickRadius && d < best) {
                figure = f;
                view.pickHit = true;
                hit = k;
                best = d;
            }
        }
    }
    view.ApplyEdit(CWorldEdit::SelectFigure(figure));

    const CBody& body = view.bodies[figure];
    // Pressing on a selected point keeps the group, so it can be dragged together.
    if (!(hit >= 0 && body.IsSelected(hit))) {
        for (int k = 0; k < kPointCount; ++k) view.ApplyEdit(CWorldEdit::SetSelected(figure, k, false));
    }
    // The drag is active, so a selected point counts as pinned and gets unlocked.
    if (ctrl && hit >= 0) view.ApplyEdit(CWorldEdit::SetLocked(figure, hit, !body.IsPinned(hit)));
    if (!ctrl && hit >= 0) view.ApplyEdit(CWorldEdit::SetSelected(figure, hit, true));
    view.System().CaptureMouse(true);
}

void OnMouseMove(CBodyView& view, bool shift, CPoint point) {
    if (!view.DragActive()) return;
    const float dx = static_cast<float>(point.x - view.lastMouse.x);
    const float dy = static_cast<float>(point.y - view.lastMouse.y);
    const int f = view.selectedFigure;
    const CBody& body = view.bodies[f];
    // The bounds are applied here, to the edit, so a recording holds the edit as it was made.
    if (shift) {
        // The whole figure follows the pointer at the depth of the world origin.
        const CVector o = view.ProjectToWindow(CVector(0, 0, 0));
        const CVector d = view.UnprojectFromWindow(o.x + dx, o.y + dy, o.z);
        if (d.IsFinite()) view.ApplyEdit(CWorldEdit::MoveFigure(f, MoveInsideRoom(body, d)));
    } else {
        // Each selected point slides parallel to the screen at its own depth.
        for (int k = 0; k < kPointCount; ++k) {
            if (!body.IsSelected(k)) continue;
            const CVector p = view.ProjectToWindow(body.GetPointPosition(k));
            const CVector target = view.UnprojectFromWindow(p.x + dx, p.y + dy, p.z);
            if (target.IsFinite()) view.ApplyEdit(CWorldEdit::PlacePoint(f, k, InsideRoom(target)));
        }
    }
    view.lastMouse = point;
}

void OnLButtonUp(CBodyView& view, bool ctrl, CPoint /*point*/) {
    view.ApplyEdit(CWorldEdit::SetDrag(false));
    view.System().CaptureMouse(false);
    if (!view.pickHit) {
        // The rectangle ends where the pointer last moved, not where the button came up.
        CPoint& last = view.lastMouse;
        CPoint& press = view.pressPoint;
        if (last.x < press.x) std::swap(last.x, press.x);
        if (last.y < press.y) std::swap(last.y, press.y);
        const int f = view.selectedFigure;
        for (int k = 0; k < kPointCount; ++k) {
            const bool inside = IsInsideRect(view, view.bodies[f], k, press.x, press.y, last.x, last.y);
            view.ApplyEdit(ctrl ? CWorldEdit::SetLocked(f, k, inside) : CWorldEdit::SetSelected(f, k, inside));
        }
    }
    view.pickHit = false;
}
