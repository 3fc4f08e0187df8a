/*
 * Runs the program itself as a child that turns a recording into a video, and follows it without
 * blocking. Start picks a free name, opens a pipe and launches the child. Poll, called repeatedly
 * while it runs, drains the pipe into done_ and total_ and, once the process ends, settles the
 * state as Done or Failed. A finished job can be started again; a running one refuses.
 */
#include "app/export_job.h"

#include <fcntl.h>
#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

namespace {

/// What the menu makes: H.264 in MP4 plays nearly everywhere.
constexpr const char* kMenuExtension = ".mp4";
/// Names tried before giving up: -2 to -99.
constexpr int kNameAttempts = 99;
/// The file descriptor the child writes its progress to.
constexpr int kChildProgressFd = 3;

// lstat does not follow links, so a dangling symlink counts as taken too.
bool Exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

}  // namespace

std::string ExportPathFor(const std::string& recordingPath) {
    std::string base = recordingPath;
    const std::size_t slash = base.rfind('/');
    const std::size_t dot = base.rfind('.');
    // The dot must be in the file name and not its first character: /a.b/rec and /a/.rec stay
    // whole, /a/x.rec becomes /a/x.
    if (dot != std::string::npos && (slash == std::string::npos || dot > slash + 1)) base.erase(dot);
    for (int attempt = 1; attempt <= kNameAttempts; ++attempt) {
        const std::string path = base + (attempt > 1 ? "-" + std::to_string(attempt) : "") + kMenuExtension;
        if (!Exists(path)) return path;
    }
    return base + kMenuExtension;  // the export then says the file exists
}

CExportJob::~CExportJob() {
    if (process_.Running()) {
        process_.Signal(SIGTERM);
        std::string ignored;
        process_.Wait(ignored);
    }
    if (progress_ >= 0) close(progress_);
}

bool CExportJob::Start(const std::string& program, const std::string& recordingPath, std::string& error) {
    if (Running()) {
        error = "an export is running";
        return false;
    }
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe: ") + std::strerror(errno);
        return false;
    }
    output_ = ExportPathFor(recordingPath);
    const bool started =
        process_.Start(program, {"--replay", recordingPath, "--export", output_, "--progress-fd",
                                 std::to_string(kChildProgressFd)},
                       -1, ends[1], error);
    close(ends[1]);
    if (!started) {
        close(ends[0]);
        return false;
    }
    // The pipe of an earlier run stays open until here, as Poll does not close it.
    if (progress_ >= 0) close(progress_);
    progress_ = ends[0];
    // Without this the read in ReadProgress would wait for the child and stall the caller.
    fcntl(progress_, F_SETFL, fcntl(progress_, F_GETFL) | O_NONBLOCK);
    pending_.clear();
    done_ = total_ = 0;
    error_.clear();
    state_ = State::Running;
    return true;
}

bool CExportJob::ReadProgress() {
    char block[512];
    ssize_t n = 0;
    while ((n = read(progress_, block, sizeof block)) > 0) pending_.append(block, static_cast<std::size_t>(n));
    bool changed = false;
    // A line is taken once its newline is there: if the pipe held 10 520, a newline and 20 5,
    // done_ becomes 10 and total_ 520, while 20 5 stays in pending_ until its rest arrives.
    for (std::size_t end; (end = pending_.find('\n')) != std::string::npos; pending_.erase(0, end + 1)) {
        long done = 0, total = 0;
        if (std::sscanf(pending_.c_str(), "%ld %ld", &done, &total) == 2 && (done != done_ || total != total_)) {
            done_ = done;
            total_ = total;
            changed = true;
        }
    }
    return changed;
}

bool CExportJob::Poll() {
    if (!Running()) return false;
    bool changed = ReadProgress();
    bool ok = false;
    std::string failure;
    if (!process_.Ended(ok, failure)) return changed;
    // The child may have written between the first read and its end, so the pipe is read once
    // more.
    ReadProgress();
    state_ = ok ? State::Done : State::Failed;
    if (!ok) {
        // The child's own line says what went wrong; the wait status only when it left none.
        const std::string line = process_.LastMessage();
        const std::string prefix = "vovazudor: ";
        error_ = line.empty() ? failure : line.compare(0, prefix.size(), prefix) == 0 ? line.substr(prefix.size()) : line;
    }
    return true;
}
