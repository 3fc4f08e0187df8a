#pragma once
// Where a new window goes: centred in the display's usable area (the screen
// less panels and docks), and no larger than that area, so its title and its
// menu bar are never off the screen.

struct CScreenRect {
    int x = 0, y = 0, width = 0, height = 0;
};

/// The window of the wanted outer size, shrunk to fit usable and centred inside it.
CScreenRect FitWindow(const CScreenRect& usable, int wantedWidth, int wantedHeight);
