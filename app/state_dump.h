#pragma once
// --dump-state: a small JSON picture of the world for tests and debugging:
// both figures' points with their flags, the selection, the camera and the
// matrices of the last frame, and the shell's open dialog and the input it has
// taken, so a test can wait for the program to have seen what it sent.

#include <string>

class CBodyView;

/// What the shell shows and the input it has handled, so a test can wait for a key to be seen.
struct CUiDumpState {
    const char* modal = "";  ///< the open dialog, prompt or question; "" when none
    bool menuOpen = false;   ///< a menu popup is open or the keyboard is on the bar
    bool textField = false;  ///< a text field has the keyboard
    long keyEvents = 0;      ///< key presses and releases the UI has taken
    long textChars = 0;      ///< characters of typed text the UI has taken
    bool framesOwed = false;  ///< a repaint is queued, or UI frames or key events still wait for one
    int pointer[2] = {-1, -1};  ///< window pixel of the pointer as the last UI frame saw it; -1 when outside
    bool paused = false;        ///< the player paused the world
    bool overlay = false;       ///< the controls overlay shows
    bool fullscreen = false;    ///< the window fills the screen
    const char* signs = "";     ///< the signs of the last frame by short names, comma-separated
    const char* note = "";      ///< the corner's note, while it shows
    int disabledItems = 0;      ///< items of the open menu popup shown disabled
};

/// What the window knows beside the world.
struct CDumpContext {
    int viewTop = 0;         ///< window y of the view's top edge
    long sequence = 0;       ///< dumps written so far, this one included
    long ticks = 0;          ///< updating ticks run so far
    bool modalOpen = false;  ///< a menu or dialog is open
    bool replaying = false;  ///< a recording is playing
    const char* exportState = "idle";  ///< the menu's export: "idle", "running", "done" or "failed"
    std::string exportPath;            ///< the video it makes
    const char* network = "";  ///< a network session's state: waiting, joining, playing, ended; "" for none
    int networkPort = 0;       ///< the port a hosting window listens on
    CUiDumpState ui;
};

/// Writes the state to path as a whole file (readers never see half of it); false with a one-line
/// reason when it cannot.
bool WriteStateDump(const std::string& path, const CBodyView& view, const CDumpContext& context,
                    std::string& error);
