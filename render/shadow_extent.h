#pragma once
// Where on the window the planar shadows can fall, so the dim floor under
// them is drawn there and nowhere else.

#include <vector>

#include "figure/body.h"
#include "figure/box.h"
#include "figure/vector.h"

/// Window pixels in GL's convention: lower-left corner, width and height.
struct CPixelRect {
    int x = 0, y = 0, width = 0, height = 0;
};

/// The window rectangle holding every pixel a set of shadows can cover, under given matrices.
class CShadowExtent {
public:
    /// Matrices and viewport as GL gives them (column-major), the frame the shadows are drawn with.
    CShadowExtent(const double* modelView, const double* projection, const int* viewport);

    /// Takes in the shadow of a placed box cast along light (nothing for an unplaced one).
    void Include(const CBox& box, const CVector& light);
    /// Takes in the shadows of every box of a figure.
    void Include(const CBody& body, const CVector& light);
    /// False once a shadow corner lies behind the eye or is not finite: its pixels cannot be told.
    bool Bounded() const { return bounded_; }
    /// No shadow taken in yet.
    bool Empty() const { return !(lowX_ <= highX_); }
    /// The pixels, with a margin for the drawing's rounding, cut to the viewport (may be empty).
    CPixelRect Pixels() const;

private:
    void Take(double x, double y, double z);

    const double* modelView_;
    const double* projection_;
    const int* viewport_;
    bool bounded_ = true;
    double lowX_ = 1e300, lowY_ = 1e300, highX_ = -1e300, highY_ = -1e300;
};

/// Rectangles with something in them, overlapping ones joined into their bounding rectangle,
/// so no pixel lies in two.
std::vector<CPixelRect> JoinOverlapping(std::vector<CPixelRect> rects);
