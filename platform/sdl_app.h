#pragma once
// The application layer on SDL2: start-up, one resizable OpenGL window, the
// event loop with its idle hook, and the message box, behind the contracts of
// platform/application.h and platform/window.h. Knows nothing about figures.

#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <string>

#include "platform/application.h"
#include "platform/sdl_system.h"
#include "platform/window.h"

struct SDL_Window;

namespace platform {

/// The one program window with an OpenGL drawing surface.
class SdlWindow : public IWindow {
public:
    SdlWindow() = default;
    ~SdlWindow() override;
    SdlWindow(const SdlWindow&) = delete;
    SdlWindow& operator=(const SdlWindow&) = delete;

    bool Create(const char* title, int width, int height, bool resizable, std::string& error) override;
    /// Closes the window (also done by the destructor).
    void Destroy();
    void Show() override;
    void Focus() override;
    bool HasInputFocus() const override;
    void SetTitle(const char* title) override;
    void SetIcon(const unsigned char* rgba, int width, int height) override;
    void ClientSize(int& width, int& height) const override;
    void Resize(int width, int height) override;
    void SetFullscreen(bool fullscreen) override;
    bool IsFullscreen() const override;
    void* CreateContext(std::string& error) override;
    void DeleteContext(void* context) override;
    bool MakeCurrent(void* context) override;
    void SwapBuffers() override;
    int DepthBits() const override { return depthBits_; }
    /// Windows made from now on are drawn off-screen: they keep their size whatever the screen's.
    void SetOffscreen(bool offscreen) { offscreen_ = offscreen; }
    std::string XResources() const override;
    SDL_Window* Handle() const { return window_; }

private:
    SDL_Window* window_ = nullptr;
    int depthBits_ = 0;
    bool ownFullscreen_ = false;  ///< filling the screen as a borderless window of our own
    int windowed_[4] = {};        ///< x, y, width, height to go back to from our own fullscreen
    bool offscreen_ = false;
};

/// SDL start-up, the event loop and its idle hook.
class SdlApp : public IApplication {
public:
    SdlApp() = default;
    ~SdlApp() override;
    SdlApp(const SdlApp&) = delete;
    SdlApp& operator=(const SdlApp&) = delete;

    /// Also makes the system's focus follow the window.
    bool Init(std::string& error) override;
    /// Starts video on SDL's off-screen driver (EGL, no display needed) for windows nobody sees.
    /// False with a one-line reason when it cannot start.
    bool InitOffscreen(std::string& error);
    SdlSystem& System() override { return *system_; }
    SdlWindow& Window() override { return window_; }
    void SetModalCheck(std::function<bool()> modalOpen) override { system_->SetModalCheck(std::move(modalOpen)); }
    void SetRawJoystickNumbering(bool raw) override { system_->SetRawNumbering(raw); }

    void InitImGuiInput() override;
    void ShutdownImGuiInput() override;
    void ImGuiNewFrame() override;
    bool HasQueuedUiKeys() const override { return !uiKeys_.empty(); }
    long UiKeyEventsTaken() const override { return uiKeyEventsTaken_; }
    long UiTextCharsTaken() const override { return uiTextCharsTaken_; }

    void Run(const EventHandler& onEvent, const IdleHandler& onIdle) override;
    void RequestQuit() override { quit_ = true; }
    void WaitForEvent(int ms) override;
    void PostRepaint() override;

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

}  // namespace platform
