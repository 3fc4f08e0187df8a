#pragma once
// The machine of a scripted run: player 1's keys and player 2's joystick are
// answered from the input script, so both controllers poll exactly as in the
// window. There is no clock, focus or sleep to ask.

#include <cstdint>

#include "machine/system.h"

class CInputScript;

class CScriptedSystem : public platform::ISystem {
public:
    /// Answers from `script`; without one no key is down and there is no joystick.
    explicit CScriptedSystem(const CInputScript* script) : script_(script) {}
    /// The updating tick (from 1) whose held controls the reads answer.
    long tick = 0;

    bool IsKeyDown(platform::Key key) override;
    /// Joystick 1 spans 0..65535 on X and Y and has no other axis.
    bool GetJoystickCaps(int joystick, platform::JoystickCaps& caps) override;
    /// Player 2's stick as 0, 32767 or 65534 per axis (exactly -1, 0, +1), buttons as a mask.
    bool ReadJoystick(int joystick, platform::JoystickPosition& position) override;
    std::uint32_t Milliseconds() override { return 0; }
    void Sleep(std::uint32_t) override {}
    bool ViewHasFocus() override { return true; }
    void CaptureMouse(bool) override {}

private:
    const CInputScript* script_;
};
