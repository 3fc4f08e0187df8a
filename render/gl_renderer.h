#pragma once
// Draws the view's frames with OpenGL 1.1: camera, lights, shadow pass,
// floor, walls, obstacles and figures, then the overlay and the UI on top of
// the finished scene, then the swap. Reads the world; never changes a figure.

#include <functional>

#include "render/frame_capture.h"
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
    /// Frames drawn by this renderer.
    long FramesDrawn() const { return framesDrawn_; }

    /// Draws one frame of the view into the window, then swaps.
    void RenderFrame() override;

private:
    void SetUpProjection() const;
    void SetUpCamera();
    void StoreMatrices();
    void SetUpLighting() const;
    /// Depth of every shadow on the shadow plane, colour writes masked.
    void DrawShadows() const;
    /// The half-bright floor behind the shadows and the bright floor elsewhere.
    void DrawFloorAroundShadows() const;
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
};

/// Releases the UI's GL objects before a context goes away; they are rebuilt on the next UI frame.
void ReleaseUiDeviceObjects();
/// Starts the UI's OpenGL 2 backend on the current ImGui context (no GL context needed yet).
void InitUiRenderer();
/// Stops it; the GL context that drew the UI must still be current.
void ShutdownUiRenderer();
