/*
 * Answers each poll from the script at the current value of `tick`, so that field must be set
 * before the controllers read. A joystick number other than 1, or a null script, gets false.
 */
#include "session/scripted_system.h"

#include "session/input_script.h"
#include "session/stick_position.h"

bool CScriptedSystem::IsKeyDown(platform::Key key) { return script_ && script_->IsKeyHeld(tick, key); }

bool CScriptedSystem::GetJoystickCaps(int joystick, platform::JoystickCaps& caps) {
    caps = platform::JoystickCaps{};
    if (joystick != 1 || !script_) return false;
    caps.xMax = caps.yMax = CStickPosition::kRange;
    return true;
}

bool CScriptedSystem::ReadJoystick(int joystick, platform::JoystickPosition& position) {
    if (joystick != 1 || !script_) return false;
    CStickPosition::FromHeld(script_->JoystickHeld(tick)).To(position);
    return true;
}
