#include "world/body_view.h"

#include <cmath>

#include "world/profile.h"

CBodyView* currentView = nullptr;
bool dragActive = false;
bool useGravity = true;
std::uint32_t lastUpdateTick = 0;

const CObstacleSpec kObstacles[kObstacleCount] = {
    {{-15, -15, 14}, {12, 12, 2}},  // z 12..16
    {{-15, 15, 12}, {10, 2, 4}},    // z 8..16
    {{25, -25, 15}, {7, 7, 1}},     // z 14..16, middle step
    {{15, 35, 10}, {20, 10, 6}},    // z 4..16
    {{25, -25, 16}, {15, 10, 1}},   // z 15..17, lowest step, one unit below the floor
    {{27, -27, 14}, {5, 5, 1}},     // z 13..15, top step
};

const CBox* CurrentObstacles() { return currentView ? currentView->obstacles : nullptr; }

// Every field starts at its declared value; the body does the part of
// construction whose order matters.
CBodyView::CBodyView(platform::ISystem& system, const IProfile& profile)
    : fastForward(profile.GetInt("Option", "RenderFast", 1) != 0),
      controllers{CController(system), CController(system)},
      system_(&system) {
    bodies[0].Reset();
    bodies[1].Reset();
    dragActive = false;

    const CVector light{-200, -300, -1000};
    lightDirection = light / std::sqrt(1130000.0f);
    useGravity = profile.GetInt("Option", "UseGravity", 1) != 0;

    // Face to face, 25 apart; figure 1 starts 10 up and drops in.
    bodies[0].TurnAround();
    bodies[0].Translate(0, 0, 0);
    bodies[1].Translate(0, 25, -10);
    bodies[0].StopMotion();
    bodies[1].StopMotion();

    CAxes identity;
    for (int k = 0; k < kObstacleCount; ++k) obstacles[k].SetFrame(identity, kObstacles[k].centre);
    for (int k = 0; k < kObstacleCount; ++k) {
        const CVector& h = kObstacles[k].halfExtents;
        obstacles[k].SetSize(h.x, h.y, h.z, kObstacleMargin);
    }

    currentView = this;

    controllers[0].Open(1);
    controllers[1].Open(2);
}

CBodyView::~CBodyView() {
    if (currentView == this) currentView = nullptr;
}

void CBodyView::RenderFrame() {
    if (renderer_) renderer_->RenderFrame();
}
