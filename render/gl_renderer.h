#pragma once
// Draws the view's frames with OpenGL 1.1: camera, lights, shadow pass,
// floor, walls, obstacles and figures, then the overlay and the UI on top of
// the finished scene, then the swap. Reads the world; never changes a figure.

#include <functional>
#include <vector>

#include "render/frame_capture.h"
#include "render/shadow_extent.h"
#include "world/body_view.h"

namespace platform {
class IWindow;
}

class CGlRenderer : public IFrameRenderer {
public:
    /// Draws view into window and stores the view in *activeView at every frame.
    CGlRenderer(CBodyView& view, platform::IWindow& window, CBodyView** activeView);
    ~CGlRenderer() override;

    /// Called before ImGui::NewFrame (the platform's input update); none = no UI at all.
    void SetUiBegin(std::function<void()> begin) { uiBegin_ = std::move(begin); }
    /// Draws the shell UI between the overlay and ImGui::Render.
    void SetUiDraw(std::function<void(CBodyView&)> draw) { uiDraw_ = std::move(draw); }
    /// Window y of the view's top edge (the menu bar sits above it).
    void SetViewTop(int top) { viewTop_ = top; }
    /// The next frame drawn is read back into capture before the swap.
    void CaptureNextFrame(CFrameCapture* capture) { capture_ = capture; }
    /// Draws with the floor first and the dim floor over the whole view, as a frame once was:
    /// the same pixels, more work; kept to check the faster order against.
    void UsePlainOrder(bool plain) { plainOrder_ = plain; }
    /// Frames drawn by this renderer.
    long FramesDrawn() const { return framesDrawn_; }

    /// Draws one frame of the view into the window, then swaps.
    void RenderFrame() override;

private:
    void SetUpProjection() const;
    void SetUpCamera();
    void StoreMatrices();
    void SetUpLighting() const;
    /// Shadows, floor, walls, obstacles and figures.
    void DrawScene() const;
    /// Depth of every shadow on the shadow plane, colour writes masked; returns the window
    /// rectangles the shadows lie in.
    std::vector<CPixelRect> DrawShadows() const;
    /// The half-bright floor where a shadow lies in front of it, within the given rectangles.
    void DrawDimFloor(const std::vector<CPixelRect>& shadowed) const;
    /// The whole viewport as a rectangle.
    CPixelRect ViewRect() const;
    /// No floor pixel can reach the far plane with this frame's camera.
    bool FloorNearerThanFarPlane() const;
    /// Obstacles and figures, from the fourth frame on.
    void DrawSolids() const;
    void DrawOverlayAndUi();

    CBodyView& view_;
    platform::IWindow& window_;
    CBodyView** activeView_;
    std::function<void()> uiBegin_;
    std::function<void(CBodyView&)> uiDraw_;
    int viewTop_ = 0;
    CFrameCapture* capture_ = nullptr;
    long framesDrawn_ = 0;
    bool plainOrder_ = false;
};

/// Releases the UI's GL objects before a context goes away; they are rebuilt on the next UI frame.
void ReleaseUiDeviceObjects();
/// Starts the UI's OpenGL 2 backend on the current ImGui context (no GL context needed yet).
void InitUiRenderer();
/// Stops it; the GL context that drew the UI must still be current.
void ShutdownUiRenderer();
