#pragma once
// Where the settings file lives, and where recordings and screenshots go.
// An installed copy keeps per-user files only in the user's XDG folders,
// never beside its executable (which root could write, for every user). A
// copy run where it was built or unpacked keeps the settings file beside the
// executable, named after it, as it always has; when that folder is not ours
// to write, in the config folder instead. A file that exists stays where it
// is, so options never move or get lost.

#include <string>

struct CSettingsLocation {
    std::string path;             ///< empty when there is no home folder to keep it in
    bool inConfigFolder = false;  ///< the folder may still need making on the first write
    std::string outputFolder;     ///< where recordings and screenshots go; may still need making
};

/// The rule, for tests and for the program. An installed copy (see IsInstalledCopy):
/// $XDG_CONFIG_HOME/vovazudor/vovazudor.ini (~/.config/... when the variable is unset, empty or
/// relative), and output in $XDG_DATA_HOME/vovazudor (~/.local/share/...). Any other copy: beside
/// the executable when a settings file of this user is already there; else in the config folder
/// when one is already there; else beside the executable when its folder may be written; else in the
/// config folder; output beside the settings file. Every pointer may be null.
CSettingsLocation ChooseSettingsLocation(const std::string& executablePath, const char* xdgConfigHome,
                                         const char* home, const char* xdgDataHome = nullptr);

/// The rule with this process's environment (XDG_CONFIG_HOME, XDG_DATA_HOME, HOME, else the user's
/// home folder).
CSettingsLocation SettingsLocationFor(const std::string& executablePath);

/// Where the running program's recordings and screenshots go (SettingsLocationFor's outputFolder).
/// Make it with MakePrivateFolders before writing there.
std::string OutputFolderFor(const std::string& executablePath);

/// The executable was installed: its install's desktop entry sits where the install puts it.
bool IsInstalledCopy(const std::string& executablePath);

/// The running program's file from /proc/self/exe; empty when that cannot be read.
std::string OwnExecutableFile();

/// The running program's file (from /proc/self/exe), or argv0 when that cannot be read.
std::string RunningExecutablePath(const char* argv0);
