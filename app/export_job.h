#pragma once
// The menu's export: the program itself, run as a child process with
// --replay REC --export OUT, so the window plays on while it works (SDL runs
// one video driver per process: the window's, not the off-screen one). Its
// progress comes back as "DONE TOTAL" lines on a pipe; its one line of
// failure from its standard error.

#include <string>

#include "app/child_process.h"

class CExportJob {
public:
    enum class State { Idle, Running, Done, Failed };

    CExportJob() = default;
    /// An export still running is stopped (SIGTERM: it removes its partial file) and waited for.
    ~CExportJob();
    CExportJob(const CExportJob&) = delete;
    CExportJob& operator=(const CExportJob&) = delete;

    /// Starts program on the recording, to the free name ExportPathFor gives; false with error.
    bool Start(const std::string& program, const std::string& recordingPath, std::string& error);
    /// Takes the progress sent so far and notices the end; true when anything shown changed.
    bool Poll();

    State Status() const { return state_; }
    bool Running() const { return state_ == State::Running; }
    /// Ticks done and all of them, as last reported.
    long Done() const { return done_; }
    long Total() const { return total_; }
    const std::string& OutputPath() const { return output_; }
    /// The export's own line of failure, without the program's name.
    const std::string& Error() const { return error_; }

private:
    /// Reads what the pipe holds; keeps the last whole line's numbers.
    bool ReadProgress();

    CChildProcess process_;
    int progress_ = -1;  ///< our end of the progress pipe, non-blocking
    std::string pending_;
    State state_ = State::Idle;
    long done_ = 0, total_ = 0;
    std::string output_;
    std::string error_;
};

/// The video's path beside the recording: its name with ".mp4" for ".rec", or with "-2.mp4" and
/// on when that is taken.
std::string ExportPathFor(const std::string& recordingPath);
