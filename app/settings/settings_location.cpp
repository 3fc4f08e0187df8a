/*
 * Chooses the settings file and the output folder from the executable's path, the environment and
 * what is on disk at the moment of the call. SettingsLocationFor gathers the environment and hands
 * it to ChooseSettingsLocation, which settles an installed copy first and otherwise weighs a file
 * beside the executable against the config folder. Nothing is created or remembered here, so a
 * later call can answer differently once a file has appeared.
 */
#include "app/settings/settings_location.h"

#include <pwd.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cstdlib>

#include "app/settings/file_path.h"
#include "app/install_layout.h"
#include "app/settings/settings_file.h"
#include "app/settings/write_permission.h"

namespace {

constexpr char kFolderName[] = "vovazudor";

bool Exists(const std::string& path) {
    struct stat info {};
    // lstat does not follow links, so a symbolic link whose target is missing still counts as
    // existing.
    return lstat(path.c_str(), &info) == 0;
}

/// A settings file of ours: another user's file (one root left, say) is not taken over.
bool ExistsAndOwned(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && info.st_uid == geteuid();
}

/// An XDG base folder: the variable when it holds an absolute path, else home/fallback; empty when
/// there is no home to put it in. A relative path would depend on where the program was started.
std::string XdgFolder(const char* variable, const char* home, const char* fallback) {
    if (variable && variable[0] == '/') return variable;
    if (home && home[0] == '/') return std::string(home) + "/" + fallback;
    return "";
}

std::string InFolder(const std::string& base) { return base.empty() ? "" : base + "/" + kFolderName; }

}  // namespace

bool IsInstalledCopy(const std::string& executablePath) {
    return Exists(FolderOf(executablePath) + "/" + kInstalledDesktopEntry);
}

CSettingsLocation ChooseSettingsLocation(const std::string& executablePath, const char* xdgConfigHome,
                                         const char* home, const char* xdgDataHome) {
    // With xdgConfigHome "cfg" and home "/home/u" the relative value is skipped and configFolder
    // becomes "/home/u/.config/vovazudor".
    const std::string configFolder = InFolder(XdgFolder(xdgConfigHome, home, ".config"));
    const std::string inConfig = configFolder.empty() ? "" : configFolder + "/vovazudor.ini";
    if (IsInstalledCopy(executablePath)) {
        return {inConfig, true, InFolder(XdgFolder(xdgDataHome, home, ".local/share"))};
    }
    const std::string beside = CSettingsFile::PathForExecutable(executablePath);
    const std::string besideFolder = FolderOf(beside);
    // An empty inConfig leaves no other place, so beside is then the answer even when its folder
    // may not be written.
    if (ExistsAndOwned(beside) || inConfig.empty()) return {beside, false, besideFolder};
    if (Exists(inConfig)) return {inConfig, true, configFolder};
    // A file beside the executable that belongs to another user fails this test, so the settings
    // go to the config folder even when besideFolder may be written.
    if (!Exists(beside) && MayWriteFolder(besideFolder)) return {beside, false, besideFolder};
    return {inConfig, true, configFolder};
}

CSettingsLocation SettingsLocationFor(const std::string& executablePath) {
    const char* home = std::getenv("HOME");
    if (!home || home[0] != '/') {
        if (const passwd* user = getpwuid(getuid())) home = user->pw_dir;
    }
    return ChooseSettingsLocation(executablePath, std::getenv("XDG_CONFIG_HOME"), home,
                                  std::getenv("XDG_DATA_HOME"));
}

std::string OutputFolderFor(const std::string& executablePath) {
    return SettingsLocationFor(executablePath).outputFolder;
}

std::string OwnExecutableFile() {
    char buffer[4096];
    // readlink adds no terminating zero, so the string is built from the returned length.
    const ssize_t n = readlink("/proc/self/exe", buffer, sizeof buffer - 1);
    return n > 0 ? std::string(buffer, static_cast<std::size_t>(n)) : "";
}

std::string RunningExecutablePath(const char* argv0) {
    const std::string own = OwnExecutableFile();
    if (!own.empty()) return own;
    return argv0 ? argv0 : "vovazudor";
}
