#pragma once
// platform::ISystem on SDL2: keyboard state, the first joystick or game pad
// (plugged in and out at any time), the millisecond counter, sleep, focus and
// mouse capture. A device SDL knows as a game controller is read through its
// standard layout (platform/sdl_pad.h); any other keeps its raw numbering.

#include <functional>

#include "machine/system.h"

struct _SDL_Joystick;
struct _SDL_GameController;
union SDL_Event;

namespace platform {

class SdlWindow;

class SdlSystem : public ISystem {
public:
    /// Starts SDL's game controller support (with positional face buttons) and opens the first
    /// joystick if one is plugged in already. SDL must be initialised.
    SdlSystem();
    ~SdlSystem() override;
    SdlSystem(const SdlSystem&) = delete;
    SdlSystem& operator=(const SdlSystem&) = delete;

    /// The window whose input focus counts as the view's focus (asked at each query, so it may be created later).
    void SetFocusWindow(const SdlWindow* window) { window_ = window; }
    /// Asked on every focus query: true while a menu or dialog is open over the view.
    void SetModalCheck(std::function<bool()> modalOpen) { modalOpen_ = std::move(modalOpen); }
    /// Opens or closes the joystick on device hot-plug events; ignores every other event.
    void HandleEvent(const SDL_Event& event);
    /// Whether a joystick is open now.
    bool HasJoystick() const { return joystick_ != nullptr; }
    /// Whether the open device is read as a game pad (standard layout) rather than raw.
    bool HasPad() const { return pad_ != nullptr; }
    /// raw: every device keeps its raw button numbers, pads too. Reopens the device when it changes.
    void SetRawNumbering(bool raw);

    bool IsKeyDown(Key key) override;
    bool GetJoystickCaps(int joystick, JoystickCaps& caps) override;
    bool ReadJoystick(int joystick, JoystickPosition& position) override;
    std::uint32_t Milliseconds() override;
    void Sleep(std::uint32_t ms) override;
    bool ViewHasFocus() override;
    void CaptureMouse(bool capture) override;

private:
    void OpenJoystick(int deviceIndex);
    void CloseJoystick();
    void ReadRaw(JoystickPosition& position);

    const SdlWindow* window_ = nullptr;
    std::function<bool()> modalOpen_;
    bool padsStarted_ = false;
    bool rawNumbering_ = false;
    _SDL_Joystick* joystick_ = nullptr;
    _SDL_GameController* pad_ = nullptr;  ///< the open device as a pad; joystick_ is its joystick
    int joystickInstance_ = -1;
};

/// SDL's axis reading (-32768..32767) on the 0..65535 range the controllers expect.
std::uint32_t AxisToUnsigned(int sdlAxis);

}  // namespace platform
