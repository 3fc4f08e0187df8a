#pragma once
// One player's input: six axes and eight buttons, refreshed once per tick.
// Controller 1 reads the keyboard, controller 2 the first joystick.

#include "machine/system.h"

class CController {
public:
    float axisX = 0;  ///< left (-) / right (+)
    float axisY = 0;  ///< away from the viewer (-) / toward it (+)
    float axisZ = 0;  ///< joystick Z; keyboard Shift+Up (-1) / Shift+Down (+1)
    float axisR = 0;  ///< joystick rudder; keyboard Shift+Left (-1) / Shift+Right (+1)
    float axisU = 0;
    float axisV = 0;
    bool buttons[8] = {};
    int id = 0;  ///< 1 = keyboard, 2 = joystick
    platform::JoystickPosition joyInfo;
    platform::JoystickCaps joyCaps;

    explicit CController(platform::ISystem& system) : system_(&system) {}
    virtual ~CController() = default;
    CController(const CController&) = default;
    CController& operator=(const CController&) = default;

    /// Stores the number and reads the first joystick's capabilities.
    void Open(int number);
    /// Refreshes axes and buttons; false only when the joystick cannot be read.
    bool Poll();

private:
    void PollKeyboard();
    bool PollJoystick();

    platform::ISystem* system_;
    bool capsValid_ = false;
};
