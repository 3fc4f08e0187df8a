/*
 * Reads and writes single integers in an INI file, going back to the disk on every call. GetInt
 * loads the text, lets CIniText find the value and parses it. WriteInt first asks whether the file
 * can be replaced, loads it anew, changes one key through CIniText and has ReplaceWith swap the
 * new text in by way of a temporary file. The write steps share the string why: once it is filled,
 * the remaining steps are skipped and WarnOnce prints it.
 */
#include "app/settings_file.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fcntl.h>
#include <fstream>
#include <sstream>
#include <sys/stat.h>
#include <unistd.h>

#include "app/ini_text.h"

namespace {

/// The whole file, or none when it is missing or cannot be read.
std::optional<std::string> ReadFile(const std::string& path) {
    struct stat info {};
    // Anything but a regular file is turned away before the open, which could block on a FIFO.
    if (stat(path.c_str(), &info) != 0 || !S_ISREG(info.st_mode)) return std::nullopt;
    std::ifstream in(path, std::ios::binary);
    if (!in) return std::nullopt;
    std::ostringstream text;
    text << in.rdbuf();
    if (in.bad()) return std::nullopt;
    return text.str();
}

/// A whole decimal integer, optionally signed, that fits an int; none otherwise.
std::optional<int> ParseInt(const std::string& text) {
    if (text.empty()) return std::nullopt;
    // strtol leaves errno alone on success, so an older ERANGE would otherwise reject a good
    // value.
    errno = 0;
    char* end = nullptr;
    const long value = std::strtol(text.c_str(), &end, 10);
    if (end == text.c_str() || *end != '\0' || errno == ERANGE) return std::nullopt;
    // Where long is wider than int, "3000000000" passes strtol and is refused here.
    if (value < INT_MIN || value > INT_MAX) return std::nullopt;
    return static_cast<int>(value);
}

std::string DirectoryOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    if (slash == std::string::npos) return ".";
    // For "/a.ini" the part before the slash is empty, so the root has to be named outright.
    if (slash == 0) return "/";
    return path.substr(0, slash);
}

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        // write may take fewer bytes than asked: after 10 of 25, the next call starts at byte 10
        // with 15 left.
        done += static_cast<size_t>(n);
    }
    return true;
}

}  // namespace

CSettingsFile::CSettingsFile(std::string path) : path_(std::move(path)) {}

std::string CSettingsFile::PathForExecutable(const std::string& executablePath) {
    const size_t slash = executablePath.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    // In "/opt/v1.2/game" the last dot lies before nameStart, so the result is
    // "/opt/v1.2/game.ini"; "/opt/game.bin" gives "/opt/game.ini".
    const size_t dot = executablePath.rfind('.');
    // Only a dot inside the file name starts an extension, and a leading dot marks a hidden file.
    if (dot == std::string::npos || dot <= nameStart) return executablePath + ".ini";
    return executablePath.substr(0, dot) + ".ini";
}

int CSettingsFile::GetInt(const char* section, const char* key, int fallback) const {
    const std::optional<std::string> text = ReadFile(path_);
    if (!text) return fallback;
    const std::optional<std::string> value = CIniText(*text).Find(section, key);
    if (!value) return fallback;
    // A value that is not wholly a number, such as "12ab", gives fallback just as a missing key
    // does.
    return ParseInt(*value).value_or(fallback);
}

bool CSettingsFile::WriteInt(const char* section, const char* key, int value) {
    std::string why = WhyUnwritable();
    std::string text;
    // A missing file is no error: text stays empty and Set adds the section and key to it.
    if (why.empty() && access(path_.c_str(), F_OK) == 0) {
        const std::optional<std::string> old = ReadFile(path_);
        // Rewriting a file we cannot read would lose its other settings.
        if (old) {
            text = *old;
        } else {
            why = "it cannot be read";
        }
    }
    if (why.empty()) {
        CIniText ini(text);
        ini.Set(section, key, std::to_string(value));
        if (ReplaceWith(ini.Text(), why)) return true;
    }
    WarnOnce(why);
    return false;
}

std::string CSettingsFile::WhyUnwritable() const {
    struct stat info {};
    if (stat(path_.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) return "it is not a regular file";
        if (access(path_.c_str(), W_OK) != 0) return "it is read-only";
    }
    // The folder matters even when the file exists, because the temporary file is created there
    // and the rename changes its entries.
    const std::string dir = DirectoryOf(path_);
    if (stat(dir.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return "its folder does not exist";
    if (access(dir.c_str(), W_OK | X_OK) != 0) return "its folder is read-only";
    return "";
}

bool CSettingsFile::ReplaceWith(const std::string& text, std::string& why) const {
    // The temporary file sits beside the target because rename cannot cross file systems. mkstemp
    // fills in the X's in place, so temp then holds the real name.
    std::string temp = path_ + ".XXXXXX";
    const int fd = mkstemp(&temp[0]);
    if (fd < 0) {
        why = std::strerror(errno);
        return false;
    }
    struct stat info {};
    // The replacement keeps the old file's permissions; a new one gets what an ordinary create would.
    if (stat(path_.c_str(), &info) == 0) {
        fchmod(fd, info.st_mode & 07777);
    } else {
        // The mask can only be read by setting it, so the second call puts it back. With mask 022
        // a new file gets 0644 rather than the 0600 of mkstemp.
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    // The data must be on disk before the rename, or a crash could leave the settings name on a
    // file whose text was never stored.
    const bool written = WriteAll(fd, text) && fsync(fd) == 0;
    // Saved now because close may overwrite errno before the message is made.
    const int writeError = errno;
    if (close(fd) != 0 || !written) {
        why = std::strerror(written ? errno : writeError);
        unlink(temp.c_str());
        return false;
    }
    if (rename(temp.c_str(), path_.c_str()) != 0) {
        // The reason is taken before unlink, which may change errno.
        why = std::strerror(errno);
        unlink(temp.c_str());
        return false;
    }
    return true;
}

void CSettingsFile::WarnOnce(const std::string& why) {
    // After the first warning, later failures show only in WriteInt's false, even when the reason
    // differs.
    if (warnedUnwritable_) return;
    warnedUnwritable_ = true;
    std::fprintf(stderr, "vovazudor: cannot save the options to %s (%s); they apply until the program ends.\n",
                 path_.c_str(), why.c_str());
}
