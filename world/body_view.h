#pragma once
// The world and the view in one object: two figures, six obstacles, two
// controllers, the camera and the options, plus what drawing and mouse
// editing keep between frames. Free of SDL and GL types, so the world builds
// into the simulation library; its drawing and mouse methods live in render/
// and input/.

#include <cstdint>

#include "figure/body.h"
#include "figure/box.h"
#include "input/controller.h"
#include "platform/platform.h"

#include "world/world_globals.h"

class IProfile;

/// A window pixel position.
struct CPoint {
    int x = 0;
    int y = 0;
};

/// Draws a frame for the tick and for paint messages; the window side implements it.
class IFrameRenderer {
public:
    virtual ~IFrameRenderer() = default;
    virtual void RenderFrame(CBodyView& view) = 0;
};

/// An obstacle of the room: centre and half extents (margin 0.8 for all).
struct CObstacleSpec {
    CVector centre;
    CVector halfExtents;
};
extern const CObstacleSpec kObstacles[kObstacleCount];
constexpr float kObstacleMargin = 0.8f;

class CBodyView {
public:
    CVector lightDirection;     ///< direction light travels (unit); shadows use it
    bool pickHit = false;       ///< the last left press landed on a point
    std::uint32_t frameTimes[20] = {};  ///< ms counter of each rendered frame, a ring
    std::int64_t frameCount = 0;        ///< frames rendered so far; 64 bits never wrap
    float cameraPitch = -0.3f;  ///< eye elevation (negative is above)
    float cameraYaw = 10.0f;    ///< eye azimuth around the target
    float cameraPitchRate = 0;
    float cameraYawRate = 0;
    CVector cameraEye;          ///< eye of the last rendered frame
    CVector cameraTarget;       ///< point looked at
    float cameraDistance = 50;  ///< eye distance from the target
    bool glNeedsInit = true;    ///< the GL context must be (re)created before the next frame
    void* clientDC = nullptr;   ///< window-side drawing surface, opaque here
    CPoint lastMouse;           ///< last pointer position seen while the left button is down
    CPoint pressPoint;          ///< where the left button went down
    int selectedFigure = 0;     ///< the figure mouse editing acts on
    CBody bodies[2];            ///< figure 0 is player 1's, figure 1 player 2's
    int viewWidth = 0;          ///< client size in pixels
    int viewHeight = 0;
    void* glContext = nullptr;  ///< GL context handle, opaque here
    bool fastForward = true;    ///< two updates per tick
    CBox obstacles[kObstacleCount];
    CController controllers[2];

    // Matrices of the last rendered frame, for picking (column-major, GL order).
    double modelViewMatrix[16] = {};
    double projectionMatrix[16] = {};
    int viewport[4] = {};

    /// Builds the whole world; reads RenderFast and UseGravity from profile.
    CBodyView(platform::ISystem& system, const IProfile& profile);
    ~CBodyView();
    CBodyView(const CBodyView&) = delete;
    CBodyView& operator=(const CBodyView&) = delete;

    /// One idle-time pass: focus test, poll, gated updates, frame, sleep.
    void Tick();
    /// Camera turning from player 1's Shift axes and following the two pelvises.
    void TurnAndFollowCamera();
    /// One simulation update: both players' actions, then both steps.
    void Update();
    /// Player i's actions on figure i, in the tick's order.
    void ApplyActions(int i);
    /// Draws a frame through the attached renderer (nothing without one).
    void RenderFrame();

    void SetRenderer(IFrameRenderer* renderer) { renderer_ = renderer; }
    platform::ISystem& System() { return *system_; }

    // --- Window side (render/, input/); not part of the simulation library ---
    void InitGL();
    void DrawFloor(float brightness) const;
    void DrawWalls() const;
    void OnSize(int cx, int cy);
    /// (x, y, depth) of world point p, y growing downward.
    CVector ProjectToWindow(const CVector& p) const;
    CVector UnprojectFromWindow(float x, float y, float depth) const;
    void OnLButtonDown(bool ctrl, CPoint point);
    void OnLButtonUp(bool ctrl, CPoint point);
    void OnMouseMove(bool shift, CPoint point);

private:
    platform::ISystem* system_;
    IFrameRenderer* renderer_ = nullptr;
};
