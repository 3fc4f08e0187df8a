#pragma once
// Where the settings file lives. Beside the executable, named after it, as a
// portable copy has always kept it; an installed copy whose folder is not
// ours to write keeps it in the user's config folder instead. A file that
// exists stays where it is, so options never move or get lost.

#include <string>

struct CSettingsLocation {
    std::string path;
    bool inConfigFolder = false;  ///< the folder may still need making on the first write
};

/// The rule, for tests and for the program: beside the executable when a settings file is already
/// there; else in the config folder when one is already there; else beside the executable when its
/// folder may be written; else $XDG_CONFIG_HOME/vovazudor/vovazudor.ini (~/.config/... when the
/// variable is unset, empty or relative). xdgConfigHome and home may be null.
CSettingsLocation ChooseSettingsLocation(const std::string& executablePath, const char* xdgConfigHome,
                                         const char* home);

/// The rule with this process's environment (XDG_CONFIG_HOME, HOME, else the user's home folder).
CSettingsLocation SettingsLocationFor(const std::string& executablePath);

/// The running program's file (from /proc/self/exe), or argv0 when that cannot be read.
std::string RunningExecutablePath(const char* argv0);
