#pragma once
// What an install holds, relative to its prefix, and a way to run the tools
// that check it. The install and package tests share both.

#include <sys/wait.h>

#include <cstdio>
#include <string>
#include <vector>

namespace package_testing {

const int kIconSizes[] = {16, 22, 24, 32, 48, 64, 128, 256};

inline std::string DesktopFile() { return std::string("share/applications/") + VOVAZUDOR_APP_ID + ".desktop"; }
inline std::string MetainfoFile() { return std::string("share/metainfo/") + VOVAZUDOR_APP_ID + ".metainfo.xml"; }
inline std::string ExecutableFile() { return std::string(VOVAZUDOR_GAMES_DIR) + "/vovazudor"; }
inline std::string WindowPartFile() { return VOVAZUDOR_INSTALLED_WINDOW_PART; }
inline std::string CompletionFile() { return "share/bash-completion/completions/vovazudor"; }
inline std::string IconFile(int size) {
    return "share/icons/hicolor/" + std::to_string(size) + "x" + std::to_string(size) + "/apps/vovazudor.png";
}

/// Every file of an install, relative to the prefix.
inline std::vector<std::string> InstalledFiles() {
    std::vector<std::string> files = {ExecutableFile(), WindowPartFile(), DesktopFile(), MetainfoFile(),
                                      "share/man/man6/vovazudor.6.gz", "share/doc/vovazudor/copyright",
                                      "share/doc/vovazudor/changelog.gz", "share/doc/vovazudor/README.md",
                                      CompletionFile()};
    for (int size : kIconSizes) files.push_back(IconFile(size));
    return files;
}

/// A command's exit status and everything it printed on both streams.
struct CommandResult {
    int status = -1;
    std::string output;
};

inline CommandResult RunCommand(const std::string& command) {
    CommandResult result;
    FILE* p = popen((command + " 2>&1").c_str(), "r");
    if (!p) return result;
    char buffer[4096];
    std::size_t n = 0;
    while ((n = fread(buffer, 1, sizeof buffer, p)) > 0) result.output.append(buffer, n);
    const int status = pclose(p);
    result.status = WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    return result;
}

/// Single-quotes text for the shell.
inline std::string Quoted(const std::string& text) {
    std::string out = "'";
    for (char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
    return out + "'";
}

}  // namespace package_testing
