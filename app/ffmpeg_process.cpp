#include "app/ffmpeg_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

extern char** environ;

namespace {

bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

/// The last non-empty line of text, without its newline.
std::string LastLine(const std::string& text) {
    const std::size_t end = text.find_last_not_of("\r\n \t");
    if (end == std::string::npos) return "";
    const std::size_t newline = text.find_last_of('\n', end);
    const std::size_t start = newline == std::string::npos ? 0 : newline + 1;
    return text.substr(start, end + 1 - start);
}

}  // namespace

std::string CFfmpegProcess::Find() {
    const char* path = std::getenv("PATH");
    const std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
        const std::string candidate = dir + "/ffmpeg";
        if (IsExecutableFile(candidate)) return candidate;
        start = end + 1;
    }
    return "";
}

CFfmpegProcess::~CFfmpegProcess() { Kill(); }

bool CFfmpegProcess::Start(const std::string& program, const std::vector<std::string>& args, std::string& error) {
    int pipeEnds[2];
    if (pipe2(pipeEnds, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe to ffmpeg: ") + std::strerror(errno);
        return false;
    }
    messages_ = memfd_create("ffmpeg-messages", MFD_CLOEXEC);
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, pipeEnds[0], STDIN_FILENO);
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (messages_ >= 0) {
        posix_spawn_file_actions_adddup2(&actions, messages_, STDERR_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Its own process group: the terminal's Ctrl+C must not end it before we have decided.
    // Default signal handling, whatever we ignore (SIGPIPE).
    sigset_t defaults;
    sigemptyset(&defaults);
    sigaddset(&defaults, SIGPIPE);
    sigaddset(&defaults, SIGINT);
    sigaddset(&defaults, SIGTERM);
    posix_spawnattr_setsigdefault(&attributes, &defaults);
    posix_spawnattr_setpgroup(&attributes, 0);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETPGROUP | POSIX_SPAWN_SETSIGDEF);
    const int spawned = posix_spawn(&pid_, program.c_str(), &actions, &attributes, argv.data(), environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    close(pipeEnds[0]);
    if (spawned != 0) {
        pid_ = -1;
        close(pipeEnds[1]);
        error = "cannot start " + program + ": " + std::strerror(spawned);
        return false;
    }
    input_ = pipeEnds[1];
    return true;
}

bool CFfmpegProcess::Write(const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(input_, bytes, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;  // EPIPE: it ended; SIGPIPE is ignored while exporting
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

int CFfmpegProcess::Wait() {
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {
    }
    pid_ = -1;
    return status;
}

bool CFfmpegProcess::Finish(std::string& error) {
    if (input_ >= 0) close(input_);
    input_ = -1;
    if (pid_ < 0) return true;
    const int status = Wait();
    if (WIFEXITED(status) && WEXITSTATUS(status) == 0) return true;
    error = Failure(status);
    return false;
}

void CFfmpegProcess::Kill() {
    if (input_ >= 0) close(input_);
    input_ = -1;
    if (pid_ > 0) {
        kill(pid_, SIGKILL);
        Wait();
    }
    if (messages_ >= 0) close(messages_);
    messages_ = -1;
}

std::string CFfmpegProcess::Failure(int waitStatus) const {
    std::string cause = WIFEXITED(waitStatus)
                            ? "ffmpeg failed with exit status " + std::to_string(WEXITSTATUS(waitStatus))
                            : "ffmpeg was killed by signal " + std::to_string(WTERMSIG(waitStatus)) + " (" +
                                  strsignal(WTERMSIG(waitStatus)) + ")";
    if (messages_ < 0) return cause;
    std::string text;
    char block[4096];
    ssize_t n = 0;
    off_t offset = 0;
    while ((n = pread(messages_, block, sizeof block, offset)) > 0) {
        text.append(block, static_cast<std::size_t>(n));
        offset += n;
        if (text.size() > 65536) text.erase(0, text.size() - 4096);  // only the end matters
    }
    const std::string last = LastLine(text);
    return last.empty() ? cause : cause + ": " + last;
}
