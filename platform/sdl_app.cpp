#include "platform/sdl_app.h"

#include <SDL.h>
#include <SDL_syswm.h>

#include <backends/imgui_impl_sdl.h>
#include <bitset>
#include <cstdlib>

#include "platform/sdl_fullscreen.h"
#include "platform/window_fit.h"

namespace platform {

namespace {

/// Depth buffers to ask for, best first; a server that refuses one gets the next.
constexpr int kDepthChoices[] = {32, 24, 16};

void SetPixelFormat(int depthBits) {
    SDL_GL_ResetAttributes();
    SDL_GL_SetAttribute(SDL_GL_CONTEXT_PROFILE_MASK, SDL_GL_CONTEXT_PROFILE_COMPATIBILITY);
    SDL_GL_SetAttribute(SDL_GL_DOUBLEBUFFER, 1);
    SDL_GL_SetAttribute(SDL_GL_RED_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_GREEN_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_BLUE_SIZE, 8);
    SDL_GL_SetAttribute(SDL_GL_ALPHA_SIZE, 0);
    SDL_GL_SetAttribute(SDL_GL_DEPTH_SIZE, depthBits);
    SDL_GL_SetAttribute(SDL_GL_STENCIL_SIZE, 0);
}

/// Ctrl, Shift, Alt and the logo keys: scancodes from left Ctrl to right GUI.
bool IsModifierKey(int scancode) { return scancode >= SDL_SCANCODE_LCTRL && scancode <= SDL_SCANCODE_RGUI; }

void SetImGuiMods(ImGuiIO& io, std::uint16_t mods) {
    io.KeyCtrl = (mods & KMOD_CTRL) != 0;
    io.KeyShift = (mods & KMOD_SHIFT) != 0;
    io.KeyAlt = (mods & KMOD_ALT) != 0;
    io.KeySuper = (mods & KMOD_GUI) != 0;
}

bool SameImGuiMods(const ImGuiIO& io, std::uint16_t mods) {
    return io.KeyCtrl == ((mods & KMOD_CTRL) != 0) && io.KeyShift == ((mods & KMOD_SHIFT) != 0) &&
           io.KeyAlt == ((mods & KMOD_ALT) != 0) && io.KeySuper == ((mods & KMOD_GUI) != 0);
}

/// Characters in UTF-8 text: every byte that does not continue a sequence starts one.
long CodePoints(const std::string& text) {
    long count = 0;
    for (const char c : text) count += (static_cast<unsigned char>(c) & 0xC0) != 0x80 ? 1 : 0;
    return count;
}

std::string DisplayProblem() {
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        return "cannot open a window: the DISPLAY variable is not set (run under an X server or xvfb-run)";
    }
    const std::string reason = SDL_GetError();
    // SDL's x11 driver says only this when the X server cannot be reached at all.
    if (reason == "x11 not available") {
        return std::string("the display ") + display +
               " cannot be opened: start an X server there, or set DISPLAY to one that runs";
    }
    return std::string("cannot open a window on DISPLAY=") + display + ": " + reason;
}

}  // namespace

// --- SdlWindow ---

SdlWindow::~SdlWindow() { Destroy(); }

void SdlWindow::Destroy() {
    if (window_) SDL_DestroyWindow(window_);
    window_ = nullptr;
}

bool SdlWindow::Create(const char* title, int width, int height, bool resizable, std::string& error) {
    Uint32 flags = SDL_WINDOW_OPENGL | SDL_WINDOW_HIDDEN;
    if (resizable) flags |= SDL_WINDOW_RESIZABLE;
    // A screen smaller than the window gets a smaller window, wholly on it.
    int x = SDL_WINDOWPOS_CENTERED, y = SDL_WINDOWPOS_CENTERED;
    SDL_Rect usable{};
    if (!offscreen_ && SDL_GetDisplayUsableBounds(0, &usable) == 0) {
        const CScreenRect placed = FitWindow({usable.x, usable.y, usable.w, usable.h}, width, height);
        x = placed.x;
        y = placed.y;
        width = placed.width;
        height = placed.height;
    }
    for (int depth : kDepthChoices) {
        SetPixelFormat(depth);
        window_ = SDL_CreateWindow(title, x, y, width, height, flags);
        if (window_) {
            depthBits_ = depth;
            break;
        }
    }
    if (!window_) {
        error = std::string("cannot create the window: ") + SDL_GetError();
        return false;
    }
    // The size is meant for the outer frame; take the borders off where they are known.
    int top = 0, left = 0, bottom = 0, right = 0;
    if (SDL_GetWindowBordersSize(window_, &top, &left, &bottom, &right) == 0 &&
        (top | left | bottom | right) != 0) {
        SDL_SetWindowSize(window_, width - left - right, height - top - bottom);
    }
    return true;
}

void SdlWindow::Show() { SDL_ShowWindow(window_); }

void SdlWindow::Focus() {
    SDL_RaiseWindow(window_);
    SDL_SetWindowInputFocus(window_);
}

bool SdlWindow::HasInputFocus() const {
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_INPUT_FOCUS) != 0;
}

void SdlWindow::SetTitle(const char* title) { SDL_SetWindowTitle(window_, title); }

void SdlWindow::SetIcon(const unsigned char* rgba, int width, int height) {
    // SDL only reads the pixels while it copies them into the window's icon property.
    SDL_Surface* icon = SDL_CreateRGBSurfaceWithFormatFrom(const_cast<unsigned char*>(rgba), width, height, 32,
                                                           width * 4, SDL_PIXELFORMAT_RGBA32);
    if (!icon) return;  // a window without an icon still works
    SDL_SetWindowIcon(window_, icon);
    SDL_FreeSurface(icon);
}

std::string SdlWindow::XResources() const {
    SDL_SysWMinfo info;
    SDL_VERSION(&info.version);
    if (!window_ || !SDL_GetWindowWMInfo(window_, &info) || info.subsystem != SDL_SYSWM_X11) return "";
    const char* resources = XResourceManagerString(info.info.x11.display);
    return resources ? resources : "";
}

void SdlWindow::ClientSize(int& width, int& height) const { SDL_GetWindowSize(window_, &width, &height); }

void SdlWindow::Resize(int width, int height) { SDL_SetWindowSize(window_, width, height); }

void SdlWindow::SetFullscreen(bool fullscreen) {
    if (!window_ || fullscreen == IsFullscreen()) return;
    if (fullscreen && !WindowSystemDoesFullscreen(window_)) {
        // Nobody to ask: cover the window's display without a border, and remember the way back.
        SDL_GetWindowPosition(window_, &windowed_[0], &windowed_[1]);
        SDL_GetWindowSize(window_, &windowed_[2], &windowed_[3]);
        SDL_Rect screen{};
        if (SDL_GetDisplayBounds(SDL_GetWindowDisplayIndex(window_), &screen) != 0) return;
        ownFullscreen_ = true;
        SDL_SetWindowBordered(window_, SDL_FALSE);
        SDL_SetWindowPosition(window_, screen.x, screen.y);
        SDL_SetWindowSize(window_, screen.w, screen.h);
        SDL_RaiseWindow(window_);
    } else if (!fullscreen && ownFullscreen_) {
        ownFullscreen_ = false;
        SDL_SetWindowBordered(window_, SDL_TRUE);
        SDL_SetWindowSize(window_, windowed_[2], windowed_[3]);
        SDL_SetWindowPosition(window_, windowed_[0], windowed_[1]);
    } else {
        SDL_SetWindowFullscreen(window_, fullscreen ? SDL_WINDOW_FULLSCREEN_DESKTOP : 0);
    }
}

bool SdlWindow::IsFullscreen() const {
    if (ownFullscreen_) return true;
    return window_ && (SDL_GetWindowFlags(window_) & SDL_WINDOW_FULLSCREEN_DESKTOP) == SDL_WINDOW_FULLSCREEN_DESKTOP;
}

void* SdlWindow::CreateContext(std::string& error) {
    SDL_GLContext context = SDL_GL_CreateContext(window_);
    if (!context) error = SDL_GetError();
    return context;
}

void SdlWindow::DeleteContext(void* context) {
    if (context) SDL_GL_DeleteContext(static_cast<SDL_GLContext>(context));
}

bool SdlWindow::MakeCurrent(void* context) {
    return SDL_GL_MakeCurrent(context ? window_ : nullptr, static_cast<SDL_GLContext>(context)) == 0;
}

void SdlWindow::SwapBuffers() { SDL_GL_SwapWindow(window_); }

// --- SdlApp ---

SdlApp::~SdlApp() {
    ShutdownImGuiInput();
    window_.Destroy();
    system_.reset();
    if (sdlStarted_) SDL_Quit();
}

bool SdlApp::Init(std::string& error) {
    // Player 2's stick keeps working while a dialog or another window has the focus.
    SDL_SetHint(SDL_HINT_JOYSTICK_ALLOW_BACKGROUND_EVENTS, "1");
    // A click that activates the window also reaches the view, as it does on the desktop.
    SDL_SetHint(SDL_HINT_MOUSE_FOCUS_CLICKTHROUGH, "1");
    const char* display = std::getenv("DISPLAY");
    const char* wayland = std::getenv("WAYLAND_DISPLAY");
    if ((!display || !*display) && (!wayland || !*wayland)) {
        error = DisplayProblem();
        return false;
    }
    // Only a real display will do: without this SDL falls back to an invisible offscreen driver.
    if (!std::getenv("SDL_VIDEODRIVER")) SDL_SetHint(SDL_HINT_VIDEODRIVER, display && *display ? "x11" : "wayland");
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = DisplayProblem();
        return false;
    }
    sdlStarted_ = true;
    eventMods_ = static_cast<std::uint16_t>(SDL_GetModState());
    // No joystick support (no device nodes, say) is no reason to stop: player 2 just has none.
    SDL_InitSubSystem(SDL_INIT_JOYSTICK);
    repaintEvent_ = SDL_RegisterEvents(1);
    system_ = std::make_unique<SdlSystem>();
    system_->SetFocusWindow(&window_);
    return true;
}

bool SdlApp::InitOffscreen(std::string& error) {
    // Off-screen frames are drawn through EGL (Mesa's software renderer without a GPU);
    // no window system is asked for anything.
    SDL_SetHintWithPriority(SDL_HINT_VIDEODRIVER, "offscreen", SDL_HINT_OVERRIDE);
    if (SDL_Init(SDL_INIT_VIDEO) != 0) {
        error = std::string("cannot start off-screen drawing: ") + SDL_GetError();
        return false;
    }
    sdlStarted_ = true;
    system_ = std::make_unique<SdlSystem>();
    // The off-screen driver's pretend screen is 1024x768; a frame is as large as asked.
    window_.SetOffscreen(true);
    return true;
}

void SdlApp::InitImGuiInput() {
    ImGui_ImplSDL2_InitForOpenGL(window_.Handle(), nullptr);
    imguiInput_ = true;
}

void SdlApp::ShutdownImGuiInput() {
    if (imguiInput_) ImGui_ImplSDL2_Shutdown();
    imguiInput_ = false;
    uiKeys_.clear();
}

void SdlApp::ImGuiNewFrame() {
    if (!imguiInput_) return;
    ImGui_ImplSDL2_NewFrame();
    FeedQueuedKeys();
    // SDL's global pointer state is refreshed only by raw device motion, which synthetic
    // pointer moves lack; inside the window the event-driven position is always current.
    if (SDL_GetMouseFocus() == window_.Handle()) {
        int x = 0, y = 0;
        SDL_GetMouseState(&x, &y);
        ImGui::GetIO().MousePos = ImVec2(static_cast<float>(x), static_cast<float>(y));
    }
}

void SdlApp::FeedQueuedKeys() {
    // ImGui reads keys as levels once a frame, so a press and release of one key in the same
    // frame would be lost, and a chord whose modifier is let go first would lose its modifier.
    // Each frame takes the events in order up to the first that would blur an earlier one.
    ImGuiIO& io = ImGui::GetIO();
    std::bitset<IM_ARRAYSIZE(ImGuiIO::KeysDown)> changed;
    bool keyWentDown = false;
    while (!uiKeys_.empty()) {
        const UiKey& key = uiKeys_.front();
        if (key.isText) {
            io.AddInputCharactersUTF8(key.text.c_str());
            uiTextCharsTaken_ += CodePoints(key.text);
            uiKeys_.pop_front();
            continue;
        }
        const bool known = key.scancode >= 0 && key.scancode < IM_ARRAYSIZE(io.KeysDown);
        const bool changes = known && io.KeysDown[key.scancode] != key.down;
        if (changes && changed[key.scancode]) break;             // its press needs a frame of its own
        if (keyWentDown && !SameImGuiMods(io, key.mods)) break;  // that press keeps the modifiers of its time
        if (changes) {
            io.KeysDown[key.scancode] = key.down;
            changed.set(key.scancode);
            if (key.down && !IsModifierKey(key.scancode)) keyWentDown = true;
        }
        SetImGuiMods(io, key.mods);
        ++uiKeyEventsTaken_;
        uiKeys_.pop_front();
    }
}

void SdlApp::PostRepaint() {
    if (repaintEvent_ == static_cast<std::uint32_t>(-1) || repaintEvent_ == 0) return;
    SDL_Event event{};
    event.type = repaintEvent_;
    SDL_PushEvent(&event);
}

void SdlApp::Dispatch(const void* raw, const EventHandler& onEvent) {
    const SDL_Event& e = *static_cast<const SDL_Event*>(raw);
    const bool isKey = e.type == SDL_KEYDOWN || e.type == SDL_KEYUP;
    // SDL's own modifier state already counts every queued event; the key event carries the
    // state just after itself.
    if (isKey) eventMods_ = e.key.keysym.mod;
    if (imguiInput_) {
        if (isKey) {
            UiKey key;
            key.scancode = e.key.keysym.scancode;
            key.down = e.type == SDL_KEYDOWN;
            key.mods = e.key.keysym.mod;
            uiKeys_.push_back(key);
        } else if (e.type == SDL_TEXTINPUT) {
            UiKey text;
            text.isText = true;
            text.text = e.text.text;
            uiKeys_.push_back(text);
        } else {
            ImGui_ImplSDL2_ProcessEvent(&e);
        }
    }
    system_->HandleEvent(e);

    WindowEvent out;
    out.ctrl = (eventMods_ & KMOD_CTRL) != 0;
    out.shift = (eventMods_ & KMOD_SHIFT) != 0;
    switch (e.type) {
        case SDL_QUIT:
            out.type = EventType::Quit;
            break;
        case SDL_WINDOWEVENT:
            if (e.window.event == SDL_WINDOWEVENT_SHOWN) {
                out.type = EventType::Shown;
            } else if (e.window.event == SDL_WINDOWEVENT_EXPOSED) {
                out.type = EventType::Exposed;
            } else if (e.window.event == SDL_WINDOWEVENT_SIZE_CHANGED) {
                out.type = EventType::Resized;
                out.width = e.window.data1;
                out.height = e.window.data2;
            } else if (e.window.event == SDL_WINDOWEVENT_FOCUS_GAINED || e.window.event == SDL_WINDOWEVENT_FOCUS_LOST) {
                out.type = EventType::Focus;
            } else {
                return;
            }
            break;
        case SDL_MOUSEBUTTONDOWN:
        case SDL_MOUSEBUTTONUP:
            out.type = e.type == SDL_MOUSEBUTTONDOWN ? EventType::MouseDown : EventType::MouseUp;
            out.x = e.button.x;
            out.y = e.button.y;
            out.button = e.button.button;
            break;
        case SDL_MOUSEMOTION:
            out.type = EventType::MouseMove;
            out.x = e.motion.x;
            out.y = e.motion.y;
            break;
        case SDL_MOUSEWHEEL:
            out.type = EventType::Wheel;
            out.wheel = e.wheel.direction == SDL_MOUSEWHEEL_FLIPPED ? -e.wheel.y : e.wheel.y;
            break;
        case SDL_KEYDOWN:
        case SDL_KEYUP:
        case SDL_TEXTINPUT:
            out.type = EventType::Input;
            break;
        default:
            if (e.type != repaintEvent_) return;
            out.type = EventType::Exposed;
            break;
    }
    if (out.type == EventType::Quit) quit_ = true;
    onEvent(out);
}

void SdlApp::Run(const EventHandler& onEvent, const IdleHandler& onIdle) {
    long idleCount = 0;
    bool wantIdle = true;
    SDL_Event event;
    while (!quit_) {
        bool dispatched = false;
        while (!quit_ && SDL_PollEvent(&event)) {
            Dispatch(&event, onEvent);
            dispatched = true;
        }
        if (quit_) break;
        if (dispatched) {
            wantIdle = true;
            idleCount = 0;
        }
        if (wantIdle) {
            wantIdle = onIdle(idleCount++);
        } else if (SDL_WaitEvent(&event)) {
            Dispatch(&event, onEvent);
            wantIdle = true;
            idleCount = 0;
        }
    }
}

void SdlApp::WaitForEvent(int ms) { SDL_WaitEventTimeout(nullptr, ms); }

void ShowMessageBox(const char* title, const char* text, IWindow* parent) {
    const SdlWindow* window = dynamic_cast<const SdlWindow*>(parent);
    SDL_ShowSimpleMessageBox(SDL_MESSAGEBOX_ERROR, title, text, window ? window->Handle() : nullptr);
}

std::unique_ptr<IApplication> MakeSdlApplication() { return std::make_unique<SdlApp>(); }

}  // namespace platform
