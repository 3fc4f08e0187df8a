/*
 * Finds ffmpeg, starts it with a pipe as its standard input and feeds it bytes. The order is
 * Start, Write as often as needed, then Finish for a complete result or Kill to drop it. The
 * destructor kills, so a run left early does not go on alone.
 */
#include "app/ffmpeg_process.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <cstring>

namespace {

bool IsExecutableFile(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string CFfmpegProcess::Find() {
    const char* path = std::getenv("PATH");
    const std::string dirs = path && *path ? path : "/usr/local/bin:/usr/bin:/bin";
    std::size_t start = 0;
    // The <= lets a trailing colon yield its empty entry: in "/bin:" start reaches 5, the length.
    while (start <= dirs.size()) {
        std::size_t end = dirs.find(':', start);
        if (end == std::string::npos) end = dirs.size();
        // An empty entry means the current folder, as for the shell.
        const std::string dir = end > start ? dirs.substr(start, end - start) : ".";
        if (IsExecutableFile(dir + "/ffmpeg")) return dir + "/ffmpeg";
        start = end + 1;
    }
    return "";
}

CFfmpegProcess::~CFfmpegProcess() { Kill(); }

bool CFfmpegProcess::Start(const std::string& program, const std::vector<std::string>& args, std::string& error) {
    int ends[2];
    if (pipe2(ends, O_CLOEXEC) != 0) {
        error = std::string("cannot make a pipe to ffmpeg: ") + std::strerror(errno);
        return false;
    }
    const bool started = process_.Start(program, args, ends[0], -1, error);
    // If we kept the read end, a write after ffmpeg died could block on a full pipe and would not
    // fail with EPIPE.
    close(ends[0]);
    if (!started) {
        close(ends[1]);
        return false;
    }
    input_ = ends[1];
    return true;
}

bool CFfmpegProcess::Write(const void* data, std::size_t size) {
    const char* bytes = static_cast<const char*>(data);
    while (size > 0) {
        const ssize_t n = write(input_, bytes, size);
        if (n < 0) {
            if (errno == EINTR) continue;
            return false;  // EPIPE: it ended
        }
        bytes += n;
        size -= static_cast<std::size_t>(n);
    }
    return true;
}

void CFfmpegProcess::CloseInput() {
    if (input_ >= 0) close(input_);
    // Marks it closed, so Kill after Finish cannot close a descriptor number that has been reused.
    input_ = -1;
}

bool CFfmpegProcess::Finish(std::string& error) {
    // ffmpeg reads until its input ends, so waiting first would hang both.
    CloseInput();
    return process_.Wait(error);
}

void CFfmpegProcess::Kill() {
    CloseInput();
    process_.Kill();
}
