#pragma once
// The main window: title, outer size and the layout of its client area, the
// menu bar on top and the view below it.

#include <string>

#include "world/body_view.h"

namespace platform {
class IWindow;
}

class CMainFrame {
public:
    /// The application title only, never a document name.
    static constexpr const char* kTitle = "Vovazudor";
    /// The window's class (WM_CLASS), whatever the executable is called: the desktop entry's
    /// StartupWMClass, so the menu entry and the running window are one application.
    static constexpr const char* kWindowClass = "vovazudor";
    static constexpr int kOuterWidth = 800;
    static constexpr int kOuterHeight = 830;
    /// Side of the window icon: large enough for task switchers, which scale it down.
    static constexpr int kIconPixels = 128;

    explicit CMainFrame(platform::IWindow& window) : window_(window) {}

    /// Creates the (hidden) resizable window; false with error set.
    bool OnCreate(std::string& error);
    /// Shows the window and asks for the keyboard focus.
    void ShowWindow();
    /// The view that fills the client area below the menu bar.
    void SetView(CBodyView* view) { view_ = view; }
    /// The client area changed: the view gets the part below the menu bar.
    void OnSize(int cx, int cy);
    /// The menu bar changed height; lays the view out again.
    void SetMenuBarHeight(int height);
    int MenuBarHeight() const { return menuBarHeight_; }
    /// A window pixel as a view pixel.
    CPoint ToView(int x, int y) const { return CPoint{x, y - menuBarHeight_}; }

private:
    platform::IWindow& window_;
    CBodyView* view_ = nullptr;
    int menuBarHeight_ = 0;
    int clientWidth_ = 0;
    int clientHeight_ = 0;
};
