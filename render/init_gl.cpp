// The view's GL context: created by the first frame, re-created after every
// size change, and the size handler that asks for it.

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/sdl_app.h"
#include "render/gl_renderer.h"
#include "world/body_view.h"

namespace {

int contextsCreated = 0;

[[noreturn]] void FailGlInit(platform::SdlWindow* window) {
    platform::ShowMessageBox("Vovazudor", "OpenGLの初期化に失敗しました", window ? window->Handle() : nullptr);
    std::exit(1);
}

}  // namespace

int GlContextsCreated() { return contextsCreated; }

void CBodyView::InitGL() {
    if (!clientDC) FailGlInit(nullptr);
    platform::SdlWindow& window = *clientDC;
    if (glContext) {
        ReleaseUiDeviceObjects();
        window.MakeCurrent(nullptr);
        window.DeleteContext(glContext);
        glContext = nullptr;
    }
    // The pixel format was fixed when the window was made; SDL has no separate device context.
    std::string error;
    glContext = window.CreateContext(error);
    if (!glContext) FailGlInit(&window);
    ++contextsCreated;
    window.MakeCurrent(glContext);

    glClearColor(0.1f, 0.1f, 0.1f, 0.0f);
    glClearDepth(1.0);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glFrontFace(GL_CCW);
    glCullFace(GL_FRONT);
    // A new context's viewport covers the whole window, menu bar included; the view is below it.
    glViewport(0, 0, viewWidth, viewHeight);
}

void CBodyView::OnSize(int cx, int cy) {
    if (cx == 0 || cy == 0) return;  // minimised: keep size, viewport and context
    viewWidth = cx;
    viewHeight = cy;
    if (glContext) glViewport(0, 0, cx, cy);
    glNeedsInit = true;
}
