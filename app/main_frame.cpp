#include "app/main_frame.h"

#include <cstdlib>

#include "app/app_icon.h"
#include "platform/window.h"
#include "render/gl_context.h"

bool CMainFrame::OnCreate(std::string& error) {
    // SDL's X11 driver names the class after this variable, else after the executable's file.
    setenv("SDL_VIDEO_X11_WMCLASS", kWindowClass, 0);
    if (!window_.Create(kTitle, kOuterWidth, kOuterHeight, true, error)) return false;
    const std::vector<unsigned char> icon = DrawAppIcon(kIconPixels);
    window_.SetIcon(icon.data(), kIconPixels, kIconPixels);
    return true;
}

void CMainFrame::ShowWindow() {
    window_.Show();
    window_.Focus();
    window_.ClientSize(clientWidth_, clientHeight_);
    OnSize(clientWidth_, clientHeight_);
}

void CMainFrame::OnSize(int cx, int cy) {
    clientWidth_ = cx;
    clientHeight_ = cy;
    const int viewHeight = cy - menuBarHeight_;
    // A client area with nothing left for the view counts as minimised.
    if (view_) ::OnSize(*view_, cx, viewHeight > 0 ? viewHeight : 0);
}

void CMainFrame::SetMenuBarHeight(int height) {
    if (height == menuBarHeight_) return;
    menuBarHeight_ = height;
    OnSize(clientWidth_, clientHeight_);
}
