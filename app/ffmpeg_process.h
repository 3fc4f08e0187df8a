#pragma once
// The ffmpeg program as a child process that reads raw frames from a pipe.
// It is started from an argument list, never through a shell (the output
// name is the user's), in a process group of its own so that the terminal's
// Ctrl+C reaches only us and we decide how it ends. Its messages go to an
// anonymous file; the last one names the cause when it fails.

#include <sys/types.h>

#include <cstddef>
#include <string>
#include <vector>

class CFfmpegProcess {
public:
    /// The Debian package that holds the program, for the message when it is missing.
    static constexpr const char* kPackage = "ffmpeg";

    /// The ffmpeg executable found on PATH; empty when there is none.
    static std::string Find();

    CFfmpegProcess() = default;
    ~CFfmpegProcess();
    CFfmpegProcess(const CFfmpegProcess&) = delete;
    CFfmpegProcess& operator=(const CFfmpegProcess&) = delete;

    /// Starts program with args (after its name); its standard input is our pipe. False with error.
    bool Start(const std::string& program, const std::vector<std::string>& args, std::string& error);
    /// Writes all of data to its input; false when it stopped reading (Finish then says why).
    bool Write(const void* data, std::size_t size);
    /// Ends its input and waits; true when it exited with status 0, else error names the cause.
    bool Finish(std::string& error);
    /// Stops it at once (SIGKILL) and waits; nothing of its output is to be kept.
    void Kill();

private:
    /// The cause of a non-zero wait status, with ffmpeg's last message when it left one.
    std::string Failure(int waitStatus) const;
    /// Waits for the child; its wait status.
    int Wait();

    pid_t pid_ = -1;
    int input_ = -1;     ///< our end of its standard input
    int messages_ = -1;  ///< its standard error: an anonymous file
};
