#pragma once
// How much larger the menu, the dialogs and their text are drawn than at
// 96 dpi: what the user asked for with the usual scale variables, else the
// desktop's font resolution (the X resource Xft.dpi). The 3D view is not
// scaled: it fills the window at any resolution.

#include <string>

/// The smallest and largest scale; below 1 the 16-pixel text gets hard to read.
constexpr float kMinUiScale = 1;
constexpr float kMaxUiScale = 4;

/// GDK_SCALE, else QT_SCALE_FACTOR, when it holds a positive number; else Xft.dpi / 96 from the
/// X resources (xrdb's text); else 1. Rounded to a quarter and kept within the bounds above.
/// Any argument may be null or empty.
float UiScale(const char* gdkScale, const char* qtScaleFactor, const std::string& xResources);

/// The Xft.dpi value in X resources text, or 0 when it has none.
float XftDpi(const std::string& xResources);
