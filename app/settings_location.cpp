#include "app/settings_location.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "app/file_path.h"
#include "app/settings_file.h"
#include "app/write_permission.h"

namespace {

bool Exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

/// The user's config folder by the XDG rule, or empty when there is no home to put it in.
std::string ConfigHome(const char* xdgConfigHome, const char* home) {
    // Only an absolute path counts; a relative one would depend on where the program was started.
    if (xdgConfigHome && xdgConfigHome[0] == '/') return xdgConfigHome;
    if (home && home[0] == '/') return std::string(home) + "/.config";
    return "";
}

}  // namespace

CSettingsLocation ChooseSettingsLocation(const std::string& executablePath, const char* xdgConfigHome,
                                         const char* home) {
    const std::string beside = CSettingsFile::PathForExecutable(executablePath);
    if (Exists(beside)) return {beside, false};
    const std::string config = ConfigHome(xdgConfigHome, home);
    if (config.empty()) return {beside, false};
    const std::string inConfig = config + "/vovazudor/vovazudor.ini";
    if (Exists(inConfig)) return {inConfig, true};
    if (MayWriteFolder(FolderOf(beside))) return {beside, false};
    return {inConfig, true};
}

CSettingsLocation SettingsLocationFor(const std::string& executablePath) {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        if (const passwd* user = getpwuid(getuid())) home = user->pw_dir;
    }
    return ChooseSettingsLocation(executablePath, std::getenv("XDG_CONFIG_HOME"), home);
}

std::string RunningExecutablePath(const char* argv0) {
    char buffer[4096];
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    if (n > 0) return std::string(buffer, static_cast<std::size_t>(n));
    return argv0 ? argv0 : "vovazudor";
}
