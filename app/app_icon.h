#pragma once
// The program's icon (resource 128): a small standing figure like those of
// the room, drawn once as a few shapes on a 20 x 20 grid. The About dialog
// draws the shapes with ImGui, the window icon and the installed PNGs are
// rasterised from them here. No SDL, no GL.

#include <vector>

/// A straight (not premultiplied) RGBA colour.
struct CIconColour {
    unsigned char r, g, b, a;
};

/// One shape of the icon, in grid units (0..kAppIconGrid, y down).
struct CIconShape {
    enum Kind { Line, FilledRect, Outline };
    Kind kind;
    float x0, y0, x1, y1;  ///< a line's two ends, or a rectangle's top-left and bottom-right corners
    float width;           ///< thickness of a line or an outline, grid units
    CIconColour colour;
};

/// Side of the square grid the shapes are drawn on.
constexpr float kAppIconGrid = 20;
/// The shapes, back to front.
extern const CIconShape kAppIconShapes[];
extern const int kAppIconShapeCount;

/// The icon as size x size RGBA pixels, top row first, straight (not premultiplied) alpha.
/// Transparent where no shape covers it; edges are antialiased.
std::vector<unsigned char> DrawAppIcon(int size);
