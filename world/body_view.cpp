#include "world/body_view.h"

#include <cmath>

#include "world/profile.h"

// Every field starts at its declared value; the body does the part of
// construction whose order matters.
CBodyView::CBodyView(platform::ISystem& system, const IProfile& profile)
    : fastForward(profile.GetInt("Option", "RenderFast", 1) != 0),
      controllers{CController(system), CController(system)},
      system_(&system) {
    bodies[0].Reset();
    bodies[1].Reset();

    const CVector light{-200, -300, -1000};
    lightDirection = light / std::sqrt(1130000.0f);
    room.useGravity = profile.GetInt("Option", "UseGravity", 1) != 0;

    // Face to face, 25 apart; figure 1 starts 10 up and drops in.
    bodies[0].TurnAround();
    bodies[0].Translate(0, 0, 0);
    bodies[1].Translate(0, 25, -10);
    bodies[0].StopMotion();
    bodies[1].StopMotion();

    room.Furnish();

    controllers[0].Open(1);
    controllers[1].Open(2);
}

CBodyView::~CBodyView() = default;

void CBodyView::RenderFrame() {
    if (renderer_) renderer_->RenderFrame();
}
