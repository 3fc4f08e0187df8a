#pragma once
// The one program window as the renderer and the shell see it: an OpenGL
// drawing surface with focus, title, icon and size, and the window events in
// plain form. No SDL here; platform/sdl_app.* implements it.

#include <string>

namespace platform {

/// What the event loop hands to the program.
enum class EventType {
    Quit,       ///< the window was closed
    Shown,      ///< the window is on the screen now (mapped), so it can take the focus
    Exposed,    ///< the window must be drawn again (first show, uncovered, repaint request)
    Resized,    ///< the client area changed size: width, height
    MouseDown,  ///< a button went down at x, y (client pixels, y down)
    MouseUp,
    MouseMove,
    Wheel,      ///< the mouse wheel turned: wheel notches, positive away from the user
    Focus,      ///< the window got or lost the keyboard focus
    Input,      ///< a key or text event (only the UI reads those)
};

struct WindowEvent {
    EventType type = EventType::Input;
    int x = 0, y = 0;           ///< pointer position in client pixels
    int button = 0;             ///< 1 = left, 2 = middle, 3 = right
    bool ctrl = false, shift = false;  ///< modifier keys at the time of the event
    int width = 0, height = 0;  ///< client size for Resized
    int wheel = 0;              ///< notches for Wheel
};

/// The program window with an OpenGL drawing surface.
class IWindow {
public:
    virtual ~IWindow() = default;
    /// Creates the hidden window: double-buffered RGB 8/8/8, depth 32, else 24, else 16.
    /// width x height is the outer size, borders included where the window system tells them.
    virtual bool Create(const char* title, int width, int height, bool resizable, std::string& error) = 0;
    virtual void Show() = 0;
    /// Asks the window system for the keyboard focus.
    virtual void Focus() = 0;
    /// The window has the keyboard focus now.
    virtual bool HasInputFocus() const = 0;
    virtual void SetTitle(const char* title) = 0;
    /// Sets the window's icon from width x height RGBA pixels, top row first (the window system copies them).
    virtual void SetIcon(const unsigned char* rgba, int width, int height) = 0;
    /// Client area in pixels.
    virtual void ClientSize(int& width, int& height) const = 0;
    virtual void Resize(int width, int height) = 0;
    /// Fills the screen (the desktop's resolution, no mode change) or goes back to the window
    /// as it was.
    virtual void SetFullscreen(bool fullscreen) = 0;
    virtual bool IsFullscreen() const = 0;
    /// A new compatibility-profile context for this window, or null with error set.
    virtual void* CreateContext(std::string& error) = 0;
    virtual void DeleteContext(void* context) = 0;
    /// Makes context (or none, when null) current on this window.
    virtual bool MakeCurrent(void* context) = 0;
    virtual void SwapBuffers() = 0;
    /// Depth bits the window got.
    virtual int DepthBits() const = 0;
    /// The X server's resources (what xrdb sets: Xft.dpi and the like) as they were when the program
    /// connected; empty on another window system.
    virtual std::string XResources() const { return ""; }
};

/// A modal message box with an OK button, over parent; works before any window exists too (null).
void ShowMessageBox(const char* title, const char* text, IWindow* parent);

}  // namespace platform
