#include "world/body_view.h"

#include <cmath>

#include "world/profile.h"

CBodyView* currentView = nullptr;
bool dragActive = false;
bool useGravity = true;
float stepTimer = 0;
std::uint32_t lastUpdateTick = 0;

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

    room.Furnish();

    // The living views form a chain, newest last; currentView is the newest.
    previousView_ = currentView;
    if (previousView_) previousView_->nextView_ = this;
    currentView = this;

    controllers[0].Open(1);
    controllers[1].Open(2);
}

CBodyView::~CBodyView() {
    // Leaves the chain in any order; the newest view still living stays current.
    if (previousView_) previousView_->nextView_ = nextView_;
    if (nextView_) nextView_->previousView_ = previousView_;
    if (currentView == this) currentView = previousView_;
}

void CBodyView::RenderFrame() {
    if (renderer_) renderer_->RenderFrame();
}
