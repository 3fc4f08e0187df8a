/*
 * Input reads have two sources: the recording at `tick` while `playing`, otherwise the live
 * machine, or a plain false when there is none.
 */
#include "session/replay_system.h"

#include "session/recording.h"
#include "session/stick_position.h"

bool CReplaySystem::IsKeyDown(platform::Key key) {
    if (playing) return recording_.IsKeyHeld(tick, key);
    return live_ && live_->IsKeyDown(key);
}

bool CReplaySystem::GetJoystickCaps(int joystick, platform::JoystickCaps& caps) {
    if (!playing) return live_ && live_->GetJoystickCaps(joystick, caps);
    caps = platform::JoystickCaps{};
    // caps is already reset here, so a refused joystick leaves no old ranges behind.
    if (joystick != 1) return false;
    caps.xMax = caps.yMax = caps.zMax = caps.rMax = caps.uMax = caps.vMax = CStickPosition::kRange;
    using Caps = platform::JoystickCaps;
    caps.flags = Caps::kHasZ | Caps::kHasR | Caps::kHasU | Caps::kHasV;
    return true;
}

bool CReplaySystem::ReadJoystick(int joystick, platform::JoystickPosition& position) {
    if (!playing) return live_ && live_->ReadJoystick(joystick, position);
    if (joystick != 1) return false;
    // The replayer moves tick on only after a tick's last update, so its updates all read the same
    // position.
    recording_.Stick(tick).To(position);
    return true;
}
