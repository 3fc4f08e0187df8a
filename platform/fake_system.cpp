/*
 * Answers joystick queries from plain fields, which callers may also change directly between
 * calls.
 */
#include "platform/fake_system.h"

namespace platform {

void FakeSystem::ReleaseAll() {
    for (bool& k : keys) k = false;
}

void FakeSystem::PlugJoystick(bool extraAxes) {
    joystickPresent = true;
    // Starting from defaults drops the extra axes of an earlier plug-in.
    caps = JoystickCaps{};
    caps.xMax = caps.yMax = 65535;
    if (extraAxes) {
        caps.zMax = caps.rMax = caps.uMax = caps.vMax = 65535;
        caps.flags = JoystickCaps::kHasZ | JoystickCaps::kHasR | JoystickCaps::kHasU |
                     JoystickCaps::kHasV;
    }
    position = JoystickPosition{};
    // 32767 is the middle of 0..65535, so every axis starts centred.
    position.x = position.y = position.z = position.r = position.u = position.v = 32767;
}

bool FakeSystem::GetJoystickCaps(int joystick, JoystickCaps& out) {
    // Only number 1 can answer; on failure out stays untouched.
    if (joystick != 1 || !joystickPresent) return false;
    out = caps;
    return true;
}

bool FakeSystem::ReadJoystick(int joystick, JoystickPosition& out) {
    if (joystick != 1 || !joystickPresent) return false;
    // The caller's size and flags must survive the whole-struct copy.
    std::uint32_t size = out.size, flags = out.flags;
    out = position;
    out.size = size;
    out.flags = flags;
    return true;
}

}  // namespace platform
