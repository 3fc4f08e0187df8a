#pragma once
// Mouse editing of a world's figures: pick, select, lock, drag points, drag a
// whole figure, and rectangle selection. Positions are view pixels, y
// downward, projected with the camera of the last rendered frame. Every
// change goes through the world's edits, so a recorder hears of it.

#include "world/body_view.h"

/// The left button went down at point: picks the nearest point within 20 pixels (Ctrl: locks or
/// unlocks it) or starts a rectangle; the drag is on until the button comes up.
void OnLButtonDown(CBodyView& view, bool ctrl, CPoint point);
/// The left button came up: ends the drag; a rectangle selects (Ctrl: locks) the points inside it.
void OnLButtonUp(CBodyView& view, bool ctrl, CPoint point);
/// The pointer moved while the drag is on: the selected points follow it, or with Shift the whole figure.
void OnMouseMove(CBodyView& view, bool shift, CPoint point);

/// The wheel turned by notches (positive away from the user): zooms the drawing in, within limits.
void OnMouseWheel(CBodyView& view, int notches);

/// Pixel distance of point k of body from (x, y) in the view.
float WindowDistance(const CBodyView& view, const CBody& body, int k, int x, int y);
/// Point k of body lies strictly inside the rectangle, in view pixels.
bool IsInsideRect(const CBodyView& view, const CBody& body, int k, int left, int top, int right, int bottom);
