#pragma once
// Drawing the boxes of the figures and the obstacles, solid or as planar
// shadows; the simulation never calls these.

#include "figure/body.h"
#include "figure/box.h"
#include "figure/vector.h"

/// Colour schemes of DrawBox: the two figures and the obstacles.
constexpr int kFigure0Scheme = 0, kFigure1Scheme = 1, kObstacleScheme = 2;

/// Draws a placed box in colour scheme 0, 1 (figures) or 2 (obstacles).
void DrawBox(const CBox& box, int scheme);
/// Draws a placed box's shadow, cast along light (unit, toward the floor) onto the shadow plane.
void DrawBoxShadow(const CBox& box, const CVector& light);
/// Every placed box of a figure, in its colour scheme.
void DrawFigureBoxes(const CBody& body, int scheme);
/// The shadows of every placed box of a figure.
void DrawFigureShadows(const CBody& body, const CVector& light);
