#pragma once
// A folder with no room left, for tests of what the program does when a write
// runs out of space: a small tmpfs mounted over the folder in a private mount
// namespace (unshare -rm, so no root is needed and nothing outlives the run),
// optionally filled to the last byte before the program starts.

#include <gtest/gtest.h>
#include <sys/wait.h>

#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <vector>

namespace testing_support {

/// Whether this machine lets a test mount a tmpfs of its own.
inline bool FullFoldersAvailable() {
    static const bool available = std::system("unshare -rm sh -c 'mount -t tmpfs tmpfs /tmp' >/dev/null 2>&1") == 0;
    return available;
}

/// The shell's line that mounts a tmpfs of sizeKb over the folder named by $0.
inline std::string MountTmpfs(int sizeKb) {
    return "mount -t tmpfs -o size=" + std::to_string(sizeKb) + "k tmpfs \"$0\" || exit 99; ";
}

/// The words of a shell command that runs what follows it with a tmpfs of sizeKb at folder (filled
/// when full), then lists what the folder holds into folder + ".left" (outside it), one name a line.
inline std::vector<std::string> FullFolderPrefix(const std::string& folder, int sizeKb, bool full) {
    const std::string script =
        MountTmpfs(sizeKb) + (full ? std::string("cat /dev/zero > \"$0/.filler\" 2>/dev/null; ") : std::string()) +
        "\"$@\"; status=$?; ls -A \"$0\" | grep -vx .filler > \"$0.left\"; exit $status";
    return {"unshare", "-rm", "sh", "-c", script, folder};
}

/// The same for a program that must keep its own process (signals reach it): the tmpfs is
/// mounted and the program put in the shell's place; nothing is listed after it.
inline std::vector<std::string> SmallFolderExec(const std::string& folder, int sizeKb) {
    return {"unshare", "-rm", "sh", "-c", MountTmpfs(sizeKb) + "exec \"$@\"", folder};
}

/// The names a run under FullFolderPrefix left in folder.
inline std::vector<std::string> LeftInFolder(const std::string& folder) {
    std::vector<std::string> names;
    std::ifstream in(folder + ".left");
    for (std::string line; std::getline(in, line);) names.push_back(line);
    return names;
}

/// Runs command (shell words, already quoted) with folder out of room as FullFolderPrefix makes it;
/// the exit status, standard error in err.
inline int RunWithFullFolder(const std::string& folder, int sizeKb, bool full, const std::string& command,
                             std::string& err) {
    std::string line;
    for (const std::string& word : FullFolderPrefix(folder, sizeKb, full)) {
        std::string quoted = "'";
        for (char c : word) quoted += c == '\'' ? std::string("'\\''") : std::string(1, c);
        line += quoted + "' ";
    }
    const std::string errPath = folder + ".err";
    const int raw = std::system((line + command + " 2>'" + errPath + "'").c_str());
    std::ifstream in(errPath);
    std::ostringstream text;
    text << in.rdbuf();
    err = text.str();
    return WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
}

}  // namespace testing_support
