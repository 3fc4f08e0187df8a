#pragma once
// Player 2's joystick as scripts and recordings give it: raw positions on
// 0..65535 for the six axes and a mask of buttons 1..8. The range halves to
// 32767, so the low, centre and high positions read exactly -1, 0 and +1.

#include <cstdint>

#include "machine/system.h"

struct CStickPosition {
    static constexpr std::uint32_t kRange = 65535;  ///< every axis spans 0..kRange
    static constexpr std::uint32_t kLow = 0;        ///< reads -1: left, or up
    static constexpr std::uint32_t kCentre = 32767; ///< reads 0
    static constexpr std::uint32_t kHigh = 65534;   ///< reads +1: right, or down

    std::uint32_t axes[6] = {kCentre, kCentre, kCentre, kCentre, kCentre, kCentre};  ///< X, Y, Z, R, U, V
    std::uint32_t buttons = 0;  ///< bit k = button k + 1

    /// The stick a script's held directions and buttons make (CHeldControls::JoystickBit):
    /// of a pair of opposite directions the later (right, down) wins.
    static CStickPosition FromHeld(unsigned joystickBits);
    /// The position as the platform reports a joystick.
    void To(platform::JoystickPosition& position) const;
};
