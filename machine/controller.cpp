#include "machine/controller.h"

#include <cmath>

using platform::JoystickCaps;
using platform::Key;

namespace {

/// Maps a reading onto about -1..1 around the middle of the range, with a 10 % dead zone.
float ConvertAxis(std::uint32_t position, std::uint32_t minimum, std::uint32_t maximum) {
    std::uint32_t h = (maximum - minimum) / 2;
    if (h == 0) h = 32767;  // no usable range reported: assume the platform's 0..65535
    float value = (static_cast<float>(position) - static_cast<float>(h)) / static_cast<float>(h);
    if (std::fabs(value) < 0.1f) value = 0;
    return value;
}

}  // namespace

void CController::Open(int number) {
    id = number;
    joyCaps = JoystickCaps{};
    capsValid_ = system_->GetJoystickCaps(1, joyCaps);  // none yet: the first poll that reads a joystick asks again
}

bool CController::Poll() {
    axisX = axisY = axisZ = axisR = axisU = axisV = 0;
    for (bool& b : buttons) b = false;
    if (id == 1) {
        PollKeyboard();
        return true;
    }
    return PollJoystick();
}

void CController::PollKeyboard() {
    const Key letters[6] = {Key::Z, Key::X, Key::A, Key::C, Key::S, Key::D};
    for (int k = 0; k < 6; ++k) buttons[k] = system_->IsKeyDown(letters[k]);
    // The later key of a pair wins, so Left+Right gives +1.
    float& horizontal = system_->IsKeyDown(Key::Shift) ? axisR : axisX;
    float& vertical = system_->IsKeyDown(Key::Shift) ? axisZ : axisY;
    if (system_->IsKeyDown(Key::Left)) horizontal = -1;
    if (system_->IsKeyDown(Key::Right)) horizontal = 1;
    if (system_->IsKeyDown(Key::Up)) vertical = -1;
    if (system_->IsKeyDown(Key::Down)) vertical = 1;
}

bool CController::PollJoystick() {
    joyInfo = platform::JoystickPosition{};
    joyInfo.size = sizeof(joyInfo);
    joyInfo.flags = 255;  // every field; the platform fills them all alike
    if (!system_->ReadJoystick(1, joyInfo)) return false;
    if (!capsValid_) {
        // Plugged in after start: the capabilities read at Open were empty.
        capsValid_ = system_->GetJoystickCaps(1, joyCaps);
    }
    axisX = ConvertAxis(joyInfo.x, joyCaps.xMin, joyCaps.xMax);
    axisY = ConvertAxis(joyInfo.y, joyCaps.yMin, joyCaps.yMax);
    if (joyCaps.flags & JoystickCaps::kHasZ) axisZ = ConvertAxis(joyInfo.z, joyCaps.zMin, joyCaps.zMax);
    if (joyCaps.flags & JoystickCaps::kHasR) axisR = ConvertAxis(joyInfo.r, joyCaps.rMin, joyCaps.rMax);
    if (joyCaps.flags & JoystickCaps::kHasU) axisU = ConvertAxis(joyInfo.u, joyCaps.uMin, joyCaps.uMax);
    if (joyCaps.flags & JoystickCaps::kHasV) axisV = ConvertAxis(joyInfo.v, joyCaps.vMin, joyCaps.vMax);
    for (int k = 0; k < 8; ++k) buttons[k] = (joyInfo.buttons >> k) & 1u;
    return true;
}
