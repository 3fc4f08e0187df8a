#include "render/gl_context.h"

#include <GL/gl.h>

#include <cstdio>
#include <cstdlib>
#include <string>

#include "platform/window.h"
#include "render/gl_renderer.h"
#include "world/body_view.h"

namespace {

int contextsCreated = 0;

[[noreturn]] void FailGlInit(platform::IWindow* window) {
    platform::ShowMessageBox("Vovazudor", "OpenGLの初期化に失敗しました", window);
    std::exit(1);
}

}  // namespace

int GlContextsCreated() { return contextsCreated; }

void InitGL(CBodyView& view) {
    if (!view.clientDC) FailGlInit(nullptr);
    platform::IWindow& window = *view.clientDC;
    if (view.glContext) {
        ReleaseUiDeviceObjects();
        window.MakeCurrent(nullptr);
        window.DeleteContext(view.glContext);
        view.glContext = nullptr;
    }
    // The pixel format was fixed when the window was made; SDL has no separate device context.
    std::string error;
    view.glContext = window.CreateContext(error);
    if (!view.glContext) FailGlInit(&window);
    ++contextsCreated;
    window.MakeCurrent(view.glContext);

    glClearColor(0.1f, 0.1f, 0.1f, 0.0f);
    glClearDepth(1.0);
    glDepthFunc(GL_LESS);
    glDisable(GL_CULL_FACE);
    glEnable(GL_DEPTH_TEST);
    glFrontFace(GL_CCW);
    glCullFace(GL_FRONT);
    // A new context's viewport covers the whole window, menu bar included; the view is below it.
    glViewport(0, 0, view.viewWidth, view.viewHeight);
}

void OnSize(CBodyView& view, int cx, int cy) {
    if (cx == 0 || cy == 0) return;  // minimised: keep size, viewport and context
    view.viewWidth = cx;
    view.viewHeight = cy;
    if (view.glContext) glViewport(0, 0, cx, cy);
    view.glNeedsInit = true;
}
