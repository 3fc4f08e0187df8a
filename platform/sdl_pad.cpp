#include "platform/sdl_pad.h"

#include <SDL.h>

#include "machine/system.h"
#include "platform/sdl_system.h"

namespace platform {

namespace {

constexpr std::uint32_t kAxisMax = 65535;
/// A trigger reads 0 (released) to 32767 (pulled all the way); past half it counts as a button.
constexpr Sint16 kTriggerHalf = 32767 / 2;

/// A button of the standard layout and the raw button number (1..8) it stands for.
struct CPadButton {
    SDL_GameControllerButton button;
    int number;
};

// Positional: A is the bottom face button whatever the pad prints on it.
constexpr CPadButton kPadButtons[] = {
    {SDL_CONTROLLER_BUTTON_RIGHTSHOULDER, 1},  // grab right
    {SDL_CONTROLLER_BUTTON_LEFTSHOULDER, 3},   // grab left
    {SDL_CONTROLLER_BUTTON_A, 5},              // jump
    {SDL_CONTROLLER_BUTTON_Y, 6},              // relax
    {SDL_CONTROLLER_BUTTON_X, 7},              // kick left
    {SDL_CONTROLLER_BUTTON_B, 8},              // kick right
};

struct CPadTrigger {
    SDL_GameControllerAxis axis;
    int number;
};

constexpr CPadTrigger kPadTriggers[] = {
    {SDL_CONTROLLER_AXIS_TRIGGERLEFT, 2},   // kick left
    {SDL_CONTROLLER_AXIS_TRIGGERRIGHT, 4},  // kick right
};

std::uint32_t Bit(int number) { return 1u << (number - 1); }

bool Held(SDL_GameController* pad, SDL_GameControllerButton button) {
    return SDL_GameControllerGetButton(pad, button) != 0;
}

/// The D-pad pushes the stick axis to its end; otherwise the stick's own reading.
std::uint32_t StickOrPad(SDL_GameController* pad, SDL_GameControllerAxis axis, SDL_GameControllerButton low,
                         SDL_GameControllerButton high) {
    if (Held(pad, high)) return kAxisMax;
    if (Held(pad, low)) return 0;
    return AxisToUnsigned(SDL_GameControllerGetAxis(pad, axis));
}

}  // namespace

void PadCaps(JoystickCaps& caps) {
    caps = JoystickCaps{};
    caps.xMax = caps.yMax = caps.zMax = caps.rMax = caps.uMax = caps.vMax = kAxisMax;
    caps.flags = JoystickCaps::kHasZ | JoystickCaps::kHasR;
}

void ReadPad(SDL_GameController* pad, JoystickPosition& position) {
    SDL_GameControllerUpdate();
    position.x = StickOrPad(pad, SDL_CONTROLLER_AXIS_LEFTX, SDL_CONTROLLER_BUTTON_DPAD_LEFT,
                            SDL_CONTROLLER_BUTTON_DPAD_RIGHT);
    position.y = StickOrPad(pad, SDL_CONTROLLER_AXIS_LEFTY, SDL_CONTROLLER_BUTTON_DPAD_UP,
                            SDL_CONTROLLER_BUTTON_DPAD_DOWN);
    position.z = AxisToUnsigned(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTX));
    position.r = AxisToUnsigned(SDL_GameControllerGetAxis(pad, SDL_CONTROLLER_AXIS_RIGHTY));
    position.u = position.v = kAxisMax / 2;  // a pad has no U and V: at rest
    std::uint32_t mask = 0;
    for (const CPadButton& b : kPadButtons) {
        if (Held(pad, b.button)) mask |= Bit(b.number);
    }
    for (const CPadTrigger& t : kPadTriggers) {
        if (SDL_GameControllerGetAxis(pad, t.axis) > kTriggerHalf) mask |= Bit(t.number);
    }
    position.buttons = mask;
    position.buttonNumber = 0;
    for (std::uint32_t m = mask; m; m &= m - 1) ++position.buttonNumber;
}

}  // namespace platform
