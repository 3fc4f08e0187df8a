#include "session/scripted_system.h"

#include "session/input_script.h"

namespace {

// A range of 0..65535 halves to 32767, so these convert to exactly -1, 0 and +1.
constexpr std::uint32_t kStickRange = 65535;
constexpr std::uint32_t kStickLow = 0;
constexpr std::uint32_t kStickCentre = 32767;
constexpr std::uint32_t kStickHigh = 65534;
constexpr int kFirstButtonBit = 4;  // CInputScript::kFirstButton
static_assert(CInputScript::kFirstButton == 1u << kFirstButtonBit, "buttons follow the four directions");

}  // namespace

bool CScriptedSystem::IsKeyDown(platform::Key key) { return script_ && script_->IsKeyHeld(tick, key); }

bool CScriptedSystem::GetJoystickCaps(int joystick, platform::JoystickCaps& caps) {
    caps = platform::JoystickCaps{};
    if (joystick != 1 || !script_) return false;
    caps.xMax = caps.yMax = kStickRange;
    return true;
}

bool CScriptedSystem::ReadJoystick(int joystick, platform::JoystickPosition& position) {
    if (joystick != 1 || !script_) return false;
    const unsigned held = script_->JoystickHeld(tick);
    // As on the keyboard, the later direction of a pair wins.
    position.x = position.y = kStickCentre;
    if (held & CInputScript::kStickLeft) position.x = kStickLow;
    if (held & CInputScript::kStickRight) position.x = kStickHigh;
    if (held & CInputScript::kStickUp) position.y = kStickLow;
    if (held & CInputScript::kStickDown) position.y = kStickHigh;
    position.z = position.r = position.u = position.v = kStickCentre;
    position.buttons = (held >> kFirstButtonBit) & 0xFFu;  // buttons 1..8 as bits 0..7
    return true;
}
