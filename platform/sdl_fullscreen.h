#pragma once
// Whether the window system itself makes a window fill the screen when asked.
// On X that takes a window manager that follows the desktop conventions;
// a bare X server (a kiosk, a test display) has none, and the program then
// covers the screen with a borderless window itself.

struct SDL_Window;

namespace platform {

/// True unless window is on an X display without a conventions-following window manager.
bool WindowSystemDoesFullscreen(SDL_Window* window);

}  // namespace platform
