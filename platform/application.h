#pragma once
// The application layer as the program sees it: start-up, the one window, the
// machine's services, the event loop with its idle hook, and the UI's input
// feed. No SDL here; MakeSdlApplication builds the SDL2 one.

#include <functional>
#include <memory>
#include <string>

#include "machine/system.h"
#include "platform/window.h"

namespace platform {

class IApplication {
public:
    virtual ~IApplication() = default;

    /// Starts video and joystick support. False with a one-line reason when no display can be opened.
    virtual bool Init(std::string& error) = 0;
    virtual ISystem& System() = 0;
    virtual IWindow& Window() = 0;
    /// raw: every joystick keeps its raw button numbers, game pads too (else a pad SDL knows is read
    /// through its standard layout).
    virtual void SetRawJoystickNumbering(bool raw) = 0;
    /// Asked on every focus query of the system: true while a menu or dialog is open over the view.
    virtual void SetModalCheck(std::function<bool()> modalOpen) = 0;

    /// Feeds every event to Dear ImGui as well (needs a current ImGui context).
    virtual void InitImGuiInput() = 0;
    virtual void ShutdownImGuiInput() = 0;
    /// The per-frame input update, with the queued key events this frame can take; call before
    /// ImGui::NewFrame.
    virtual void ImGuiNewFrame() = 0;
    /// Key or text events are still waiting for a UI frame.
    virtual bool HasQueuedUiKeys() const = 0;
    /// Key presses and releases handed to ImGui so far (a test waits on this to know a key was seen).
    virtual long UiKeyEventsTaken() const = 0;
    /// Characters of text input handed to ImGui so far.
    virtual long UiTextCharsTaken() const = 0;

    using EventHandler = std::function<void(const WindowEvent&)>;
    /// Idle hook: called with a count starting at 0 after each burst of events; true asks for more.
    using IdleHandler = std::function<bool(long count)>;
    /// Runs until Quit: dispatches events as they come; whenever none is waiting calls idle,
    /// and keeps calling it while it asks for more, else waits for the next event.
    virtual void Run(const EventHandler& onEvent, const IdleHandler& onIdle) = 0;
    /// Ends Run after the current event or idle call.
    virtual void RequestQuit() = 0;
    /// Blocks until an event is waiting or ms have passed; the event stays queued.
    virtual void WaitForEvent(int ms) = 0;
    /// Queues an Exposed event, as the window system does when the window needs drawing.
    virtual void PostRepaint() = 0;
};

/// The application on SDL2 (not started yet: call Init).
std::unique_ptr<IApplication> MakeSdlApplication();

}  // namespace platform
