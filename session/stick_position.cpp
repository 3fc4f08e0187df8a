/*
 * Converts held-control bits into axis positions and a button mask, then copies them into the
 * platform's joystick report.
 */
#include "session/stick_position.h"

#include "session/held_controls.h"

CStickPosition CStickPosition::FromHeld(unsigned bits) {
    CStickPosition s;
    // An axis with no direction held keeps kCentre from its initializer, as do the four axes after
    // X and Y.
    if (bits & CHeldControls::kStickLeft) s.axes[0] = kLow;
    if (bits & CHeldControls::kStickRight) s.axes[0] = kHigh;
    if (bits & CHeldControls::kStickUp) s.axes[1] = kLow;
    if (bits & CHeldControls::kStickDown) s.axes[1] = kHigh;
    s.buttons = (bits / CHeldControls::kFirstButton) & 0xFFu;  // buttons 1..8 as bits 0..7
    return s;
}

void CStickPosition::To(platform::JoystickPosition& position) const {
    position.x = axes[0];
    position.y = axes[1];
    position.z = axes[2];
    position.r = axes[3];
    position.u = axes[4];
    position.v = axes[5];
    position.buttons = buttons;
}
