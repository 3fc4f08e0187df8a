#pragma once
// The contract between the program and the machine it runs on: key state,
// joystick, millisecond clock, sleep, keyboard focus and mouse capture.
// No SDL here: the simulation and its tests see only this header, which sits
// below the world so the tick may ask it. The platform implements it (its
// names are the platform's): SDL in platform/sdl_system.*, the test fake in
// platform/fake_system.*.

#include <cstdint>

namespace platform {

/// The keys the program reads as state (not as events).
enum class Key : int { Z, X, A, C, S, D, Left, Right, Up, Down, Shift, Control, Count };

/// Capabilities of a joystick: the range of each axis and which of the
/// optional axes exist.
struct JoystickCaps {
    std::uint32_t xMin = 0, xMax = 0, yMin = 0, yMax = 0, zMin = 0, zMax = 0;
    std::uint32_t rMin = 0, rMax = 0, uMin = 0, uMax = 0, vMin = 0, vMax = 0;
    std::uint32_t flags = 0;  ///< kHasZ | kHasR | kHasU | kHasV
    static constexpr std::uint32_t kHasZ = 1, kHasR = 2, kHasU = 4, kHasV = 8;
};

/// One reading of a joystick: axis positions inside the ranges of its caps,
/// buttons as a mask (bit k = button k + 1).
struct JoystickPosition {
    std::uint32_t size = 0, flags = 0;
    std::uint32_t x = 0, y = 0, z = 0, r = 0, u = 0, v = 0;
    std::uint32_t buttons = 0, buttonNumber = 0, pov = 0, reserved1 = 0, reserved2 = 0;
};
static_assert(sizeof(JoystickPosition) == 52, "the position record is 13 words");

/// Services of the machine, queried at the moment of the call.
class ISystem {
public:
    virtual ~ISystem() = default;
    /// Whether the key is held down right now.
    virtual bool IsKeyDown(Key key) = 0;
    /// Capabilities of joystick number `joystick` (1 = the first); false if there is none.
    virtual bool GetJoystickCaps(int joystick, JoystickCaps& caps) = 0;
    /// Current position of joystick `joystick`; false if it cannot be read (unplugged).
    virtual bool ReadJoystick(int joystick, JoystickPosition& position) = 0;
    /// Millisecond counter that wraps at 2^32.
    virtual std::uint32_t Milliseconds() = 0;
    virtual void Sleep(std::uint32_t ms) = 0;
    /// Whether the view has the keyboard focus (no menu, dialog or other window in front).
    virtual bool ViewHasFocus() = 0;
    /// Keeps mouse events coming to the view while a button is held outside it.
    virtual void CaptureMouse(bool capture) = 0;
};

}  // namespace platform
