#include "world/body_view.h"

#include <cmath>

#include "world/profile.h"

// Every field starts at its declared value; the body does the part of
// construction whose order matters.
CBodyView::CBodyView(platform::ISystem& system, const IProfile& profile)
    : fastForward(profile.GetInt("Option", "RenderFast", 1) != 0),
      controllers{CController(system), CController(system)},
      system_(&system) {
    const CVector light{-200, -300, -1000};
    lightDirection = light / std::sqrt(1130000.0f);
    room.useGravity = profile.GetInt("Option", "UseGravity", 1) != 0;
    BuildScene();

    controllers[0].Open(1);
    controllers[1].Open(2);
}

void CBodyView::BuildScene() {
    // The options stay; everything else starts over as a new world would.
    const bool gravity = room.useGravity;
    room = CRoom{};
    room.useGravity = gravity;
    bodies[0] = CBody{};
    bodies[1] = CBody{};
    bodies[0].Reset();
    bodies[1].Reset();

    // Face to face, 25 apart; figure 1 starts 10 up and drops in.
    bodies[0].TurnAround();
    bodies[0].Translate(0, 0, 0);
    bodies[1].Translate(0, 25, -10);
    bodies[0].StopMotion();
    bodies[1].StopMotion();

    room.Furnish();
    figurePair = CFigurePair{};

    selectedFigure = 0;
    pickHit = false;
    cameraPitch = kStartPitch;
    cameraYaw = kStartYaw;
    cameraPitchRate = cameraYawRate = 0;
    cameraTarget = CVector{};
    cameraDistance = kStartDistance;
    viewZoom = 1;
}

CBodyView::~CBodyView() = default;

void CBodyView::RenderFrame() {
    if (renderer_) renderer_->RenderFrame();
}
