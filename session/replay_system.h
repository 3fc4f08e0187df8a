#pragma once
// The machine of a replay: while the recording plays, player 1's keys and
// player 2's joystick are answered from it for the next tick to run; the
// clock, sleep, focus and mouse capture are the real machine's (none
// headless). Once the replay stops, every question goes to the real machine.

#include "machine/system.h"

class CRecording;

class CReplaySystem : public platform::ISystem {
public:
    /// live: the real machine, or null for a headless run.
    CReplaySystem(const CRecording& recording, platform::ISystem* live) : recording_(recording), live_(live) {}

    /// The tick whose input the reads answer (from 1).
    long tick = 1;
    /// The recording answers; false once it has ended or was stopped.
    bool playing = true;

    bool IsKeyDown(platform::Key key) override;
    /// While playing, joystick 1 spans 0..65535 on all six axes.
    bool GetJoystickCaps(int joystick, platform::JoystickCaps& caps) override;
    bool ReadJoystick(int joystick, platform::JoystickPosition& position) override;
    std::uint32_t Milliseconds() override { return live_ ? live_->Milliseconds() : 0; }
    void Sleep(std::uint32_t ms) override {
        if (live_) live_->Sleep(ms);
    }
    bool ViewHasFocus() override { return live_ ? live_->ViewHasFocus() : true; }
    void CaptureMouse(bool capture) override {
        if (live_) live_->CaptureMouse(capture);
    }

private:
    const CRecording& recording_;
    platform::ISystem* live_;
};
