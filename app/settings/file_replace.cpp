#include "app/settings/file_replace.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/settings/file_path.h"
#include "app/settings/write_permission.h"

const char kTemporarySuffix[] = ".tmp-XXXXXX";

namespace {

/// Links followed at most, as the kernel does, so a loop ends.
constexpr int kMaxLinks = 40;

bool WriteAll(int fd, const std::string& text) {
    size_t done = 0;
    while (done < text.size()) {
        const ssize_t n = write(fd, text.data() + done, text.size() - done);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;
        }
        done += static_cast<size_t>(n);
    }
    return true;
}

std::string NameOf(const std::string& path) {
    const size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

/// name is base + ".tmp-" + six letters or digits, as mkstemp makes them.
bool IsTemporaryName(const std::string& name, const std::string& base) {
    const std::string prefix = base + ".tmp-";
    if (name.size() != prefix.size() + 6 || name.compare(0, prefix.size(), prefix) != 0) return false;
    for (size_t i = prefix.size(); i < name.size(); ++i) {
        const char c = name[i];
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9'))) return false;
    }
    return true;
}

}  // namespace

std::string ResolveLinks(const std::string& path) {
    std::string current = path;
    for (int hop = 0; hop < kMaxLinks; ++hop) {
        struct stat info {};
        if (lstat(current.c_str(), &info) != 0 || !S_ISLNK(info.st_mode)) return current;
        char target[4096];
        const ssize_t n = readlink(current.c_str(), target, sizeof target - 1);
        if (n <= 0) return current;
        const std::string link(target, static_cast<size_t>(n));
        // A relative target is relative to the link's own folder.
        current = link[0] == '/' ? link : FolderOf(current) + "/" + link;
    }
    return current;
}

bool ReplaceFile(const std::string& path, const std::string& text, int& error, bool durable) {
    std::string temp = path + kTemporarySuffix;
    const int fd = mkostemp(&temp[0], O_CLOEXEC);
    if (fd < 0) {
        error = errno;
        return false;
    }
    // Held until the file is renamed or gone: a temporary nobody holds was left by a killed write.
    flock(fd, LOCK_EX);
    struct stat old {};
    if (stat(path.c_str(), &old) == 0) {
        // The replacement is the same file to its users: same permissions, and the same owner
        // where we may set it (root replacing a user's file).
        fchmod(fd, old.st_mode & 07777);
        if (geteuid() == 0 && fchown(fd, old.st_uid, old.st_gid) != 0) {
            // Keeping root as the owner is the lesser harm than failing the write.
        }
    } else {
        // A new file gets what an ordinary create would.
        const mode_t mask = umask(0);
        umask(mask);
        fchmod(fd, 0666 & ~mask);
    }
    bool ok = WriteAll(fd, text) && (!durable || fsync(fd) == 0);
    error = ok ? 0 : errno;
    if (close(fd) != 0 && ok) {
        ok = false;
        error = errno;
    }
    if (ok && rename(temp.c_str(), path.c_str()) != 0) {
        ok = false;
        error = errno;
    }
    if (!ok) {
        unlink(temp.c_str());
        return false;
    }
    if (!durable) return true;
    // The rename itself is durable only once the folder is on disk.
    const int folder = open(FolderOf(path).c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folder >= 0) {
        fsync(folder);
        close(folder);
    }
    return true;
}

void RemoveStaleTemporaries(const std::string& path) {
    const std::string folder = FolderOf(path);
    const std::string base = NameOf(path);
    DIR* dir = opendir(folder.c_str());
    if (!dir) return;
    while (const dirent* entry = readdir(dir)) {
        const std::string name = entry->d_name;
        if (!IsTemporaryName(name, base)) continue;
        const std::string stale = folder + "/" + name;
        struct stat info {};
        // Only plain files we made: never a link, a folder or someone else's file.
        if (lstat(stale.c_str(), &info) != 0 || !S_ISREG(info.st_mode) || info.st_uid != geteuid()) continue;
        // One still locked is being written by a live program.
        const int fd = open(stale.c_str(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0) continue;
        if (flock(fd, LOCK_EX | LOCK_NB) == 0) unlink(stale.c_str());
        close(fd);
    }
    closedir(dir);
}

bool WriteWholeFile(const std::string& path, const std::string& bytes, bool durable, std::string& error) {
    const std::string target = ResolveLinks(path);
    struct stat info {};
    // A rename would put a file in the place of a folder, a device or a pipe.
    if (stat(target.c_str(), &info) == 0 && !S_ISREG(info.st_mode)) {
        error = path + (S_ISDIR(info.st_mode) ? ": it is a folder" : ": it is no regular file");
        return false;
    }
    int errorNumber = 0;
    if (!ReplaceFile(target, bytes, errorNumber, durable)) {
        error = path + ": " + std::strerror(errorNumber);
        return false;
    }
    RemoveStaleTemporaries(target);
    return true;
}
