#pragma once
// --dump-state: a small JSON picture of the world for tests and debugging:
// both figures' points with their flags, the selection, the camera and the
// matrices of the last frame.

#include <string>

class CBodyView;

/// What the window knows beside the world.
struct CDumpContext {
    int viewTop = 0;         ///< window y of the view's top edge
    long sequence = 0;       ///< dumps written so far, this one included
    long ticks = 0;          ///< updating ticks run so far
    bool modal = false;      ///< a menu or dialog is open
    bool replaying = false;  ///< a recording is playing
};

/// Writes the state to path (through a temporary file, so readers never see half of it).
bool WriteStateDump(const std::string& path, const CBodyView& view, const CDumpContext& context);
