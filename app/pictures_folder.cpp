/*
 * Finds the pictures folder and reserves screenshot names in a folder the caller gives. The lookup
 * takes the environment's absolute path first, then the quoted value in user-dirs.dirs, and passes
 * either on only if it is a folder at that moment. An empty string means no result throughout, and
 * only the screenshot function adds a reason.
 */
#include "app/pictures_folder.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <fstream>

namespace {

bool IsFolder(const std::string& path) {
    struct stat info {};
    return !path.empty() && stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

/// The value of XDG_PICTURES_DIR="..." in a user-dirs line: "$HOME/..." or an absolute path; no
/// other expansion, as the file's own format allows.
std::string ValueOfLine(const std::string& line, const std::string& home) {
    const std::string key = "XDG_PICTURES_DIR=";
    std::size_t start = line.find_first_not_of(" \t");
    if (start == std::string::npos || line.compare(start, key.size(), key) != 0) return "";
    std::string value = line.substr(start + key.size());
    while (!value.empty() && (value.back() == ' ' || value.back() == '\t' || value.back() == '\r')) value.pop_back();
    // The size test comes first, since a lone quote would pass as both the opening and the closing
    // one.
    if (value.size() < 2 || value.front() != '"' || value.back() != '"') return "";
    value = value.substr(1, value.size() - 2);
    // Only a whole $HOME counts: with home "/home/u", "$HOME/Pics" gives "/home/u/Pics", while
    // "$HOMES/Pics" stays as it is and is refused below for not starting with a slash.
    if (value.compare(0, 5, "$HOME") == 0 && (value.size() == 5 || value[5] == '/')) {
        if (home.empty()) return "";
        value = home + value.substr(5);
    }
    // A folder set to $HOME itself means "none" to the desktop.
    if (value.empty() || value.front() != '/' || value == home || value == home + "/") return "";
    return value;
}

std::string FromUserDirs(const std::string& file, const std::string& home) {
    std::ifstream in(file);
    std::string line, found;
    while (std::getline(in, line)) {
        if (line.size() > 4096) continue;
        const std::string value = ValueOfLine(line, home);
        if (!value.empty()) found = value;  // the last line wins, as in a shell
    }
    return found;
}

}  // namespace

std::string ChoosePicturesFolder(const char* xdgPicturesDir, const char* xdgConfigHome, const char* home) {
    const std::string homeDir = home ? home : "";
    // An absolute path here settles the matter: if it is no folder the answer is empty, and the
    // user-dirs file is not asked.
    if (xdgPicturesDir && xdgPicturesDir[0] == '/') return IsFolder(xdgPicturesDir) ? xdgPicturesDir : "";
    std::string config;
    if (xdgConfigHome && xdgConfigHome[0] == '/') {
        config = xdgConfigHome;
    } else if (!homeDir.empty()) {
        config = homeDir + "/.config";
    }
    if (config.empty()) return "";
    const std::string folder = FromUserDirs(config + "/user-dirs.dirs", homeDir);
    return IsFolder(folder) ? folder : "";
}

std::string PicturesFolder() {
    return ChoosePicturesFolder(std::getenv("XDG_PICTURES_DIR"), std::getenv("XDG_CONFIG_HOME"), std::getenv("HOME"));
}

std::string CreateFreeScreenshotFile(const std::string& folder, std::string& error) {
    char stamp[32];
    const std::time_t now = std::time(nullptr);
    std::tm local{};
    localtime_r(&now, &local);
    std::strftime(stamp, sizeof stamp, "%Y%m%d-%H%M%S", &local);
    // The first try has no suffix; later ones in the same second run from "-2" to "-99".
    for (int attempt = 1; attempt <= 99; ++attempt) {
        const std::string suffix = attempt > 1 ? "-" + std::to_string(attempt) : "";
        const std::string path = folder + "/vovazudor-" + stamp + suffix + ".png";
        // O_EXCL makes the test for a free name and its creation one step, so two programs cannot
        // both get the same name.
        const int fd = open(path.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0644);
        if (fd >= 0) {
            close(fd);
            return path;
        }
        // Only a taken name is worth another try; other errors end the search at once.
        if (errno != EEXIST) {
            error = "cannot write a screenshot in " + folder + ": " + std::strerror(errno);
            return "";
        }
    }
    error = "cannot write a screenshot in " + folder + ": every name for this second is taken";
    return "";
}
