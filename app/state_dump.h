#pragma once
// --dump-state: a small JSON picture of the world for tests and debugging:
// both figures' points with their flags, the selection, the camera and the
// matrices of the last frame.

#include <string>

class CBodyView;

/// Writes the state to path (through a temporary file, so readers never see half of it);
/// ticks: updating ticks run so far; modal: a menu or dialog is open.
bool WriteStateDump(const std::string& path, const CBodyView& view, int viewTop, long sequence, long ticks,
                    bool modal);
