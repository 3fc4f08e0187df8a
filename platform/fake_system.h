#pragma once
// A machine that tests and headless runs drive by hand: keys you press, a
// joystick you plug in, a clock you set, a focus you give or take.

#include "machine/system.h"

namespace platform {

class FakeSystem : public ISystem {
public:
    bool keys[static_cast<int>(Key::Count)] = {};
    bool joystickPresent = false;
    JoystickCaps caps;            ///< returned while joystickPresent
    JoystickPosition position;    ///< returned while joystickPresent
    std::uint32_t now = 0;        ///< what Milliseconds answers
    std::uint32_t sleptMs = 0;    ///< total of all Sleep calls
    int sleepCalls = 0;
    bool focus = true;
    bool captured = false;

    void Press(Key key, bool down = true) { keys[static_cast<int>(key)] = down; }
    void ReleaseAll();
    /// Plugs in a joystick with 0..65535 on X and Y (and on Z, R, U, V when extraAxes).
    void PlugJoystick(bool extraAxes = false);
    void UnplugJoystick() { joystickPresent = false; }

    bool IsKeyDown(Key key) override { return keys[static_cast<int>(key)]; }
    bool GetJoystickCaps(int joystick, JoystickCaps& out) override;
    bool ReadJoystick(int joystick, JoystickPosition& out) override;
    std::uint32_t Milliseconds() override { return now; }
    void Sleep(std::uint32_t ms) override { sleptMs += ms; ++sleepCalls; }
    bool ViewHasFocus() override { return focus; }
    void CaptureMouse(bool capture) override { captured = capture; }
};

}  // namespace platform
