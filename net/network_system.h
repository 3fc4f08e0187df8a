#pragma once
// The machine as the world sees it during a network session: for the tick
// being run, player 1's keys are the host's input and player 2's joystick is
// the joiner's, whichever machine asks. Shift on either side pauses the
// world; while only the joiner pauses, the host's arrows rest, so they do
// not orbit its camera unasked. Clock, sleep and mouse capture are the local
// machine's; the view counts as focused, so a session never waits on a window.
// Mouse capture is the window's own business: events run here come from both sides.

#include "net/packet.h"
#include "machine/system.h"

namespace net {

/// Our keys as an input record: the host's are player 1's keys as they are.
CPlayerInput HostInput(unsigned keys);
/// The joiner's keys on player 2's stick by the tick's action table: arrows the full
/// stick (with Shift the Z and R axes, which turn its own camera), Z X A C S D buttons 1 to 6.
CPlayerInput JoinerInput(unsigned keys);
/// Which of player 1's keys the machine holds now (bit per platform::Key); none without the focus.
unsigned HeldKeys(platform::ISystem& system);
/// The joiner's input from its own first joystick or pad, when one is there, with its keys on
/// top (a key pushes the stick or a button; the joystick covers the rest); JoinerInput(keys) without.
CPlayerInput JoinerInput(unsigned keys, platform::ISystem& system);

class CNetworkSystem : public platform::ISystem {
public:
    /// local: the machine this runs on (clock, sleep), or null headless.
    explicit CNetworkSystem(platform::ISystem* local) : local_(local) {}

    /// The inputs of the tick about to run.
    void SetTick(const CPlayerInput& host, const CPlayerInput& joiner) {
        host_ = host;
        joiner_ = joiner;
    }

    bool IsKeyDown(platform::Key key) override;
    /// Joystick 1 spans 0..65535 on all six axes, as in a replay.
    bool GetJoystickCaps(int joystick, platform::JoystickCaps& caps) override;
    bool ReadJoystick(int joystick, platform::JoystickPosition& position) override;
    std::uint32_t Milliseconds() override { return local_ ? local_->Milliseconds() : 0; }
    void Sleep(std::uint32_t ms) override {
        if (local_) local_->Sleep(ms);
    }
    bool ViewHasFocus() override { return true; }
    /// Mouse events of both sides run at their tick: the window captures for its own presses itself.
    void CaptureMouse(bool) override {}

private:
    platform::ISystem* local_;
    CPlayerInput host_;
    CPlayerInput joiner_;
};

}  // namespace net
