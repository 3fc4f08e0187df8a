#include "app/settings/settings_file.h"

#include <cerrno>
#include <chrono>
#include <climits>
#include <cstdio>
#include <condition_variable>
#include <cstring>
#include <memory>
#include <mutex>
#include <thread>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include "app/settings/file_path.h"
#include "app/settings/file_replace.h"
#include "app/settings/ini_text.h"
#include "session/line_reader.h"
#include "app/settings/write_permission.h"

namespace {

/// The leading decimal integer of text, optionally signed; 0 when it has none, saturated when too large.
int LeadingInt(const std::string& text) {
    size_t i = 0;
    bool negative = false;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
    long long value = 0;
    for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
        value = value * 10 + (text[i] - '0');
        if (value > static_cast<long long>(INT_MAX) + 1) value = static_cast<long long>(INT_MAX) + 1;
    }
    if (negative) value = -value;
    if (value > INT_MAX) return INT_MAX;
    if (value < INT_MIN) return INT_MIN;
    return static_cast<int>(value);
}

/// "16 KB", "1 MB": a limit as the messages name it.
std::string SizeText(std::size_t bytes) {
    constexpr std::size_t kKilo = 1024;
    if (bytes % (kKilo * kKilo) == 0) return std::to_string(bytes / (kKilo * kKilo)) + " MB";
    if (bytes % kKilo == 0) return std::to_string(bytes / kKilo) + " KB";
    return std::to_string(bytes) + " bytes";
}

std::string ReasonFor(CLineReader::Result result) {
    switch (result) {
    case CLineReader::TooLong:
        return "it has a line longer than " + SizeText(CSettingsFile::kMaxLineBytes) + ", so it is no settings file";
    case CLineReader::TooLarge:
        return "it is larger than " + SizeText(CSettingsFile::kMaxFileBytes) + ", so it is no settings file";
    default: return "it cannot be read";
    }
}

/// How long a write waits for the lock: anyone who can open the lock file can hold it for ever,
/// and the window waits meanwhile.
constexpr std::chrono::milliseconds kLockWait{2000};

/// A blocking flock on fd in a thread of its own, given up after kLockWait. Waiting in the
/// kernel's queue, rather than trying now and then, keeps another program that writes again and
/// again from taking the lock in every gap. A wait given up closes fd once the lock comes.
/// Returns 0 with the lock held, else the errno of the failure (EWOULDBLOCK when time ran out).
int WaitForLock(int fd) {
    struct Wait {
        std::mutex mutex;
        std::condition_variable done;
        bool finished = false;
        bool abandoned = false;
        int error = 0;
    };
    const auto wait = std::make_shared<Wait>();
    std::thread([wait, fd] {
        int error = 0;
        while (flock(fd, LOCK_EX) != 0 && (error = errno) == EINTR) error = 0;
        const std::lock_guard<std::mutex> hold(wait->mutex);
        if (wait->abandoned) {
            close(fd);  // releases a lock that came too late
            return;
        }
        wait->error = error;
        wait->finished = true;
        wait->done.notify_one();
    }).detach();
    std::unique_lock<std::mutex> hold(wait->mutex);
    if (wait->done.wait_for(hold, kLockWait, [&] { return wait->finished; })) return wait->error;
    wait->abandoned = true;
    return EWOULDBLOCK;
}

/// An exclusive advisory lock on a lock file, held while the object lives; not held when another
/// program kept it for the whole wait.
class CFileLock {
public:
    explicit CFileLock(const std::string& path) {
        fd_ = open(path.c_str(), O_RDWR | O_CREAT | O_NOFOLLOW | O_CLOEXEC, 0666);
        if (fd_ < 0) fd_ = open(path.c_str(), O_RDONLY | O_NOFOLLOW | O_CLOEXEC);
        if (fd_ < 0) return;
        if (flock(fd_, LOCK_EX | LOCK_NB) == 0) return;
        const int error = errno == EWOULDBLOCK ? WaitForLock(fd_) : errno;
        if (error == 0) return;
        busy_ = error == EWOULDBLOCK;
        // A wait that ran out closes the file itself, once the lock comes.
        if (!busy_) close(fd_);
        fd_ = -1;
    }
    ~CFileLock() {
        if (fd_ >= 0) close(fd_);  // closing releases the lock
    }
    CFileLock(const CFileLock&) = delete;
    CFileLock& operator=(const CFileLock&) = delete;
    bool Held() const { return fd_ >= 0; }
    /// Another program held it for the whole wait.
    bool Busy() const { return busy_; }

private:
    int fd_ = -1;
    bool busy_ = false;
};

}  // namespace

CSettingsFile::CSettingsFile(std::string path, bool createFolder)
    : path_(std::move(path)), createFolder_(createFolder) {}

std::string CSettingsFile::PathForExecutable(const std::string& executablePath) {
    const size_t slash = executablePath.rfind('/');
    const size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const size_t dot = executablePath.rfind('.');
    // Only a dot inside the file name starts an extension, and a leading dot marks a hidden file.
    if (dot == std::string::npos || dot <= nameStart) return executablePath + ".ini";
    return executablePath.substr(0, dot) + ".ini";
}

int CSettingsFile::GetInt(const char* section, const char* key, int fallback) const {
    CLineReader reader(path_, kMaxLineBytes, kMaxFileBytes);
    CIniKeyFinder finder(section, key);
    std::string line;
    // Stops at the key: the rest of the file is never held.
    while (reader.Next(line) == CLineReader::Line) {
        if (finder.Feed(line)) break;
    }
    if (!finder.Value()) return fallback;
    return LeadingInt(*finder.Value());
}

bool CSettingsFile::WriteInt(const char* section, const char* key, int value) {
    if (path_.empty()) {
        WarnOnce("there is no home folder to keep them in");
        return false;
    }
    const std::string target = ResolveLinks(path_);
    std::string why = createFolder_ ? MakePrivateFolders(FolderOf(target)) : "";
    if (why.empty()) why = WhyUnwritable(target);
    if (why.empty()) why = RewriteLocked(target, section, key, value);
    if (why.empty()) return true;
    WarnOnce(why);
    return false;
}

std::string CSettingsFile::RewriteLocked(const std::string& target, const char* section, const char* key,
                                         int value) const {
    const CFileLock lock(target + ".lock");
    if (lock.Busy()) return "another program holds its lock file " + target + ".lock";
    if (!lock.Held()) return "its lock file " + target + ".lock cannot be opened";
    // Read again under the lock: another program may have changed the file since we last looked.
    std::string text;
    struct stat info {};
    if (stat(target.c_str(), &info) == 0) {
        const CLineReader::Result read = CLineReader::ReadAll(target, kMaxLineBytes, kMaxFileBytes, text);
        // Rewriting a file we could not read whole would lose its other settings.
        if (read != CLineReader::End) return ReasonFor(read);
    }
    CIniText ini(text);
    ini.Set(section, key, std::to_string(value));
    int error = 0;
    if (!ReplaceFile(target, ini.Text(), error)) return std::strerror(error);
    RemoveStaleTemporaries(target);
    return "";
}

std::string CSettingsFile::WhyUnwritable(const std::string& target) const {
    struct stat info {};
    if (lstat(target.c_str(), &info) == 0 && S_ISLNK(info.st_mode)) return "its symbolic links go round in a loop";
    if (stat(target.c_str(), &info) == 0) {
        if (!S_ISREG(info.st_mode)) return "it is not a regular file";
        if (!ModeAllowsWrite(info)) return "it is read-only";
    }
    const std::string folder = FolderOf(target);
    if (stat(folder.c_str(), &info) != 0 || !S_ISDIR(info.st_mode)) return "its folder does not exist";
    if (!MayWriteFolder(folder)) return "its folder is read-only";
    return "";
}

void CSettingsFile::WarnOnce(const std::string& why) {
    if (warnedUnwritable_) return;
    warnedUnwritable_ = true;
    const std::string where = path_.empty() ? "" : " to " + path_;
    std::fprintf(stderr, "vovazudor: cannot save the options%s (%s); they apply until the program ends.\n",
                 where.c_str(), why.c_str());
}
