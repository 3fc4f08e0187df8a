#pragma once
// Runs the real program in a window on a given X display for tests: a private
// copy of the executable (so its settings file is private too), state dumps on
// request, xdotool input, and PNG screenshots read back with stb_image.

#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <stb_image.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <sstream>
#include <string>
#include <thread>
#include <utility>
#include <vector>

#include "figure/vector.h"
#include "support/json_lite.h"
#include "support/program_copy.h"

namespace testing_support {

/// One point of a --dump-state file.
struct DumpedPoint {
    bool used = false, selected = false, locked = false;
    CVector position;
    CVector window;  ///< view x, y (y down) and depth, with the camera of the last frame
};

/// A parsed --dump-state file.
struct StateDump {
    long sequence = 0;
    int frameCount = 0, selectedFigure = 0, viewTop = 0, viewWidth = 0, viewHeight = 0;
    int glContexts = 0;
    std::string network;     ///< a network session's state ("waiting", "playing", ...); "" for none
    bool dragActive = false, fastForward = false, useGravity = false;
    bool pickHit = false;    ///< the press of the drag under way picked a point (not a rectangle)
    int lastMouseX = 0, lastMouseY = 0;  ///< view pixel the view last saw the pointer at during a drag
    std::string modal;       ///< open dialog, prompt or question: "about", "controls", "open", "save", "replace" or ""
    bool menuOpen = false;   ///< a menu popup is open or the keyboard is on the bar
    bool textField = false;  ///< a text field has the keyboard
    bool framesOwed = false;  ///< the program still owes frames for a UI change or queued keys
    long keyEvents = 0;      ///< key presses and releases the UI has taken
    long textChars = 0;      ///< typed characters the UI has taken
    int pointerX = -1, pointerY = -1;  ///< window pixel of the pointer as the last UI frame saw it
    bool paused = false;      ///< the player paused the world
    bool overlay = false;     ///< the controls overlay shows
    bool fullscreen = false;  ///< the window fills the screen
    double zoom = 1;          ///< the wheel's factor on the camera distance
    std::string signs;        ///< signs of the last frame, comma-separated ("paused,replay")
    std::string note;         ///< the corner's note while it shows
    long ticks = 0;           ///< updating ticks run so far
    int disabledItems = 0;    ///< items of the open menu popup shown disabled
    /// Whether the sign named shows.
    bool Shows(const std::string& sign) const { return ("," + signs + ",").find("," + sign + ",") != std::string::npos; }
    std::string exportState;  ///< the menu's export: "idle", "running", "done" or "failed"
    std::string exportPath;   ///< the video it makes
    CVector cameraEye;
    double modelView[16] = {}, projection[16] = {};
    int viewport[4] = {};
    DumpedPoint points[2][35];

    /// Mean height of figure f's used points (z grows downward).
    double MeanZ(int f) const {
        double sum = 0;
        int count = 0;
        for (const DumpedPoint& p : points[f]) {
            if (!p.used) continue;
            sum += p.position.z;
            ++count;
        }
        return count ? sum / count : 0;
    }

    /// Window pixel (top-left of the whole window = 0, 0) of point k of figure f.
    int WindowX(int f, int k) const { return static_cast<int>(points[f][k].window.x + 0.5f); }
    int WindowY(int f, int k) const { return static_cast<int>(points[f][k].window.y + 0.5f) + viewTop; }
};

/// Every point of both figures is where it was, to the bit.
inline bool SamePositions(const StateDump& a, const StateDump& b) {
    for (int f = 0; f < 2; ++f) {
        for (int k = 0; k < 35; ++k) {
            const CVector& p = a.points[f][k].position;
            const CVector& q = b.points[f][k].position;
            if (p.x != q.x || p.y != q.y || p.z != q.z) return false;
        }
    }
    return true;
}

inline bool ParseStateDump(const std::string& text, StateDump& out) {
    JsonValue root;
    JsonParser parser(text);
    if (!parser.Parse(root) || root.type != JsonValue::Object) return false;
    out.sequence = static_cast<long>(root["sequence"].Num());
    out.frameCount = root["frameCount"].Int();
    out.selectedFigure = root["selectedFigure"].Int();
    out.viewTop = root["viewTop"].Int();
    out.viewWidth = root["viewWidth"].Int();
    out.viewHeight = root["viewHeight"].Int();
    out.glContexts = root["glContexts"].Int();
    out.network = root["network"].text;
    out.dragActive = root["dragActive"].Int() != 0;
    out.fastForward = root["fastForward"].Int() != 0;
    out.useGravity = root["useGravity"].Int() != 0;
    out.lastMouseX = root["lastMouse"][0].Int();
    out.lastMouseY = root["lastMouse"][1].Int();
    out.modal = root["modal"].text;
    out.menuOpen = root["menuOpen"].Int() != 0;
    out.textField = root["textField"].Int() != 0;
    out.framesOwed = root["framesOwed"].Int() != 0;
    out.keyEvents = static_cast<long>(root["keyEvents"].Num());
    out.textChars = static_cast<long>(root["textChars"].Num());
    out.pointerX = root["pointer"][0].Int();
    out.pointerY = root["pointer"][1].Int();
    out.paused = root["paused"].Int() != 0;
    out.overlay = root["overlay"].Int() != 0;
    out.fullscreen = root["fullscreen"].Int() != 0;
    out.zoom = root["zoom"].Num();
    out.signs = root["signs"].text;
    out.note = root["note"].text;
    out.ticks = static_cast<long>(root["ticks"].Num());
    out.pickHit = root["pickHit"].Int() != 0;
    out.disabledItems = root["disabledItems"].Int();
    out.exportState = root["export"].text;
    out.exportPath = root["exportPath"].text;
    const JsonValue& eye = root["cameraEye"];
    out.cameraEye = {static_cast<float>(eye[0].Num()), static_cast<float>(eye[1].Num()),
                     static_cast<float>(eye[2].Num())};
    for (int i = 0; i < 16; ++i) {
        out.modelView[i] = root["modelView"][i].Num();
        out.projection[i] = root["projection"][i].Num();
    }
    for (int i = 0; i < 4; ++i) out.viewport[i] = root["viewport"][i].Int();
    for (int f = 0; f < 2; ++f) {
        const JsonValue& points = root["figures"][f]["points"];
        if (points.items.size() != 35) return false;
        for (int k = 0; k < 35; ++k) {
            const JsonValue& p = points[k];
            DumpedPoint& d = out.points[f][k];
            d.used = p["used"].Int() != 0;
            d.selected = p["selected"].Int() != 0;
            d.locked = p["locked"].Int() != 0;
            d.position = {static_cast<float>(p["pos"][0].Num()), static_cast<float>(p["pos"][1].Num()),
                          static_cast<float>(p["pos"][2].Num())};
            d.window = {static_cast<float>(p["window"][0].Num()), static_cast<float>(p["window"][1].Num()),
                        static_cast<float>(p["window"][2].Num())};
        }
    }
    return true;
}

inline bool ReadStateDump(const std::string& path, StateDump& out) {
    std::ifstream in(path);
    if (!in) return false;
    std::stringstream text;
    text << in.rdbuf();
    return ParseStateDump(text.str(), out);
}

/// An RGB image, top row first.
struct Image {
    int width = 0, height = 0;
    std::vector<unsigned char> rgb;
    bool Load(const std::string& path) {
        int channels = 0;
        unsigned char* data = stbi_load(path.c_str(), &width, &height, &channels, 3);
        if (!data) return false;
        rgb.assign(data, data + static_cast<std::size_t>(width) * height * 3);
        stbi_image_free(data);
        return true;
    }
    bool Contains(int x, int y) const { return x >= 0 && y >= 0 && x < width && y < height; }
    const unsigned char* At(int x, int y) const { return &rgb[(static_cast<std::size_t>(y) * width + x) * 3]; }
};

class WindowProgram {
public:
    explicit WindowProgram(std::string display) : display_(std::move(display)) {
        char pattern[] = "/tmp/vovazudor-window-XXXXXX";
        const char* dir = mkdtemp(pattern);
        dir_ = dir ? dir : "/tmp";
        exe_ = dir_ + "/vovazudor";
        CopyProgram(exe_, false);
    }
    /// Runs the executable exe where it is (an installed copy, say), with its state dump and standard
    /// error in dir, which is left in place.
    WindowProgram(std::string display, std::string exe, std::string dir)
        : display_(std::move(display)), dir_(std::move(dir)), exe_(std::move(exe)), ownsDir_(false) {}
    ~WindowProgram() {
        Stop();
        if (ownsDir_) std::system(("rm -rf '" + dir_ + "'").c_str());
    }
    WindowProgram(const WindowProgram&) = delete;
    WindowProgram& operator=(const WindowProgram&) = delete;

    const std::string& Dir() const { return dir_; }
    std::string DumpPath() const { return dir_ + "/state.json"; }

    /// An environment variable for the program, from the next Start on.
    void SetEnvironment(const std::string& name, const std::string& value) {
        environment_.emplace_back(name, value);
    }

    /// Starts the program with args (plus --dump-state into Dir()).
    bool Start(std::vector<std::string> args, bool withDump = true) {
        std::remove(DumpPath().c_str());  // a dump of an earlier run is no sign of this one
        lastSequence_ = 0;
        if (withDump) {
            args.push_back("--dump-state");
            args.push_back(DumpPath());
        }
        pid_ = fork();
        if (pid_ < 0) return false;
        if (pid_ == 0) {
            setenv("DISPLAY", display_.c_str(), 1);
            for (const auto& variable : environment_) setenv(variable.first.c_str(), variable.second.c_str(), 1);
            std::vector<char*> argv;
            argv.push_back(const_cast<char*>(exe_.c_str()));
            for (std::string& a : args) argv.push_back(const_cast<char*>(a.c_str()));
            argv.push_back(nullptr);
            const std::string err = dir_ + "/stderr.txt";
            std::freopen(err.c_str(), "w", stderr);
            execv(exe_.c_str(), argv.data());
            _exit(127);
        }
        return true;
    }

    /// Waits for the exit; the exit status, or -1 after timeoutSeconds (the program is then killed).
    int Wait(int timeoutSeconds) {
        if (pid_ <= 0) return exitStatus_;
        for (int i = 0; i < timeoutSeconds * 100; ++i) {
            int status = 0;
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
                return exitStatus_;
            }
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        Kill();
        return -1;
    }

    /// Closes the program as a window close would (it writes its final dump), and waits.
    int Stop() {
        if (pid_ <= 0) return exitStatus_;
        kill(pid_, SIGTERM);
        return Wait(20);
    }

    /// Asks for a fresh dump and reads it; false when none came within 10 s.
    /// Call it once the window is up (WindowId): the program takes the signal from then on.
    bool Dump(StateDump& out) {
        if (pid_ <= 0) return ReadStateDump(DumpPath(), out);
        const long before = lastSequence_;
        kill(pid_, SIGUSR1);
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            std::this_thread::sleep_for(std::chrono::milliseconds(5));
            if (!Running()) return false;
            if (ReadStateDump(DumpPath(), out) && out.sequence > before) {
                lastSequence_ = out.sequence;
                return true;
            }
        }
        return false;
    }

    /// Dumps until done(dump) holds, the last dump in out; false when it did not within
    /// timeoutSeconds or the program stopped answering.
    template <class Done>
    bool WaitUntil(Done done, StateDump& out, int timeoutSeconds = 30) {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(timeoutSeconds);
        while (Dump(out)) {
            if (done(static_cast<const StateDump&>(out))) return true;
            if (std::chrono::steady_clock::now() > deadline) return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(10));
        }
        return false;
    }
    template <class Done>
    bool WaitUntil(Done done, int timeoutSeconds = 30) {
        StateDump d;
        return WaitUntil(done, d, timeoutSeconds);
    }

    /// Waits until the program has drawn at least frames frames; false after about 30 s.
    bool WaitForFrames(int frames) {
        return WaitUntil([frames](const StateDump& d) { return d.frameCount >= frames; });
    }

    /// Waits until both figures have landed (figure 1 starts in the air) and come to rest, at
    /// one height, and the camera has caught up with them: all still across a few ticks. Two
    /// dumps between the same two ticks are alike whatever the figures do, so each look is
    /// compared with one taken at least kRestTicks ticks before it.
    bool WaitForFiguresAtRest() {
        constexpr long kRestTicks = 5;
        double last[2] = {0, 0};
        CVector lastEye;
        long lastTicks = -kRestTicks;
        return WaitUntil([&](const StateDump& d) {
            if (d.ticks < lastTicks + kRestTicks) return false;
            lastTicks = d.ticks;
            bool still = (d.cameraEye - lastEye).Length() < 0.02f;
            lastEye = d.cameraEye;
            for (int f = 0; f < 2; ++f) {
                still = still && std::fabs(d.MeanZ(f) - last[f]) < 0.02;
                last[f] = d.MeanZ(f);
            }
            restReport = "mean z " + std::to_string(d.MeanZ(0)) + " and " + std::to_string(d.MeanZ(1)) +
                         (still ? ", still" : ", moving") + " over " + std::to_string(kRestTicks) + " ticks";
            return still && std::fabs(d.MeanZ(1) - d.MeanZ(0)) < 0.1;
        });
    }
    /// What the last WaitForFiguresAtRest saw last: each figure's mean height, and whether all was still.
    std::string restReport;

    /// Waits until frames more frames are drawn than now, so that the ticks in between
    /// have seen every input sent before the call.
    bool WaitForMoreFrames(int frames) {
        StateDump d;
        if (!Dump(d)) return false;
        return WaitForFrames(d.frameCount + frames);
    }

    /// Key events xdotool sends for its key argument ("ctrl+s", "alt+f g"): a press and a release
    /// of every key of every chord.
    static long KeyEventsIn(const std::string& chords) {
        long keys = 0;
        bool inKey = false;
        for (const char c : chords) {
            const bool separator = c == ' ' || c == '+';
            if (!separator && !inKey) ++keys;
            inKey = !separator;
        }
        return 2 * keys;
    }

    /// Presses and releases the keys (xdotool key syntax), then waits until the UI has taken every
    /// one of those events; the dump from then in out. False when it did not within 30 s.
    bool Key(const std::string& chords, StateDump& out) {
        if (!Dump(out)) return false;
        const long expected = out.keyEvents + KeyEventsIn(chords);
        if (!Xdotool("key " + chords)) return false;
        return WaitUntil([expected](const StateDump& d) { return d.keyEvents >= expected; }, out);
    }
    bool Key(const std::string& chords) {
        StateDump d;
        return Key(chords, d);
    }

    /// Types plain ASCII text, then waits until the UI has taken every character of it.
    bool Type(const std::string& text) {
        StateDump d;
        if (!Dump(d)) return false;
        const long expected = d.textChars + static_cast<long>(text.size());
        if (!Xdotool("type '" + text + "'")) return false;
        return WaitUntil([expected](const StateDump& e) { return e.textChars >= expected; }, d);
    }

    /// Waits until the open dialog, prompt or question is modal ("" for none); the dump then in out.
    bool WaitForModal(const std::string& modal, StateDump& out) {
        return WaitUntil([&modal](const StateDump& d) { return d.modal == modal; }, out);
    }
    bool WaitForModal(const std::string& modal) {
        StateDump d;
        return WaitForModal(modal, d);
    }

    /// The program has not exited yet.
    bool Running() {
        if (pid_ <= 0) return false;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) != pid_) return true;
        pid_ = -1;
        exitStatus_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status);
        return false;
    }

    /// Runs xdotool on the program's display; true when it succeeded.
    bool Xdotool(const std::string& args) const {
        const std::string command = "DISPLAY=" + display_ + " xdotool " + args + " >/dev/null 2>&1";
        return std::system(command.c_str()) == 0;
    }

    /// The program window's id for xdotool, found by its title; "" when none shows.
    std::string WindowId() {
        // Polled rather than xdotool's --sync: a program that exits first ends the wait at once,
        // and a machine under load gets a minute.
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        for (;;) {
            const std::string id = SearchWindow();
            if (!id.empty() || !Running() || std::chrono::steady_clock::now() > deadline) return id;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    /// The window of this very process, when several programs share the display; "" when none shows.
    std::string OwnWindowId() {
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(60);
        const std::string command = "DISPLAY=" + display_ + " xdotool search --all --pid " + std::to_string(pid_) +
                                    " --name '^Vovazudor$' 2>/dev/null";
        for (;;) {
            const std::string id = FirstWindowId(command);
            if (!id.empty() || !Running() || std::chrono::steady_clock::now() > deadline) return id;
            std::this_thread::sleep_for(std::chrono::milliseconds(100));
        }
    }

    std::string Stderr() const {
        std::ifstream in(dir_ + "/stderr.txt");
        std::stringstream text;
        text << in.rdbuf();
        return text.str();
    }

private:
    /// The id of a window named Vovazudor on the display, or "".
    std::string SearchWindow() const {
        return FirstWindowId("DISPLAY=" + display_ + " xdotool search --name '^Vovazudor$' 2>/dev/null");
    }

    /// The first window id an xdotool search command prints, or "".
    static std::string FirstWindowId(const std::string& command) {
        std::string id;
        if (FILE* p = popen(command.c_str(), "r")) {
            char line[64];
            if (fgets(line, sizeof line, p)) id = line;
            pclose(p);
        }
        while (!id.empty() && (id.back() == '\n' || id.back() == ' ')) id.pop_back();
        return id;
    }

    void Kill() {
        if (pid_ > 0) {
            kill(pid_, SIGKILL);
            int status = 0;
            waitpid(pid_, &status, 0);
        }
        pid_ = -1;
    }

    std::string display_;
    std::string dir_;
    std::string exe_;
    bool ownsDir_ = true;
    std::vector<std::pair<std::string, std::string>> environment_;
    pid_t pid_ = -1;
    int exitStatus_ = -1;
    long lastSequence_ = 0;
};

/// A short gap between two input events, so a player's motion reaches the program as several events.
inline void Pause(int ms) { std::this_thread::sleep_for(std::chrono::milliseconds(ms)); }

/// Polls cond about every 50 ms until it holds or about ten seconds have passed.
template <class Cond>
bool WaitUntil(Cond cond) {
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (std::chrono::steady_clock::now() < deadline) {
        if (cond()) return true;
        Pause(50);
    }
    return cond();
}

}  // namespace testing_support
