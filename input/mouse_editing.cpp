// Mouse editing of the figures: pick, select, lock, drag points, drag a whole
// figure, and rectangle selection. Positions are view pixels, y downward,
// projected with the camera of the last rendered frame.

#include <cmath>
#include <utility>

#include "world/body_view.h"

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

}  // namespace

float CBody::WindowDistance(int k, const CBodyView& view, int x, int y) const {
    const CVector p = view.ProjectToWindow(points[k].position);
    const float dx = p.x - static_cast<float>(x);
    const float dy = p.y - static_cast<float>(y);
    return std::sqrt(dx * dx + dy * dy);
}

bool CBody::IsInsideRect(int k, const CBodyView& view, int left, int top, int right, int bottom) const {
    const CVector p = view.ProjectToWindow(points[k].position);
    const auto f = [](int pixel) { return static_cast<float>(pixel); };
    return f(left) < p.x && p.x < f(right) && f(top) < p.y && p.y < f(bottom);
}

void CBodyView::OnLButtonDown(bool ctrl, CPoint point) {
    ApplyEdit(CWorldEdit::SetDrag(true));
    lastMouse = point;
    pressPoint = point;
    pickHit = false;
    float best = kNoHit;
    int hit = -1;
    int figure = selectedFigure;
    // Strict comparisons: a tie goes to figure 0, then to the lower index.
    for (int f = 0; f < 2; ++f) {
        for (int k = 0; k < kPointCount; ++k) {
            if (!IsClickable(*this, bodies[f], k)) continue;
            const float d = bodies[f].WindowDistance(k, *this, point.x, point.y);
            if (d < kPickRadius && d < best) {
                figure = f;
                pickHit = true;
                hit = k;
                best = d;
            }
        }
    }
    ApplyEdit(CWorldEdit::SelectFigure(figure));

    const CBody& body = bodies[figure];
    // Pressing on a selected point keeps the group, so it can be dragged together.
    if (!(hit >= 0 && body.IsSelected(hit))) {
        for (int k = 0; k < kPointCount; ++k) ApplyEdit(CWorldEdit::SetSelected(figure, k, false));
    }
    // The drag is active, so a selected point counts as pinned and gets unlocked.
    if (ctrl && hit >= 0) ApplyEdit(CWorldEdit::SetLocked(figure, hit, !body.IsPinned(hit)));
    if (!ctrl && hit >= 0) ApplyEdit(CWorldEdit::SetSelected(figure, hit, true));
    System().CaptureMouse(true);
}

void CBodyView::OnMouseMove(bool shift, CPoint point) {
    if (!DragActive()) return;
    const float dx = static_cast<float>(point.x - lastMouse.x);
    const float dy = static_cast<float>(point.y - lastMouse.y);
    const int f = selectedFigure;
    const CBody& body = bodies[f];
    if (shift) {
        // The whole figure follows the pointer at the depth of the world origin.
        const CVector o = ProjectToWindow(CVector(0, 0, 0));
        ApplyEdit(CWorldEdit::MoveFigure(f, UnprojectFromWindow(o.x + dx, o.y + dy, o.z)));
    } else {
        // Each selected point slides parallel to the screen at its own depth.
        for (int k = 0; k < kPointCount; ++k) {
            if (!body.IsSelected(k)) continue;
            const CVector p = ProjectToWindow(body.GetPointPosition(k));
            ApplyEdit(CWorldEdit::PlacePoint(f, k, UnprojectFromWindow(p.x + dx, p.y + dy, p.z)));
        }
    }
    lastMouse = point;
}

void CBodyView::OnLButtonUp(bool ctrl, CPoint /*point*/) {
    ApplyEdit(CWorldEdit::SetDrag(false));
    System().CaptureMouse(false);
    if (!pickHit) {
        // The rectangle ends where the pointer last moved, not where the button came up.
        if (lastMouse.x < pressPoint.x) std::swap(lastMouse.x, pressPoint.x);
        if (lastMouse.y < pressPoint.y) std::swap(lastMouse.y, pressPoint.y);
        const int f = selectedFigure;
        for (int k = 0; k < kPointCount; ++k) {
            const bool inside =
                bodies[f].IsInsideRect(k, *this, pressPoint.x, pressPoint.y, lastMouse.x, lastMouse.y);
            ApplyEdit(ctrl ? CWorldEdit::SetLocked(f, k, inside) : CWorldEdit::SetSelected(f, k, inside));
        }
    }
    pickHit = false;
}
