#include <cmath>

#include "world/body_view.h"

using platform::Key;

void CBodyView::Tick() {
    if (!system_->ViewHasFocus()) return;

    controllers[0].Poll();
    controllers[1].Poll();

    const std::uint32_t now = system_->Milliseconds();
    // Unsigned difference, so the gate survives the counter wrapping.
    if (static_cast<std::uint32_t>(now - lastUpdateTick) > 20u) {
        lastUpdateTick = now;
        TurnAndFollowCamera();
        const int n = fastForward ? 2 : 1;
        for (int u = 0; u < n; ++u) Update();
    }

    RenderFrame();
    system_->Sleep(10);
}

void CBodyView::TurnAndFollowCamera() {
    const CController& c = controllers[0];
    if (std::fabs(c.axisZ) > 0.2f) cameraPitchRate += 0.2f * c.axisZ;
    if (std::fabs(c.axisR) > 0.2f) cameraYawRate += 0.2f * c.axisR;
    cameraPitch += 0.2f * cameraPitchRate;
    cameraYaw += 0.2f * cameraYawRate;
    cameraPitchRate -= 0.2f * cameraPitchRate;
    cameraYawRate -= 0.2f * cameraYawRate;

    const CVector p0 = bodies[0].points[0].position;
    const CVector p1 = bodies[1].points[0].position;
    cameraTarget = cameraTarget * 0.95f + (p0 + p1) * 0.025f;
    cameraDistance = 2.0f * (p0 - p1).Length();
    if (cameraDistance < 50.0f) cameraDistance = 50.0f;
}

void CBodyView::Update() {
    ApplyActions(0);
    ApplyActions(1);

    CBody& held = bodies[selectedFigure];
    if (system_->IsKeyDown(Key::Shift)) {
        held.Translate(0, 0, 0);  // zeroes the velocities; the world stands still
        return;
    }
    if (dragActive) {
        // A point held by the mouse carries no velocity into the step.
        for (int k = 0; k < kPointCount; ++k) {
            if (held.IsSelected(k)) held.SetPointPosition(k, held.GetPointPosition(k));
        }
    }
    bodies[0].Step(bodies[1], room);
    bodies[1].Step(bodies[0], room);
}

void CBodyView::ApplyActions(int i) {
    const CController& c = controllers[i];
    CBody& body = bodies[i];
    CBody& other = bodies[1 - i];

    if (c.buttons[4]) body.Jump();
    if (c.buttons[5]) {
        body.Relax();
    } else {
        body.EndRelax();
    }
    body.ClearMove();
    if (system_->IsKeyDown(Key::Shift)) return;

    // Screen left on the floor plane, and the horizontal direction toward the camera.
    const CVector left{-std::sin(cameraYaw), std::cos(cameraYaw), 0};
    const CVector toward{std::cos(cameraYaw), std::sin(cameraYaw), 0};
    if (c.axisX < 0) body.Move(left);
    if (c.axisX > 0) body.Move(-left);
    if (c.axisY > 0) body.Move(toward);
    if (c.axisY < 0) body.Move(-toward);

    if (c.buttons[1] || c.buttons[6]) {
        body.Kick(true);
    } else {
        body.EndKick(true);
    }
    if (c.buttons[3] || c.buttons[7]) {
        body.Kick(false);
    } else {
        body.EndKick(false);
    }
    if (c.buttons[2]) {
        body.Grab(other, true);
    } else {
        body.EndGrab(true);
    }
    if (c.buttons[0]) {
        body.Grab(other, false);
    } else {
        body.EndGrab(false);
    }
}
