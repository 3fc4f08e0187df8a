// Linked into every program of the sanitizer build. Mesa unloads its software
// driver (and SDL its EGL library) when the display closes, before the leak
// check at exit runs; their
// one-off allocations would then come from an unknown module and could not be
// suppressed by library name. Loading it here with RTLD_NODELETE keeps it
// mapped until the process ends.

#include <dlfcn.h>

namespace {

__attribute__((constructor)) void KeepGlDriverLoaded() {
    dlopen(VOVAZUDOR_GL_DRIVER, RTLD_LAZY | RTLD_NODELETE);
    // Off-screen drawing goes through EGL, which SDL loads and unloads itself.
    dlopen("libEGL.so.1", RTLD_LAZY | RTLD_NODELETE);
    dlopen("libEGL_mesa.so.0", RTLD_LAZY | RTLD_NODELETE);
}

}  // namespace
