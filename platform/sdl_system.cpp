#include "platform/sdl_system.h"

#include <SDL.h>

#include "platform/sdl_app.h"
#include "platform/sdl_pad.h"

namespace platform {

namespace {

constexpr std::uint32_t kAxisMax = 65535;

bool ScancodeDown(const Uint8* state, SDL_Scancode code) { return state[code] != 0; }

/// Letters follow the keyboard layout, as a virtual-key code would.
bool LetterDown(const Uint8* state, SDL_Keycode key) {
    return ScancodeDown(state, SDL_GetScancodeFromKey(key));
}

}  // namespace

std::uint32_t AxisToUnsigned(int sdlAxis) { return static_cast<std::uint32_t>(sdlAxis + 32768); }

SdlSystem::SdlSystem() {
    // A is the bottom face button on every pad, whatever its maker prints on it. Read when
    // the mappings are loaded, so it is set before the controller support starts.
    SDL_SetHint(SDL_HINT_GAMECONTROLLER_USE_BUTTON_LABELS, "0");
    // Without controller support (no device nodes, say) every device is read raw.
    padsStarted_ = SDL_InitSubSystem(SDL_INIT_GAMECONTROLLER) == 0;
    if (SDL_NumJoysticks() > 0) OpenJoystick(0);
}

SdlSystem::~SdlSystem() {
    CloseJoystick();
    if (padsStarted_) SDL_QuitSubSystem(SDL_INIT_GAMECONTROLLER);
}

void SdlSystem::SetRawNumbering(bool raw) {
    if (raw == rawNumbering_) return;
    rawNumbering_ = raw;
    if (!joystick_) return;
    CloseJoystick();
    if (SDL_NumJoysticks() > 0) OpenJoystick(0);
}

void SdlSystem::OpenJoystick(int deviceIndex) {
    if (joystick_) return;  // only the first joystick plays, and a pad's two added events open it once
    if (!rawNumbering_ && SDL_IsGameController(deviceIndex)) {
        pad_ = SDL_GameControllerOpen(deviceIndex);
        if (pad_) joystick_ = SDL_GameControllerGetJoystick(pad_);
    }
    if (!joystick_) joystick_ = SDL_JoystickOpen(deviceIndex);
    if (joystick_) joystickInstance_ = SDL_JoystickInstanceID(joystick_);
}

void SdlSystem::CloseJoystick() {
    if (pad_) {
        SDL_GameControllerClose(pad_);  // closes its joystick too
    } else if (joystick_) {
        SDL_JoystickClose(joystick_);
    }
    pad_ = nullptr;
    joystick_ = nullptr;
    joystickInstance_ = -1;
}

void SdlSystem::HandleEvent(const SDL_Event& event) {
    // A pad also sends SDL_CONTROLLERDEVICEADDED after this one; the device is open by then.
    if (event.type == SDL_JOYDEVICEADDED) {
        OpenJoystick(event.jdevice.which);
    } else if (event.type == SDL_JOYDEVICEREMOVED) {
        if (joystick_ && event.jdevice.which == joystickInstance_) {
            CloseJoystick();
            // Another stick still plugged in takes over as the first one.
            if (SDL_NumJoysticks() > 0) OpenJoystick(0);
        }
    }
}

bool SdlSystem::IsKeyDown(Key key) {
    const Uint8* s = SDL_GetKeyboardState(nullptr);
    switch (key) {
        case Key::Z: return LetterDown(s, SDLK_z);
        case Key::X: return LetterDown(s, SDLK_x);
        case Key::A: return LetterDown(s, SDLK_a);
        case Key::C: return LetterDown(s, SDLK_c);
        case Key::S: return LetterDown(s, SDLK_s);
        case Key::D: return LetterDown(s, SDLK_d);
        case Key::Left: return ScancodeDown(s, SDL_SCANCODE_LEFT);
        case Key::Right: return ScancodeDown(s, SDL_SCANCODE_RIGHT);
        case Key::Up: return ScancodeDown(s, SDL_SCANCODE_UP);
        case Key::Down: return ScancodeDown(s, SDL_SCANCODE_DOWN);
        case Key::Shift:
            return ScancodeDown(s, SDL_SCANCODE_LSHIFT) || ScancodeDown(s, SDL_SCANCODE_RSHIFT);
        case Key::Control:
            return ScancodeDown(s, SDL_SCANCODE_LCTRL) || ScancodeDown(s, SDL_SCANCODE_RCTRL);
        case Key::Count: break;
    }
    return false;
}

bool SdlSystem::GetJoystickCaps(int joystick, JoystickCaps& caps) {
    caps = JoystickCaps{};
    if (joystick != 1 || !joystick_) return false;
    if (pad_) {
        PadCaps(caps);
        return true;
    }
    caps.xMax = caps.yMax = caps.zMax = caps.rMax = caps.uMax = caps.vMax = kAxisMax;
    const int axes = SDL_JoystickNumAxes(joystick_);
    if (axes >= 3) caps.flags |= JoystickCaps::kHasZ;
    if (axes >= 4) caps.flags |= JoystickCaps::kHasR;
    if (axes >= 5) caps.flags |= JoystickCaps::kHasU;
    if (axes >= 6) caps.flags |= JoystickCaps::kHasV;
    return true;
}

bool SdlSystem::ReadJoystick(int joystick, JoystickPosition& position) {
    if (joystick != 1 || !joystick_ || !SDL_JoystickGetAttached(joystick_)) return false;
    if (pad_) {
        ReadPad(pad_, position);
    } else {
        ReadRaw(position);
    }
    return true;
}

void SdlSystem::ReadRaw(JoystickPosition& position) {
    SDL_JoystickUpdate();
    const int axes = SDL_JoystickNumAxes(joystick_);
    // An axis the stick lacks rests at the centre of its range.
    auto axis = [&](int i) {
        return i < axes ? AxisToUnsigned(SDL_JoystickGetAxis(joystick_, i)) : kAxisMax / 2;
    };
    position.x = axis(0);
    position.y = axis(1);
    position.z = axis(2);
    position.r = axis(3);
    position.u = axis(4);
    position.v = axis(5);
    std::uint32_t mask = 0;
    const int buttons = SDL_JoystickNumButtons(joystick_);
    for (int b = 0; b < buttons && b < 32; ++b) {
        if (SDL_JoystickGetButton(joystick_, b)) mask |= 1u << b;
    }
    position.buttons = mask;
    position.buttonNumber = 0;
    for (int b = 0; b < 32; ++b) {
        if (mask & (1u << b)) ++position.buttonNumber;
    }
}

std::uint32_t SdlSystem::Milliseconds() { return static_cast<std::uint32_t>(SDL_GetTicks()); }

void SdlSystem::Sleep(std::uint32_t ms) { SDL_Delay(ms); }

bool SdlSystem::ViewHasFocus() {
    SDL_Window* window = window_ ? window_->Handle() : nullptr;
    if (!window) return false;
    if ((SDL_GetWindowFlags(window) & SDL_WINDOW_INPUT_FOCUS) == 0) return false;
    return !(modalOpen_ && modalOpen_());
}

void SdlSystem::CaptureMouse(bool capture) { SDL_CaptureMouse(capture ? SDL_TRUE : SDL_FALSE); }

}  // namespace platform
