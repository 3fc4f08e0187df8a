#include "render/gl_renderer.h"

#include <GL/gl.h>
#include <GL/glu.h>
#include <imgui.h>
#include <backends/imgui_impl_opengl2.h>

#include <cmath>

#include "figure/room.h"
#include "platform/window.h"
#include "render/box_draw.h"
#include "render/gl_context.h"
#include "render/frame_rate.h"
#include "render/scene_geometry.h"
#include "render/shadow_extent.h"

namespace {

const GLfloat kSpecular[] = {0.5f, 0.5f, 0.5f, 1.0f};
const GLfloat kEmission[] = {0.0f, 0.0f, 0.0f, 1.0f};
const GLfloat kLightAmbient[] = {0.2f, 0.2f, 0.2f, 1.0f};
const GLfloat kLightDiffuse[] = {0.9f, 0.9f, 0.9f, 1.0f};
const GLfloat kLightPosition[] = {-500.0f, -100.0f, -1000.0f, 1.0f};  // a point light, world coordinates
constexpr double kFarPlane = 400.0;
// Eye depth the floor must stay below for the floor-last order (the far plane less a margin).
constexpr double kFloorFarLimit = kFarPlane - 8.0;

bool UiRunning() { return ImGui::GetCurrentContext() && ImGui::GetIO().BackendRendererUserData; }

}  // namespace

void ReleaseUiDeviceObjects() {
    if (UiRunning()) ImGui_ImplOpenGL2_DestroyDeviceObjects();
}

void InitUiRenderer() { ImGui_ImplOpenGL2_Init(); }

void ShutdownUiRenderer() {
    if (UiRunning()) ImGui_ImplOpenGL2_Shutdown();
}

CGlRenderer::CGlRenderer(CBodyView& view, platform::IWindow& window, CBodyView** activeView)
    : view_(view), window_(window), activeView_(activeView) {
    // SDL draws straight into the window: the window is the view's drawing surface.
    view_.clientDC = &window_;
    view_.SetRenderer(this);
}

CGlRenderer::~CGlRenderer() {
    view_.SetRenderer(nullptr);
    if (view_.glContext) {
        ReleaseUiDeviceObjects();
        window_.MakeCurrent(nullptr);
        window_.DeleteContext(view_.glContext);
        view_.glContext = nullptr;
    }
    view_.clientDC = nullptr;
}

void CGlRenderer::RenderFrame() {
    if (activeView_) *activeView_ = &view_;
    if (view_.glNeedsInit) {
        InitGL(view_);
        view_.glNeedsInit = false;
        // No pens to renew: the overlay draws its outline with the UI's draw list.
    }
    glClear(GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT);
    SetUpProjection();
    SetUpCamera();
    StoreMatrices();
    SetUpLighting();

    DrawScene();

    // The overlay goes over the scene in the back buffer, so it is swapped with it.
    DrawOverlayAndUi();
    if (capture_) {
        int width = 0, height = 0;
        window_.ClientSize(width, height);
        ReadBackBuffer(*capture_, width, height);
        capture_ = nullptr;
    }
    window_.SwapBuffers();
    ++framesDrawn_;
}

void CGlRenderer::SetUpProjection() const {
    glMatrixMode(GL_PROJECTION);
    glLoadIdentity();
    // Until the view has had a size with both sides non-zero, draw square rather than divide by zero.
    const bool sized = view_.viewWidth > 0 && view_.viewHeight > 0;
    const float aspect = sized ? static_cast<float>(view_.viewWidth) / static_cast<float>(view_.viewHeight) : 1.0f;
    gluPerspective(40.0, aspect, 1.0, kFarPlane);
}

void CGlRenderer::SetUpCamera() {
    glMatrixMode(GL_MODELVIEW);
    glLoadIdentity();
    // The drawing machine's player's camera: a joining machine sees figure 1's player's view.
    const float pitch = view_.ViewPitch();
    const float yaw = view_.ViewYaw();
    const float cp = std::cos(pitch);
    const CVector offset{cp * std::cos(yaw), cp * std::sin(yaw), std::sin(pitch)};
    view_.cameraEye = view_.cameraTarget + offset * (view_.cameraDistance * view_.viewZoom);
    const CVector& e = view_.cameraEye;
    const CVector& t = view_.cameraTarget;
    gluLookAt(e.x, e.y, e.z, t.x, t.y, t.z, 0.0, 0.0, -1.0);  // up is -z
}

void CGlRenderer::StoreMatrices() {
    // Picking between frames projects with exactly this frame's camera.
    glGetDoublev(GL_MODELVIEW_MATRIX, view_.modelViewMatrix);
    glGetDoublev(GL_PROJECTION_MATRIX, view_.projectionMatrix);
    glGetIntegerv(GL_VIEWPORT, view_.viewport);
}

void CGlRenderer::SetUpLighting() const {
    glMaterialfv(GL_FRONT, GL_SPECULAR, kSpecular);
    glMaterialf(GL_FRONT, GL_SHININESS, 100.0f);
    glMaterialfv(GL_FRONT, GL_EMISSION, kEmission);
    glLightfv(GL_LIGHT0, GL_AMBIENT, kLightAmbient);
    glLightfv(GL_LIGHT0, GL_DIFFUSE, kLightDiffuse);
    // Given after the camera, so the light stands still in the world.
    glLightfv(GL_LIGHT0, GL_POSITION, kLightPosition);
    glLightModelf(GL_LIGHT_MODEL_LOCAL_VIEWER, 0.9f);  // any non-zero value: true
    glEnable(GL_LIGHT0);
    glEnable(GL_LIGHTING);
    glColorMaterial(GL_FRONT, GL_AMBIENT_AND_DIFFUSE);
    glEnable(GL_COLOR_MATERIAL);
    // Everything the scene draws is opaque (alpha 1): no blending, so no pixel is read back.
    glDisable(GL_BLEND);
}

void CGlRenderer::DrawScene() const {
    const bool eyeAboveFloor = view_.cameraEye.z < kFloorPlaneZ;  // z grows downward
    if (!eyeAboveFloor) {
        DrawWalls();
        DrawSolids();
        return;
    }
    const std::vector<CPixelRect> shadowed = DrawShadows();
    if (plainOrder_ || !FloorNearerThanFarPlane()) {
        DrawDimFloor({ViewRect()});
        DrawFloor(1.0f);
        DrawWalls();
        DrawSolids();
        return;
    }
    DrawDimFloor(shadowed);
    DrawWalls();
    DrawSolids();
    // Last, so its pixels behind walls and boxes fail early; winning ties, as it did when drawn first.
    glDepthFunc(GL_LEQUAL);
    DrawFloor(1.0f);
    glDepthFunc(GL_LESS);
}

std::vector<CPixelRect> CGlRenderer::DrawShadows() const {
    // Depth only: a shadow is the shadow plane's depth, just above the floor.
    glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    glEnable(GL_LIGHTING);
    glDisable(GL_CULL_FACE);
    std::vector<CPixelRect> shadowed;
    bool bounded = true;
    const auto cast = [&](const auto& thing) {
        CShadowExtent extent(view_.modelViewMatrix, view_.projectionMatrix, view_.viewport);
        extent.Include(thing, view_.lightDirection);
        bounded = bounded && extent.Bounded();
        shadowed.push_back(extent.Pixels());
    };
    if (view_.frameCount > 2) {
        DrawFigureShadows(view_.bodies[0], view_.lightDirection);
        DrawFigureShadows(view_.bodies[1], view_.lightDirection);
        cast(view_.bodies[0]);
        cast(view_.bodies[1]);
    }
    for (const CBox& obstacle : view_.room.obstacles) {
        DrawBoxShadow(obstacle, view_.lightDirection);
        cast(obstacle);
    }
    glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
    if (!bounded) return {ViewRect()};
    return JoinOverlapping(std::move(shadowed));
}

void CGlRenderer::DrawDimFloor(const std::vector<CPixelRect>& shadowed) const {
    // The half-bright floor where a shadow lies in front of the floor (exactly where the
    // bright floor then fails its test), leaving no depth. Drawing a rectangle twice would
    // change nothing: no depth is written.
    glDepthMask(GL_FALSE);
    glDepthFunc(GL_GEQUAL);
    glEnable(GL_SCISSOR_TEST);
    for (const CPixelRect& r : shadowed) {
        glScissor(r.x, r.y, r.width, r.height);
        DrawFloor(0.5f);
    }
    glDisable(GL_SCISSOR_TEST);
    glDepthFunc(GL_LESS);
    glDepthMask(GL_TRUE);
}

CPixelRect CGlRenderer::ViewRect() const {
    const int* v = view_.viewport;
    return {v[0], v[1], v[2], v[3]};
}

bool CGlRenderer::FloorNearerThanFarPlane() const {
    // Every floor corner well short of the far plane: no floor pixel can take the cleared depth,
    // so the dim floor is needed under the shadows alone and no tie of the bright floor with it changes.
    const double* m = view_.modelViewMatrix;
    for (const float x : {-kWallExtent, kWallExtent}) {
        for (const float y : {-kWallExtent, kWallExtent}) {
            const double eyeZ = m[2] * x + m[6] * y + m[10] * kFloorPlaneZ + m[14];
            if (!(-eyeZ < kFloorFarLimit)) return false;
        }
    }
    return true;
}

void CGlRenderer::DrawSolids() const {
    if (view_.frameCount <= 2) return;  // the first three frames show the room alone
    for (const CBox& obstacle : view_.room.obstacles) DrawBox(obstacle, kObstacleScheme);
    DrawFigureBoxes(view_.bodies[0], kFigure0Scheme);
    DrawFigureBoxes(view_.bodies[1], kFigure1Scheme);
}

void CGlRenderer::DrawOverlayAndUi() {
    const bool ui = uiBegin_ && UiRunning();
    if (ui) {
        uiBegin_();
        ImGui_ImplOpenGL2_NewFrame();
        ImGui::NewFrame();
    }
    ImDrawList* list = ui ? ImGui::GetBackgroundDrawList() : nullptr;
    const float top = static_cast<float>(viewTop_);

    // Behind the UI's windows and over the scene, as window-system drawing on the view would be.
    if (!view_.pickHit && view_.DragActive() && list) {
        const ImVec2 a(static_cast<float>(view_.pressPoint.x), top + static_cast<float>(view_.pressPoint.y));
        const ImVec2 b(static_cast<float>(view_.lastMouse.x), top + static_cast<float>(view_.lastMouse.y));
        const ImVec2 lo(std::fmin(a.x, b.x), std::fmin(a.y, b.y));
        const ImVec2 hi(std::fmax(a.x, b.x) + 1.0f, std::fmax(a.y, b.y) + 1.0f);  // both corners inclusive
        list->AddRect(lo, hi, IM_COL32(0, 0, 0, 255), 0.0f, 0, 1.0f);
    }
    char fps[32];
    if (CountFrame(view_, view_.System().Milliseconds(), fps) && list) {
        list->AddText(ImVec2(10.0f, top + 10.0f), IM_COL32(255, 255, 255, 255), fps);
    }

    if (ui) {
        if (uiDraw_) uiDraw_(view_);
        ImGui::Render();
        ImGui_ImplOpenGL2_RenderDrawData(ImGui::GetDrawData());
    }
}
