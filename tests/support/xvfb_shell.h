#pragma once
// Whole-program tests of the window: a private Xvfb server per test, the
// program started on it, xdotool for the mouse and keys, and the window's
// pixels read back through Xlib (loaded at run time, so the tests need no
// X library at link time).

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <vector>

namespace testing_support {

inline void SleepMs(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

/// An Xvfb server of our own, on the first free display number.
class CPrivateXvfb {
public:
    CPrivateXvfb() = default;
    CPrivateXvfb(const CPrivateXvfb&) = delete;
    CPrivateXvfb& operator=(const CPrivateXvfb&) = delete;
    ~CPrivateXvfb() { Stop(); }

    /// Starts the server and waits until it accepts clients; false with the reason.
    bool Start(std::string& error, const char* screen = "1024x900x24") {
        int ready[2];
        if (pipe(ready) != 0) {
            error = "pipe failed";
            return false;
        }
        pid_ = fork();
        if (pid_ == 0) {
            close(ready[0]);
            const int devnull = open("/dev/null", O_RDWR);
            dup2(devnull, 1);
            dup2(devnull, 2);
            const std::string fd = std::to_string(ready[1]);
            execlp("Xvfb", "Xvfb", "-displayfd", fd.c_str(), "-screen", "0", screen, "-nolisten", "tcp",
                   "-noreset", static_cast<char*>(nullptr));
            _exit(127);
        }
        close(ready[1]);
        std::string number;
        pollfd p{ready[0], POLLIN, 0};
        // Xvfb writes its display number once it listens.
        while (poll(&p, 1, 20000) > 0) {
            char c;
            if (read(ready[0], &c, 1) != 1 || c == '\n') break;
            number += c;
        }
        close(ready[0]);
        if (number.empty()) {
            error = "Xvfb did not start (is the package xvfb installed?)";
            Stop();
            return false;
        }
        display_ = ":" + number;
        return true;
    }
    void Stop() {
        if (pid_ > 0) {
            kill(pid_, SIGTERM);
            waitpid(pid_, nullptr, 0);
        }
        pid_ = -1;
    }
    const std::string& Display() const { return display_; }

private:
    pid_t pid_ = -1;
    std::string display_;
};

/// Runs a shell command on display; its standard output without the final line break.
inline std::string RunOnDisplay(const std::string& display, const std::string& command) {
    const std::string full = "DISPLAY=" + display + " " + command + " 2>/dev/null";
    std::FILE* pipe = popen(full.c_str(), "r");
    if (!pipe) return "";
    std::string out;
    char buffer[256];
    while (std::fgets(buffer, sizeof buffer, pipe)) out += buffer;
    pclose(pipe);
    while (!out.empty() && (out.back() == '\n' || out.back() == '\r')) out.pop_back();
    return out;
}

/// One capture of a window's pixels, 0xRRGGBB each.
struct CWindowPixels {
    int width = 0;
    int height = 0;
    std::vector<unsigned> rgb;

    unsigned At(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
    /// Pixels in [x0, x1) x [y0, y1) for which test holds.
    template <class Test>
    int Count(int x0, int y0, int x1, int y1, Test test) const {
        int n = 0;
        for (int y = y0 < 0 ? 0 : y0; y < y1 && y < height; ++y) {
            for (int x = x0 < 0 ? 0 : x0; x < x1 && x < width; ++x) n += test(At(x, y)) ? 1 : 0;
        }
        return n;
    }
};

/// Reads window pixels with Xlib, opened at run time (SDL's own X11 library).
inline bool GrabWindow(const std::string& display, unsigned long window, CWindowPixels& out) {
    static void* xlib = dlopen("libX11.so.6", RTLD_NOW);
    if (!xlib) return false;
    using OpenFn = Display* (*)(const char*);
    using CloseFn = int (*)(Display*);
    using GetImageFn = XImage* (*)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int);
    using GeometryFn = Status (*)(Display*, Drawable, Window*, int*, int*, unsigned*, unsigned*, unsigned*,
                                  unsigned*);
    auto open = reinterpret_cast<OpenFn>(dlsym(xlib, "XOpenDisplay"));
    auto closeDisplay = reinterpret_cast<CloseFn>(dlsym(xlib, "XCloseDisplay"));
    auto getImage = reinterpret_cast<GetImageFn>(dlsym(xlib, "XGetImage"));
    auto geometry = reinterpret_cast<GeometryFn>(dlsym(xlib, "XGetGeometry"));
    if (!open || !closeDisplay || !getImage || !geometry) return false;
    Display* d = open(display.c_str());
    if (!d) return false;
    Window root;
    int x, y;
    unsigned w = 0, h = 0, border, depth;
    bool ok = geometry(d, window, &root, &x, &y, &w, &h, &border, &depth) != 0;
    XImage* image = ok ? getImage(d, window, 0, 0, w, h, ~0UL, ZPixmap) : nullptr;
    if (image) {
        out.width = static_cast<int>(w);
        out.height = static_cast<int>(h);
        out.rgb.resize(static_cast<size_t>(w) * h);
        for (unsigned row = 0; row < h; ++row) {
            for (unsigned col = 0; col < w; ++col) {
                out.rgb[static_cast<size_t>(row) * w + col] =
                    static_cast<unsigned>(image->f.get_pixel(image, static_cast<int>(col), static_cast<int>(row))) &
                    0xFFFFFFu;
            }
        }
        image->f.destroy_image(image);
    }
    closeDisplay(d);
    return image != nullptr;
}

}  // namespace testing_support
