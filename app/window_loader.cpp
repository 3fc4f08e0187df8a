#include "app/window_loader.h"

#include <dlfcn.h>

#include <cstdio>

#include "app/install_layout.h"
#include "app/settings/file_path.h"
#include "app/settings/settings_location.h"
#include "app/window_part.h"

std::string WindowPartPath(const std::string& executablePath) {
    const char* relative = IsInstalledCopy(executablePath) ? kInstalledWindowPart : kWindowPartFile;
    return FolderOf(executablePath) + "/" + relative;
}

int RunWindowPart(CCommandLine& line, const char* argv0) {
    // Only the kernel's word for our own file: argv[0] is whatever the caller chose.
    const std::string executable = OwnExecutableFile();
    if (executable.empty()) {
        std::fputs("vovazudor: cannot read /proc/self/exe, so the window part cannot be found\n", stderr);
        return 1;
    }
    const std::string path = WindowPartPath(executable);
    // Never closed: SDL, ImGui and the fonts keep state until the process ends.
    void* module = dlopen(path.c_str(), RTLD_NOW | RTLD_LOCAL);
    if (!module) {
        std::fprintf(stderr, "vovazudor: cannot load the window part: %s\n", dlerror());
        return 1;
    }
    auto* run = reinterpret_cast<WindowPartEntry*>(dlsym(module, kWindowPartEntry));
    if (!run) {
        std::fprintf(stderr, "vovazudor: %s is no window part of this program\n", path.c_str());
        return 1;
    }
    return run(line, argv0);
}
