#include "bench/bench_scenes.h"

using platform::Key;

namespace {

/// Settling time from the start position: both figures stand after this.
constexpr int kSettleUpdates = 500;
/// Stick values of the fake joystick: 0 .. 65534, centre 32767. Left and
/// down together walk figure 1 toward figure 0 under the start camera.
constexpr std::uint32_t kStickCentre = 32767;
constexpr std::uint32_t kStickLeft = 0;
constexpr std::uint32_t kStickDown = 65534;

}  // namespace

CBenchWorld::CBenchWorld(CBenchScene scene) {
    system_.PlugJoystick();
    system_.position.x = kStickCentre;
    system_.position.y = kStickCentre;
    RunTicks(kSettleUpdates);
    switch (scene) {
        case CBenchScene::kStandingApart:
            break;
        case CBenchScene::kWalking:
            system_.Press(Key::Up);
            RunTicks(100);
            break;
        case CBenchScene::kCloseContact:
            // Figure 1 is put into figure 0's front, at rest, and keeps pushing toward it.
            world_.bodies[1].Translate(-6.0f, -17.5f, 0);
            world_.bodies[1].StopMotion();
            system_.position.x = kStickLeft;
            system_.position.y = kStickDown;
            RunTicks(1);
            break;
        case CBenchScene::kGrabHeld:
            // Figure 1 walks up to figure 0, which grabs it with the left fore limb and holds on.
            system_.position.x = kStickLeft;
            system_.position.y = kStickDown;
            RunTicks(90);
            system_.Press(Key::A);
            RunTicks(120);
            break;
    }
    world_.PollControllers();
    Save();
}

void CBenchWorld::RunTicks(int ticks) {
    for (int t = 0; t < ticks; ++t) world_.RunUpdatingTick([] { return true; });
}

void CBenchWorld::Update(CStepPath path) { world_.Update(path); }

void CBenchWorld::Save() {
    saved_[0] = world_.bodies[0];
    saved_[1] = world_.bodies[1];
    savedStepTimer_ = world_.room.stepTimer;
    savedBackOff_ = world_.figurePair.BackOff();
}

void CBenchWorld::Restore() {
    world_.bodies[0] = saved_[0];
    world_.bodies[1] = saved_[1];
    world_.room.stepTimer = savedStepTimer_;
    world_.figurePair.SetBackOff(savedBackOff_);
}

int CBenchWorld::FigureContacts() const {
    int count = 0;
    for (int f = 0; f < 2; ++f) {
        const CBody& body = world_.bodies[f];
        const CBody& other = world_.bodies[1 - f];
        for (const CBodyPoint& p : body.points) {
            if (!p.used) continue;
            for (const CBox& box : other.boxes) {
                CVector r;
                std::uint8_t flag = 0;
                if (box.PushOut(p.position, r, false, flag)) {
                    ++count;
                    break;
                }
            }
        }
    }
    return count;
}
