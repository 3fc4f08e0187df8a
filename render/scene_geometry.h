#pragma once
// The room as drawn: checkerboard floor and four walls, in world coordinates.

/// The floor, its greys scaled by brightness; front-face culling hides it from below.
void DrawFloor(float brightness);
/// The four walls, each front-facing from outside, so an eye beyond a wall sees through it.
void DrawWalls();
