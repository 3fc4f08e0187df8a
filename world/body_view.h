#pragma once
// The world and the view in one object: two figures, six obstacles, two
// controllers, the camera and the options, plus what drawing and mouse
// editing keep between frames. Free of SDL and GL types, so the world builds
// into the simulation library; its drawing and mouse methods live in render/
// and input/.

#include <cstdint>

#include "figure/body.h"
#include "figure/room.h"
#include "machine/controller.h"
#include "machine/system.h"
#include "physics/figure_pair.h"

#include "world/world_edit.h"

class IProfile;
namespace platform {
class IWindow;
}

/// A window pixel position.
struct CPoint {
    int x = 0;
    int y = 0;
};

/// Draws a frame of the view it is attached to, for the tick and for paint
/// messages; the window side implements it.
class IFrameRenderer {
public:
    virtual ~IFrameRenderer() = default;
    virtual void RenderFrame() = 0;
};

class CBodyView {
public:
    CVector lightDirection;     ///< direction light travels (unit); shadows use it
    bool pickHit = false;       ///< the last left press landed on a point
    std::uint32_t frameTimes[20] = {};  ///< ms counter of each rendered frame, a ring
    std::int64_t frameCount = 0;        ///< frames rendered so far; 64 bits never wrap
    float cameraPitch = kStartPitch;  ///< eye elevation (negative is above)
    float cameraYaw = kStartYaw;      ///< eye azimuth around the target
    float cameraPitchRate = 0;
    float cameraYawRate = 0;
    /// Figure 1's player's own camera angles, used only in a network session (the same start).
    float peerCameraPitch = -0.3f;
    float peerCameraYaw = 10.0f;
    float peerCameraPitchRate = 0;
    float peerCameraYawRate = 0;
    /// A network session: figure 1's player turns its own camera with controller 1's Z and R
    /// axes and walks by that camera's yaw. Off, the tick is the one-machine tick exactly.
    bool networkSession = false;
    /// Which player's camera the window draws: 0, or 1 on a joining machine.
    int viewer = 0;
    CVector cameraEye;          ///< eye of the last rendered frame
    CVector cameraTarget;       ///< point looked at
    float cameraDistance = kStartDistance;  ///< eye distance from the target
    /// The mouse wheel's zoom: a factor on cameraDistance for drawing and picking only.
    /// The simulation never reads it.
    float viewZoom = 1;
    bool glNeedsInit = true;    ///< the GL context must be (re)created before the next frame
    platform::IWindow* clientDC = nullptr;  ///< the window drawn into; opaque here
    CPoint lastMouse;           ///< last pointer position seen while the left button is down
    CPoint pressPoint;          ///< where the left button went down
    int selectedFigure = 0;     ///< the figure mouse editing acts on
    CBody bodies[2];            ///< figure 0 is player 1's, figure 1 player 2's
    int viewWidth = 0;          ///< client size in pixels
    int viewHeight = 0;
    void* glContext = nullptr;  ///< GL context handle, opaque here
    bool fastForward;           ///< two updates per tick; from the settings
    CRoom room;                 ///< the obstacles both figures meet, gravity and the gait's shared timer
    CFigurePair figurePair;     ///< steps both figures; how, changes no result
    std::uint32_t lastUpdateTick = 0;  ///< millisecond time of the last simulation update
    CController controllers[2];

    // Matrices of the last rendered frame, for picking (column-major, GL order).
    double modelViewMatrix[16] = {};
    double projectionMatrix[16] = {};
    int viewport[4] = {};

    // The camera as a new world has it.
    static constexpr float kStartPitch = -0.3f;
    static constexpr float kStartYaw = 10.0f;
    static constexpr float kStartDistance = 50;

    /// Builds the whole world; reads RenderFast and UseGravity from profile.
    CBodyView(platform::ISystem& system, const IProfile& profile);
    ~CBodyView();
    CBodyView(const CBodyView&) = delete;
    CBodyView& operator=(const CBodyView&) = delete;

    // --- The tick, as named steps ---
    // The window's Tick, --simulate and the tests run the same steps; they
    // differ only in where the platform's input comes from and in the hook
    // called after each update (trace writing, recording). A hook is any
    // callable returning bool: false stops the run after that update.

    /// One idle-time pass: focus test, poll, gated updating, frame, sleep.
    void Tick();
    /// The same pass with hooks: beforeUpdating() once a tick is due, before its camera
    /// step and updates (a replay applies its edits there); afterUpdate() after each update.
    template <class Before, class Hook>
    void Tick(Before&& beforeUpdating, Hook&& afterUpdate);
    /// The same, and a due tick runs only when ready() says so (a session waiting for input says no).
    template <class Ready, class Before, class Hook>
    void Tick(Ready&& ready, Before&& beforeUpdating, Hook&& afterUpdate);
    /// Refreshes both controllers from the platform, player 1's first.
    void PollControllers();
    /// Whether more than 20 ms have passed since the last update; if so, the interval restarts now.
    bool UpdateDue();
    /// Camera turning from player 1's Shift axes (and, in a network session, player 2's own
    /// camera from its Z and R axes) and following the two pelvises.
    void TurnAndFollowCamera();
    /// The drawn camera's pitch and yaw: the viewer's.
    float ViewPitch() const { return viewer == 1 ? peerCameraPitch : cameraPitch; }
    float ViewYaw() const { return viewer == 1 ? peerCameraYaw : cameraYaw; }
    /// Updates run by one updating tick: two with fast-forward, else one.
    int UpdatesPerTick() const;
    /// The updates of one tick, the hook after each; false when the hook stopped them.
    template <class Hook>
    bool RunUpdates(Hook&& afterUpdate);
    /// The updating part of a tick: the camera once, then the updates with their hook.
    template <class Hook>
    bool AdvanceTick(Hook&& afterUpdate);
    /// A whole updating tick without the clock: poll, then advance. What --simulate runs.
    template <class Hook>
    bool RunUpdatingTick(Hook&& afterUpdate);
    /// One simulation update: both players' actions, then both steps (on the given path; the
    /// unculled one is the reference for tests and benchmarks).
    void Update(CStepPath path = CStepPath::kCulled);
    /// Player i's actions on figure i, in the tick's order.
    void ApplyActions(int i);
    /// Draws a frame through the attached renderer (nothing without one).
    void RenderFrame();

    // --- Edits between updates (world/world_edit.cpp) ---
    /// Applies one edit; one that changes the world is then told to the observer.
    void ApplyEdit(const CWorldEdit& edit);
    /// Who hears of every edit (a recorder); null for none.
    void SetEditObserver(IWorldEditObserver* observer) { editObserver_ = observer; }

    /// The left button is held in the view: the selected points of both figures are pinned.
    bool DragActive() const { return bodies[0].selectionHeld != 0; }

    void SetRenderer(IFrameRenderer* renderer) { renderer_ = renderer; }
    /// The figures, the room, the camera, the selection and the zoom as at start; the two
    /// options stay as they are. What a restart does.
    void BuildScene();
    platform::ISystem& System() { return *system_; }

    // --- Window side (input/projection.cpp); not part of the simulation library ---
    // The camera of the last rendered frame, as mouse editing and the state dump use it.
    /// (x, y, depth) of world point p, y growing downward.
    CVector ProjectToWindow(const CVector& p) const;
    CVector UnprojectFromWindow(float x, float y, float depth) const;

    static constexpr std::uint32_t kSleepAfterFrameMs = 10;

private:
    platform::ISystem* system_;
    IFrameRenderer* renderer_ = nullptr;
    IWorldEditObserver* editObserver_ = nullptr;
};

template <class Before, class Hook>
void CBodyView::Tick(Before&& beforeUpdating, Hook&& afterUpdate) {
    Tick([] { return true; }, beforeUpdating, afterUpdate);
}

template <class Ready, class Before, class Hook>
void CBodyView::Tick(Ready&& ready, Before&& beforeUpdating, Hook&& afterUpdate) {
    if (!system_->ViewHasFocus()) return;
    PollControllers();
    if (ready() && UpdateDue()) {
        beforeUpdating();
        AdvanceTick(afterUpdate);
    }
    RenderFrame();
    system_->Sleep(kSleepAfterFrameMs);
}

template <class Hook>
bool CBodyView::RunUpdates(Hook&& afterUpdate) {
    for (int u = 0; u < UpdatesPerTick(); ++u) {
        Update();
        if (!afterUpdate()) return false;
    }
    return true;
}

template <class Hook>
bool CBodyView::AdvanceTick(Hook&& afterUpdate) {
    TurnAndFollowCamera();
    return RunUpdates(afterUpdate);
}

template <class Hook>
bool CBodyView::RunUpdatingTick(Hook&& afterUpdate) {
    PollControllers();
    return AdvanceTick(afterUpdate);
}
