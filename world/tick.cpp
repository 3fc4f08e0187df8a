#include <cmath>

#include "world/body_view.h"

using platform::Key;

namespace {

// The tick's timing.
constexpr std::uint32_t kUpdateIntervalMs = 20;  ///< an update runs only when more than this has passed
constexpr int kFastForwardUpdates = 2;           ///< updates per updating tick with fast-forward

// Camera turning: an axis beyond the threshold adds to the rate; the rate moves
// the angle and decays by the same gain, so a released key glides to a stop.
constexpr float kCameraAxisThreshold = 0.2f;
constexpr float kCameraGain = 0.2f;
// Camera following: the target glides toward the pelvises' midpoint
// (0.025 x their sum is 0.05 x the midpoint, so keep + pull weigh 1).
constexpr float kTargetKeep = 0.95f;
constexpr float kTargetPull = 0.025f;
constexpr float kCameraDistancePerSeparation = 2.0f;  ///< eye distance per unit between the pelvises
constexpr float kMinCameraDistance = 50.0f;

// What each controller button does: keyboard letter / joystick button number.
constexpr int kGrabRightButton = 0;       ///< Z / 1
constexpr int kKickLeftButton = 1;        ///< X / 2
constexpr int kGrabLeftButton = 2;        ///< A / 3
constexpr int kKickRightButton = 3;       ///< C / 4
constexpr int kJumpButton = 4;            ///< S / 5
constexpr int kRelaxButton = 5;           ///< D / 6
constexpr int kOtherKickLeftButton = 6;   ///< joystick 7 only
constexpr int kOtherKickRightButton = 7;  ///< joystick 8 only

constexpr bool kLeft = true;  ///< the side argument of the kick and grab actions

}  // namespace

void CBodyView::Tick() {
    Tick([] {}, [] { return true; });
}

int CBodyView::UpdatesPerTick() const { return fastForward ? kFastForwardUpdates : 1; }

void CBodyView::PollControllers() {
    controllers[0].Poll();
    controllers[1].Poll();
}

bool CBodyView::UpdateDue() {
    const std::uint32_t now = system_->Milliseconds();
    // Unsigned difference, so the gate survives the counter wrapping.
    if (static_cast<std::uint32_t>(now - lastUpdateTick) <= kUpdateIntervalMs) return false;
    lastUpdateTick = now;
    return true;
}

namespace {

/// A turn from a controller's Shift axes (Z: pitch, R: yaw), gliding to a stop.
void TurnCamera(const CController& c, float& pitch, float& yaw, float& pitchRate, float& yawRate) {
    if (std::fabs(c.axisZ) > kCameraAxisThreshold) pitchRate += kCameraGain * c.axisZ;
    if (std::fabs(c.axisR) > kCameraAxisThreshold) yawRate += kCameraGain * c.axisR;
    pitch += kCameraGain * pitchRate;
    yaw += kCameraGain * yawRate;
    pitchRate -= kCameraGain * pitchRate;
    yawRate -= kCameraGain * yawRate;
}

}  // namespace

void CBodyView::TurnAndFollowCamera() {
    TurnCamera(controllers[0], cameraPitch, cameraYaw, cameraPitchRate, cameraYawRate);
    if (networkSession) {
        TurnCamera(controllers[1], peerCameraPitch, peerCameraYaw, peerCameraPitchRate, peerCameraYawRate);
    }

    const CVector p0 = bodies[0].points[kPelvis].position;
    const CVector p1 = bodies[1].points[kPelvis].position;
    cameraTarget = cameraTarget * kTargetKeep + (p0 + p1) * kTargetPull;
    cameraDistance = kCameraDistancePerSeparation * (p0 - p1).Length();
    if (cameraDistance < kMinCameraDistance) cameraDistance = kMinCameraDistance;
}

void CBodyView::Update(CStepPath path) {
    ApplyActions(0);
    ApplyActions(1);

    CBody& held = bodies[selectedFigure];
    if (system_->IsKeyDown(Key::Shift)) {
        held.Translate(0, 0, 0);  // zeroes the velocities; the world stands still
        return;
    }
    if (DragActive()) {
        // A point held by the mouse carries no velocity into the step.
        for (int k = 0; k < kPointCount; ++k) {
            if (held.IsSelected(k)) held.SetPointPosition(k, held.GetPointPosition(k));
        }
    }
    figurePair.Step(bodies, room, path);
}

void CBodyView::ApplyActions(int i) {
    const CController& c = controllers[i];
    CBody& body = bodies[i];
    CBody& other = bodies[1 - i];

    if (c.buttons[kJumpButton]) body.Jump();
    if (c.buttons[kRelaxButton]) {
        body.Relax();
    } else {
        body.EndRelax();
    }
    body.ClearMove();
    if (system_->IsKeyDown(Key::Shift)) return;

    // Screen left on the floor plane, and the horizontal direction toward the player's camera.
    const float yaw = networkSession && i == 1 ? peerCameraYaw : cameraYaw;
    const CVector left{-std::sin(yaw), std::cos(yaw), 0};
    const CVector toward{std::cos(yaw), std::sin(yaw), 0};
    if (c.axisX < 0) body.Move(left);
    if (c.axisX > 0) body.Move(-left);
    if (c.axisY > 0) body.Move(toward);
    if (c.axisY < 0) body.Move(-toward);

    if (c.buttons[kKickLeftButton] || c.buttons[kOtherKickLeftButton]) {
        body.Kick(kLeft);
    } else {
        body.EndKick(kLeft);
    }
    if (c.buttons[kKickRightButton] || c.buttons[kOtherKickRightButton]) {
        body.Kick(!kLeft);
    } else {
        body.EndKick(!kLeft);
    }
    if (c.buttons[kGrabLeftButton]) {
        body.Grab(other, kLeft);
    } else {
        body.EndGrab(kLeft);
    }
    if (c.buttons[kGrabRightButton]) {
        body.Grab(other, !kLeft);
    } else {
        body.EndGrab(!kLeft);
    }
}
