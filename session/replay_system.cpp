#include "session/replay_system.h"

#include "session/recording.h"

namespace {
constexpr std::uint32_t kStickRange = 65535;
}

bool CReplaySystem::IsKeyDown(platform::Key key) {
    if (playing) return recording_.IsKeyHeld(tick, key);
    return live_ && live_->IsKeyDown(key);
}

bool CReplaySystem::GetJoystickCaps(int joystick, platform::JoystickCaps& caps) {
    if (!playing) return live_ && live_->GetJoystickCaps(joystick, caps);
    caps = platform::JoystickCaps{};
    if (joystick != 1) return false;
    caps.xMax = caps.yMax = caps.zMax = caps.rMax = caps.uMax = caps.vMax = kStickRange;
    using Caps = platform::JoystickCaps;
    caps.flags = Caps::kHasZ | Caps::kHasR | Caps::kHasU | Caps::kHasV;
    return true;
}

bool CReplaySystem::ReadJoystick(int joystick, platform::JoystickPosition& position) {
    if (!playing) return live_ && live_->ReadJoystick(joystick, position);
    if (joystick != 1) return false;
    const CRecording::CStick s = recording_.Stick(tick);
    position.x = s.axes[0];
    position.y = s.axes[1];
    position.z = s.axes[2];
    position.r = s.axes[3];
    position.u = s.axes[4];
    position.v = s.axes[5];
    position.buttons = s.buttons;
    return true;
}
