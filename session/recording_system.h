#pragma once
// The machine as a recorder sees it: every question the world asks is passed
// on to the real machine, and the keys' answers are noted, so the recording
// holds exactly what reached the world.

#include "machine/system.h"

class CRecordingSystem : public platform::ISystem {
public:
    explicit CRecordingSystem(platform::ISystem& inner) : inner_(inner) {}

    /// The last answer about key since the notes were last cleared.
    bool WasDown(platform::Key key) const { return down_[static_cast<int>(key)]; }
    void ClearNotes();

    bool IsKeyDown(platform::Key key) override;
    bool GetJoystickCaps(int joystick, platform::JoystickCaps& caps) override {
        return inner_.GetJoystickCaps(joystick, caps);
    }
    bool ReadJoystick(int joystick, platform::JoystickPosition& position) override {
        return inner_.ReadJoystick(joystick, position);
    }
    std::uint32_t Milliseconds() override { return inner_.Milliseconds(); }
    void Sleep(std::uint32_t ms) override { inner_.Sleep(ms); }
    bool ViewHasFocus() override { return inner_.ViewHasFocus(); }
    void CaptureMouse(bool capture) override { inner_.CaptureMouse(capture); }

private:
    platform::ISystem& inner_;
    bool down_[static_cast<int>(platform::Key::Count)] = {};
};
