#pragma once
// The ffmpeg program as a child process that reads raw frames from a pipe.

#include <cstddef>
#include <string>
#include <vector>

#include "app/child_process.h"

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
    /// SIGPIPE must be ignored meanwhile.
    bool Write(const void* data, std::size_t size);
    /// Ends its input and waits; true when it exited with status 0, else error names the cause.
    bool Finish(std::string& error);
    /// Stops it at once and waits; nothing of its output is to be kept.
    void Kill();

private:
    void CloseInput();

    CChildProcess process_;
    int input_ = -1;  ///< our end of its standard input
};
