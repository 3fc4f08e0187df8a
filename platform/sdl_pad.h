#pragma once
// A game pad in SDL's standard layout, read into the joystick record player 2
// has always read: the tick, recordings and replays see the same raw numbers
// whichever layout the pad has.
//
//   RB 1 (grab right)   LT past half 2 (kick left)   LB 3 (grab left)   RT past half 4 (kick right)
//   A 5 (jump)          Y 6 (relax)                  X 7 (kick left)    B 8 (kick right)
//   left stick: X, Y (the D-pad overrides it to full)   right stick: Z, R

struct _SDL_GameController;

namespace platform {

struct JoystickCaps;
struct JoystickPosition;

/// What a pad offers: X and Y, Z and R, each on 0..65535.
void PadCaps(JoystickCaps& caps);
/// Reads the pad's sticks, D-pad, face buttons, shoulders and triggers into position.
void ReadPad(_SDL_GameController* pad, JoystickPosition& position);

}  // namespace platform
