/*
 * Runs one child at a time: Start spawns it, and Wait or Ended collects it through Reap, which
 * stores the exit status and builds the error text. pid_ is the shared state: positive from a
 * successful Start until the child is collected, -1 otherwise. The message file outlives the
 * child, so LastMessage still works after the end, until the next Start or the destructor closes
 * it.
 */
#include "app/child_process.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

extern char** environ;

namespace {

/// The last non-empty line of text, without its newline.
std::string LastLine(const std::string& text) {
    // For "a\nb\n\n" end is 2, the newline before it is at 1, and the result is "b".
    const std::size_t end = text.find_last_not_of("\r\n \t");
    if (end == std::string::npos) return "";
    const std::size_t newline = text.find_last_of('\n', end);
    const std::size_t start = newline == std::string::npos ? 0 : newline + 1;
    return text.substr(start, end + 1 - start);
}

std::string BaseName(const std::string& path) {
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

}  // namespace

CChildProcess::~CChildProcess() {
    Kill();
    if (messages_ >= 0) close(messages_);
}

bool CChildProcess::Start(const std::string& program, const std::vector<std::string>& args, int input, int extra,
                          std::string& error) {
    name_ = BaseName(program);
    // A fresh file for each run: the child shares its offset, so it cannot be emptied under it.
    if (messages_ >= 0) close(messages_);
    // If this fails, messages_ is -1: the child still runs, with its standard error sent to
    // /dev/null.
    messages_ = memfd_create("child-messages", MFD_CLOEXEC);
    std::vector<std::string> words{program};
    words.insert(words.end(), args.begin(), args.end());
    std::vector<char*> argv;
    // argv points into words, so words must not change before the spawn.
    for (std::string& w : words) argv.push_back(w.data());
    argv.push_back(nullptr);

    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    if (input >= 0) {
        posix_spawn_file_actions_adddup2(&actions, input, STDIN_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDIN_FILENO, "/dev/null", O_RDONLY, 0);
    }
    posix_spawn_file_actions_addopen(&actions, STDOUT_FILENO, "/dev/null", O_WRONLY, 0);
    if (messages_ >= 0) {
        posix_spawn_file_actions_adddup2(&actions, messages_, STDERR_FILENO);
    } else {
        posix_spawn_file_actions_addopen(&actions, STDERR_FILENO, "/dev/null", O_WRONLY, 0);
    }
    // The actions run in order. This one comes last because messages_ may itself be descriptor 3
    // and must be copied to standard error before 3 is replaced.
    if (extra >= 0) posix_spawn_file_actions_adddup2(&actions, extra, 3);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    // Default handling of what we catch or ignore while it runs.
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
    // posix_spawn returns the error number itself, and pid_ is unspecified after a failure, hence
    // the reset.
    if (spawned != 0) {
        pid_ = -1;
        error = "cannot start " + program + ": " + std::strerror(spawned);
        return false;
    }
    return true;
}

bool CChildProcess::Reap(int waitStatus, std::string& error) {
    // Once collected, the process number may be reused by the system, so it must not be signalled
    // again. Death by SIGKILL (9) is stored as 137.
    pid_ = -1;
    exitStatus_ = WIFEXITED(waitStatus) ? WEXITSTATUS(waitStatus) : 128 + WTERMSIG(waitStatus);
    if (WIFEXITED(waitStatus) && WEXITSTATUS(waitStatus) == 0) return true;
    error = Failure(waitStatus);
    return false;
}

bool CChildProcess::Wait(std::string& error) {
    if (pid_ < 0) return exitStatus_ == 0;
    int status = 0;
    while (waitpid(pid_, &status, 0) < 0) {
        // A signal handler can interrupt the wait, which is then simply repeated; another error
        // means there is no child left to collect.
        if (errno != EINTR) {
            pid_ = -1;
            error = name_ + " was lost: " + std::strerror(errno);
            return false;
        }
    }
    return Reap(status, error);
}

bool CChildProcess::Ended(bool& ok, std::string& error) {
    // Only the call that collects the child sets ok and error; later calls return true and leave
    // both alone.
    if (pid_ < 0) return true;
    int status = 0;
    if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
    ok = Reap(status, error);
    return true;
}

void CChildProcess::Signal(int signal) {
    // The guard matters: kill with -1 would signal every process we are allowed to reach.
    if (pid_ > 0) kill(pid_, signal);
}

void CChildProcess::Kill() {
    if (pid_ <= 0) return;
    kill(pid_, SIGKILL);
    std::string ignored;
    Wait(ignored);
}

std::string CChildProcess::LastMessage() const {
    if (messages_ < 0) return "";
    // Only the end matters; a chatty program's start is skipped.
    const off_t size = lseek(messages_, 0, SEEK_END);
    // With 10000 bytes written, reading starts at 5904. pread leaves the offset alone; the child
    // shares it, and a plain read from an earlier position would move where it writes next.
    const off_t from = size > 4096 ? size - 4096 : 0;
    std::string text(static_cast<std::size_t>(size > from ? size - from : 0), '\0');
    const ssize_t n = pread(messages_, text.data(), text.size(), from);
    text.resize(n > 0 ? static_cast<std::size_t>(n) : 0);
    return LastLine(text);
}

std::string CChildProcess::Failure(int waitStatus) const {
    const std::string cause =
        WIFEXITED(waitStatus)
            ? name_ + " failed with exit status " + std::to_string(WEXITSTATUS(waitStatus))
            : name_ + " was killed by signal " + std::to_string(WTERMSIG(waitStatus)) + " (" +
                  strsignal(WTERMSIG(waitStatus)) + ")";
    const std::string last = LastMessage();
    return last.empty() ? cause : cause + ": " + last;
}
