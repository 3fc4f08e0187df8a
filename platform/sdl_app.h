#pragma once
// The application layer on SDL2: start-up, one resizable OpenGL window, the
// event loop with its idle hook, and the message box. Knows nothing about
// figures: the program sees window events in the plain form below.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/sdl_system.h"

struct SDL_Window;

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
    Input,      ///< a key, wheel or text event (only the UI reads those)
};

struct WindowEvent {
    EventType type = EventType::Input;
    int x = 0, y = 0;           ///< pointer position in client pixels
    int button = 0;             ///< 1 = left, 2 = middle, 3 = right
    bool ctrl = false, shift = false;  ///< modifier keys at the time of the event
    int width = 0, height = 0;  ///< client size for Resized
};

/// The one program window with an OpenGL drawing surface.
class SdlWindow {
public:
    SdlWindow() = default;
    ~SdlWindow();
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    /// Creates the hidden window: double-buffered RGB 8/8/8, depth 32, else 24, else 16.
    /// width x height is the outer size, borders included where the window system tells them.
    bool Create(const char* title, int width, int height, bool resizable, std::string& error);
    /// Closes the window (also done by the destructor).
    void Destroy();
    void Show();
    /// Asks the window system for the keyboard focus.
    void Focus();
    /// The window has the keyboard focus now.
    bool HasInputFocus() const;
    void SetTitle(const char* title);
    /// Sets the window's icon from width x height RGBA pixels, top row first (the window system copies them).
    void SetIcon(const unsigned char* rgba, int width, int height);
    /// Client area in pixels.
    void ClientSize(int& width, int& height) const;
    void Resize(int width, int height);
    /// A new compatibility-profile context for this window, or null with error set.
    void* CreateContext(std::string& error);
    void DeleteContext(void* context);
    /// Makes context (or none, when null) current on this window.
    bool MakeCurrent(void* context);
    void SwapBuffers();
    /// Depth bits the window got.
    int DepthBits() const { return depthBits_; }
    SDL_Window* Handle() const { return window_; }

private:
    SDL_Window* window_ = nullptr;
    int depthBits_ = 0;
};

/// SDL start-up, the event loop and its idle hook.
class SdlApp {
public:
    SdlApp() = default;
    ~SdlApp();
    SdlApp(const SdlApp&) = delete;
    SdlApp& operator=(const SdlApp&) = delete;

    /// Starts video and joystick support. False with a one-line reason when no display can be opened.
    bool Init(std::string& error);
    SdlSystem& System() { return *system_; }
    SdlWindow& Window() { return window_; }

    /// Feeds every event to Dear ImGui as well (needs a current ImGui context).
    void InitImGuiInput();
    void ShutdownImGuiInput();
    /// The per-frame input update, with the queued key events this frame can take; call before
    /// ImGui::NewFrame.
    void ImGuiNewFrame();
    /// Key or text events are still waiting for a UI frame.
    bool HasQueuedUiKeys() const { return !uiKeys_.empty(); }
    /// Key presses and releases handed to ImGui so far (a test waits on this to know a key was seen).
    long UiKeyEventsTaken() const { return uiKeyEventsTaken_; }
    /// Characters of text input handed to ImGui so far.
    long UiTextCharsTaken() const { return uiTextCharsTaken_; }

    using EventHandler = std::function<void(const WindowEvent&)>;
    /// Idle hook: called with a count starting at 0 after each burst of events; true asks for more.
    using IdleHandler = std::function<bool(long count)>;
    /// Runs until Quit: dispatches events as they come; whenever none is waiting calls idle,
    /// and keeps calling it while it asks for more, else waits for the next event.
    void Run(const EventHandler& onEvent, const IdleHandler& onIdle);
    /// Ends Run after the current event or idle call.
    void RequestQuit() { quit_ = true; }
    /// Blocks until an event is waiting or ms have passed; the event stays queued.
    void WaitForEvent(int ms);
    /// Queues an Exposed event, as the window system does when the window needs drawing.
    void PostRepaint();

private:
    void Dispatch(const void* sdlEvent, const EventHandler& onEvent);
    /// Hands ImGui the queued key events in order, up to the first one it could not tell apart
    /// from an earlier one in the same frame.
    void FeedQueuedKeys();

    bool sdlStarted_ = false;
    bool imguiInput_ = false;
    bool quit_ = false;
    std::uint32_t repaintEvent_ = 0;
    /// Modifier keys as of the last key event dispatched, so a mouse event sees the keys
    /// that were down when it happened rather than those down by the time it is handled.
    std::uint16_t eventMods_ = 0;
    /// A key or text event on its way to ImGui.
    struct UiKey {
        bool isText = false;
        int scancode = 0;
        bool down = false;
        std::uint16_t mods = 0;  ///< modifier keys just after the event
        std::string text;        ///< UTF-8 for a text event
    };
    /// Key and text events not yet seen by ImGui, oldest first.
    std::deque<UiKey> uiKeys_;
    long uiKeyEventsTaken_ = 0;
    long uiTextCharsTaken_ = 0;
    std::unique_ptr<SdlSystem> system_;
    SdlWindow window_;
};

/// A modal message box with an OK button; works before any window exists too.
void ShowMessageBox(const char* title, const char* text, SDL_Window* parent);

}  // namespace platform
