#pragma once
// Dialog units: dialog layouts are given in quarters of the font's average
// character width and eighths of its height, so they grow with the font.

#include <cmath>

#include <imgui.h>

struct CDialogUnits {
    float averageCharWidth = 8;  ///< pixels; mean width of A-Z and a-z, rounded
    float fontHeight = 16;       ///< pixels

    /// The units of the current ImGui font.
    static CDialogUnits OfCurrentFont();
    /// A position or size in dialog units, in pixels.
    ImVec2 ToPixels(float x, float y) const { return ImVec2(X(x), Y(y)); }
    /// Whole pixels, rounded to nearest as the desktop's own conversion does.
    float X(float x) const { return std::floor(x * averageCharWidth / 4 + 0.5f); }
    float Y(float y) const { return std::floor(y * fontHeight / 8 + 0.5f); }
};
