#pragma once
// A program run as a child process from an argument list, never through a
// shell (names in it are the user's), in a process group of its own so that
// the terminal's Ctrl+C reaches only us and we decide how it ends. Its
// standard error goes to an anonymous file; its last line names the cause
// when the program fails.

#include <sys/types.h>

#include <string>
#include <vector>

class CChildProcess {
public:
    CChildProcess() = default;
    /// Stops a child still running (SIGKILL) and waits for it.
    ~CChildProcess();
    CChildProcess(const CChildProcess&) = delete;
    CChildProcess& operator=(const CChildProcess&) = delete;

    /// Starts program with args (after its name). input becomes its standard input and
    /// extra its descriptor 3 (-1: /dev/null and none). False with error.
    bool Start(const std::string& program, const std::vector<std::string>& args, int input, int extra,
               std::string& error);
    bool Running() const { return pid_ > 0; }
    /// Waits for it to end; true when it exited with status 0, else error names the cause.
    bool Wait(std::string& error);
    /// Whether it has ended, without waiting; then ok and error as Wait gives them.
    bool Ended(bool& ok, std::string& error);
    /// Sends it signal (no waiting).
    void Signal(int signal);
    /// Stops it at once (SIGKILL) and waits; nothing of its output is to be kept.
    void Kill();
    /// The last line it wrote to its standard error, "" for none.
    std::string LastMessage() const;
    /// Its exit status, or 128 + the signal that ended it, once it has ended.
    int ExitStatus() const { return exitStatus_; }

private:
    /// The cause of a non-zero wait status, with the program's last message when it left one.
    std::string Failure(int waitStatus) const;
    bool Reap(int waitStatus, std::string& error);

    std::string name_;
    pid_t pid_ = -1;
    int messages_ = -1;  ///< its standard error: an anonymous file
    int exitStatus_ = -1;
};
