#include "platform/sdl_fullscreen.h"

#include <SDL.h>
#include <SDL_syswm.h>

// Xlib's macros (None, Bool, Status, ...) stay in this file.
#include <X11/Xatom.h>
#include <X11/Xlib.h>

namespace platform {

bool WindowSystemDoesFullscreen(SDL_Window* window) {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!SDL_GetWindowWMInfo(window, &info) || info.subsystem != SDL_SYSWM_X11) return true;
    Display* display = info.info.x11.display;
    // A running window manager names its check window on the root window.
    const Atom check = XInternAtom(display, "_NET_SUPPORTING_WM_CHECK", True);
    if (check == None) return false;
    Atom type = None;
    int format = 0;
    unsigned long items = 0, after = 0;
    unsigned char* data = nullptr;
    const int status = XGetWindowProperty(display, DefaultRootWindow(display), check, 0, 1, False, XA_WINDOW, &type,
                                          &format, &items, &after, &data);
    const bool found = status == Success && data && items == 1;
    if (data) XFree(data);
    return found;
}

}  // namespace platform
