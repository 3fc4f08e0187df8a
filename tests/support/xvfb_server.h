#pragma once
// A private X server for window tests: each fixture starts its own Xvfb on a
// free display number, so tests run in parallel and need no outer DISPLAY.
//
//   testing_support::XvfbServer x;
//   ASSERT_TRUE(x.start());
//   setenv("DISPLAY", x.display().c_str(), 1);   // or pass it to a child
//   ...
//   x.stop();                                    // also done by the destructor

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <string>

namespace testing_support {

class XvfbServer {
public:
    XvfbServer() = default;
    ~XvfbServer() { stop(); }
    XvfbServer(const XvfbServer&) = delete;
    XvfbServer& operator=(const XvfbServer&) = delete;

    /// Starts Xvfb with one screen of that geometry (WIDTHxHEIGHTxDEPTH); true once it accepts clients.
    bool start(const std::string& screen = "1280x1024x24") {
        stop();
        int fds[2];
        if (pipe(fds) != 0) return false;
        pid_ = fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            close(fds[0]);
            const int quiet = open("/dev/null", O_WRONLY);
            if (quiet >= 0) {
                dup2(quiet, STDOUT_FILENO);
                dup2(quiet, STDERR_FILENO);
            }
            const std::string fd = std::to_string(fds[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen.c_str(), "-nolisten",
                   "tcp", "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(fds[1]);
        // Xvfb writes the display number once it is ready for connections.
        std::string number;
        pollfd p{fds[0], POLLIN, 0};
        while (poll(&p, 1, 20000) > 0) {
            char c = 0;
            if (read(fds[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(fds[0]);
        if (number.empty()) {
            stop();
            return false;
        }
        display_ = ":" + number;
        return true;
    }

    /// The DISPLAY value of the server, e.g. ":3".
    const std::string& display() const { return display_; }

    void stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        pid_ = -1;
        display_.clear();
    }

private:
    pid_t pid_ = -1;
    std::string display_;
};

}  // namespace testing_support
