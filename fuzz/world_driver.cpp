#include "fuzz/world_driver.h"

#include <algorithm>
#include <cmath>
#include <cstdio>

#include "figure/room.h"
#include "fuzz/fuzz_target.h"
#include "input/mouse_editing.h"

using platform::Key;

namespace {

constexpr int kViewWidth = 800;
constexpr int kViewHeight = 600;
/// Drag targets lie within this distance of the origin on each axis: twice the room.
constexpr float kDragReach = 200.0f;

/// Lowest place the solver leaves a free point: the underside of obstacle 4 (z 17) and its margin.
constexpr float kLowestSurfaceZ = 17.8f;

struct CDouble3 {
    double x, y, z;
};
CDouble3 Sub(CDouble3 a, CDouble3 b) { return {a.x - b.x, a.y - b.y, a.z - b.z}; }
CDouble3 Cross(CDouble3 a, CDouble3 b) {
    return {a.y * b.z - a.z * b.y, a.z * b.x - a.x * b.z, a.x * b.y - a.y * b.x};
}
double Dot(CDouble3 a, CDouble3 b) { return a.x * b.x + a.y * b.y + a.z * b.z; }
CDouble3 Unit(CDouble3 a) {
    const double l = std::sqrt(Dot(a, a));
    return l > 0 ? CDouble3{a.x / l, a.y / l, a.z / l} : CDouble3{0, 0, 0};
}

/// A signed byte scaled to ±reach.
float Signed(std::uint8_t b, float reach) { return (static_cast<float>(b) - 128.0f) / 128.0f * reach; }

}  // namespace

CWorldDriver::CWorldDriver(std::uint8_t options)
    : profile_(options & 1, (options >> 1) & 1) {
    world_ = std::make_unique<CBodyView>(system_, profile_);
    world_->viewWidth = kViewWidth;
    world_->viewHeight = kViewHeight;
    PlaceCamera();
}

void CWorldDriver::RunCommand(CByteStream& in) {
    switch (in.Next() % 12) {
        case 0: SetKeys(in); break;
        case 1: SetJoystick(in); break;
        case 2:
        case 3: {
            const int ticks = 1 + in.Next() % 16;
            for (int t = 0; t < ticks; ++t) RunTick();
            break;
        }
        case 4: PressOnPoint(in, false); break;
        case 5: PressOnPoint(in, true); break;
        case 6: MoveBy(in); break;
        case 7: DragToWorldPoint(in); break;
        case 8: OnLButtonUp(*world_, system_.keys[static_cast<int>(Key::Control)], world_->lastMouse); break;
        case 9: Rectangle(in); break;
        case 10: world_->fastForward = !world_->fastForward; break;
        case 11: world_->room.useGravity = !world_->room.useGravity; break;
    }
}

void CWorldDriver::RunTick() {
    // Keys change only between ticks, so Shift holds for every update of this one.
    paused_ = system_.keys[static_cast<int>(Key::Shift)];
    world_->RunUpdatingTick([this] {
        ++updates_;
        CheckWorld();
        return true;
    });
    PlaceCamera();
}

// The bound. A step ends with the room clamp: x, y within ±49, z at least -100;
// free points start it at the floor (15.3) and obstacle 4 reaches 17.8 below
// it with its margin; held points stay where they are held. Then, unclamped:
// - the solver's links and shaping, a stretched figure's contacts, and the
//   posture controller's shares of distances inside the figure (straighten
//   0.2, centre the chest 0.5, pair damping 0.01 per pair, the lift toward the
//   support) move a point at most by the figure's own size (its span: the
//   largest distance of two of its points);
// - the posture controller's constant moves (lift 0.9, lean 1.3, footstep 0.5
//   and a snap to ground up to 3 away, turns 0.1, each re-centred at most the
//   same again) stay within kMargin;
// - its shares of velocity (the pelvis loses half its velocity, the lift aims
//   half-way at where the pelvis is heading, re-centred) stay within 1.5 times
//   the figure's largest velocity, which is what it used.
// An update with Shift held runs the actions but no step, so nothing is
// clamped (a Shift drag may move a figure anywhere): only finiteness counts.
void CWorldDriver::CheckWorld() {
    float lowest = kLowestSurfaceZ;
    for (const CBody& body : world_->bodies) {
        for (int i = 0; i < kPointCount; ++i) {
            const CBodyPoint& p = body.points[i];
            if (p.used && body.IsPinned(i)) lowest = std::max(lowest, p.position.z);
        }
    }
    for (const CBody& body : world_->bodies) {
        float fastest = 0;
        float span = 0;
        for (const CBodyPoint& p : body.points) {
            if (!p.used) continue;
            if (!p.position.IsFinite() || !p.velocity.IsFinite() || !p.prevPosition.IsFinite()) {
                FuzzFail("a point is not finite");
            }
            fastest = std::max(fastest, p.velocity.Length());
            for (const CBodyPoint& o : body.points) {
                if (o.used) span = std::max(span, (o.position - p.position).Length());
            }
        }
        if (paused_) continue;
        const float margin = kMargin + 1.5f * fastest + span;
        for (const CBodyPoint& p : body.points) {
            if (!p.used) continue;
            const CVector& q = p.position;
            const float wall = std::max(std::fabs(q.x), std::fabs(q.y)) - kWallLimit;
            const float ceiling = kCeilingZ - q.z;
            const float floor = q.z - lowest;
            worst_.wall = std::max(worst_.wall, wall);
            worst_.ceiling = std::max(worst_.ceiling, ceiling);
            worst_.floor = std::max(worst_.floor, floor);
            worst_.share = std::max(worst_.share, std::max({wall, ceiling, floor}) / margin);
            if (wall > margin || ceiling > margin || floor > margin) {
                std::fprintf(stderr, "update %ld: point %d of figure %d at (%g, %g, %g); bound %g past the clamps\n",
                             updates_, static_cast<int>(&p - body.points), static_cast<int>(&body - world_->bodies),
                             q.x, q.y, q.z, margin);
                FuzzFail("a point is outside the room's bound");
            }
        }
    }
}

/// The matrices a frame leaves for picking: gluPerspective(40, 4/3, 1, 400) and gluLookAt, in closed form.
void CWorldDriver::PlaceCamera() {
    CBodyView& v = *world_;
    const float cp = std::cos(v.cameraPitch);
    const CVector offset{cp * std::cos(v.cameraYaw), cp * std::sin(v.cameraYaw), std::sin(v.cameraPitch)};
    v.cameraEye = v.cameraTarget + offset * v.cameraDistance;

    const double f = 1.0 / std::tan(20.0 * M_PI / 180.0);
    const double aspect = static_cast<double>(kViewWidth) / kViewHeight, n = 1, far = 400;
    double* p = v.projectionMatrix;
    std::fill(p, p + 16, 0.0);
    p[0] = f / aspect;
    p[5] = f;
    p[10] = (far + n) / (n - far);
    p[11] = -1;
    p[14] = 2 * far * n / (n - far);

    const CDouble3 eye{v.cameraEye.x, v.cameraEye.y, v.cameraEye.z};
    const CDouble3 fwd = Unit(Sub({v.cameraTarget.x, v.cameraTarget.y, v.cameraTarget.z}, eye));
    const CDouble3 side = Unit(Cross(fwd, {0, 0, -1}));
    const CDouble3 up = Cross(side, fwd);
    double* m = v.modelViewMatrix;
    std::fill(m, m + 16, 0.0);
    m[0] = side.x, m[4] = side.y, m[8] = side.z;
    m[1] = up.x, m[5] = up.y, m[9] = up.z;
    m[2] = -fwd.x, m[6] = -fwd.y, m[10] = -fwd.z;
    m[12] = -Dot(side, eye), m[13] = -Dot(up, eye), m[14] = Dot(fwd, eye);
    m[15] = 1;
    v.viewport[0] = 0, v.viewport[1] = 0, v.viewport[2] = kViewWidth, v.viewport[3] = kViewHeight;
}

/// The window pixel of a world point, kept to what a pointer can report.
CPoint CWorldDriver::PixelOf(const CVector& world) const {
    const CVector w = world_->ProjectToWindow(world);
    const auto clampToScreen = [](float c) {
        return std::isfinite(c) ? static_cast<int>(std::clamp(c, -100000.0f, 100000.0f)) : 0;
    };
    return {clampToScreen(w.x), clampToScreen(w.y)};
}

void CWorldDriver::PressOnPoint(CByteStream& in, bool ctrl) {
    const std::uint8_t b = in.Next();
    const CBody& body = world_->bodies[b & 1];
    const int k = (b >> 1) % kPointCount;
    OnLButtonDown(*world_, ctrl, PixelOf(body.points[k].position));
    if (ctrl) OnLButtonUp(*world_, ctrl, world_->lastMouse);  // Ctrl+click locks or unlocks
}

void CWorldDriver::MoveBy(CByteStream& in) {
    const std::uint8_t scale = 1 + in.Next() % 16;
    const int dx = (static_cast<int>(in.Next()) - 128) * scale;
    const int dy = (static_cast<int>(in.Next()) - 128) * scale;
    const bool shift = system_.keys[static_cast<int>(Key::Shift)];
    OnMouseMove(*world_, shift, {world_->lastMouse.x + dx, world_->lastMouse.y + dy});
}

void CWorldDriver::DragToWorldPoint(CByteStream& in) {
    const CVector target{Signed(in.Next(), kDragReach), Signed(in.Next(), kDragReach), Signed(in.Next(), kDragReach)};
    if (!world_->DragActive()) return;
    if (in.Next() & 1) {
        // Where the pointer would be over the target.
        OnMouseMove(*world_, system_.keys[static_cast<int>(Key::Shift)], PixelOf(target));
        return;
    }
    // Where a drag can take the selected points: together, the first of them onto the target.
    CBody& body = world_->bodies[world_->selectedFigure];
    bool first = true;
    CVector offset;
    for (int k = 0; k < kPointCount; ++k) {
        if (!body.points[k].used || !body.IsSelected(k)) continue;
        if (first) offset = target - body.points[k].position;
        first = false;
        body.SetPointPosition(k, body.points[k].position + offset);
    }
}

void CWorldDriver::Rectangle(CByteStream& in) {
    const CPoint from{in.Next() * kViewWidth / 256, in.Next() * kViewHeight / 256};
    const CPoint to{in.Next() * kViewWidth / 256, in.Next() * kViewHeight / 256};
    const bool ctrl = in.Next() & 1;
    OnLButtonDown(*world_, ctrl, from);
    OnMouseMove(*world_, false, to);
    OnLButtonUp(*world_, ctrl, to);
}

void CWorldDriver::SetKeys(CByteStream& in) {
    const unsigned mask = in.Next() | (in.Next() << 8);
    for (int k = 0; k < static_cast<int>(Key::Count); ++k) system_.Press(static_cast<Key>(k), (mask >> k) & 1u);
}

void CWorldDriver::SetJoystick(CByteStream& in) {
    const std::uint8_t b = in.Next();
    if (!(b & 1)) {
        system_.UnplugJoystick();
        return;
    }
    if (!system_.joystickPresent) system_.PlugJoystick(b & 2);
    system_.position.x = in.Next() * 257u;
    system_.position.y = in.Next() * 257u;
    system_.position.z = in.Next() * 257u;
    system_.position.r = in.Next() * 257u;
    system_.position.buttons = in.Next();
}
