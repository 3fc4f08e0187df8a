// A live session in the real window, played through X events with --record,
// and its recording replayed: headless, in the window at the recorded rate,
// and as a timed demo. Each replay must end in the world the session ended
// in, every float bit for bit.

#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <regex>
#include <sstream>
#include <string>
#include <vector>

#include "session/recording.h"
#include "support/trace_reader.h"
#include "support/window_program.h"
#include "support/world_state.h"
#include "support/xvfb_server.h"

namespace {

using testing_support::FirstDifference;
using testing_support::Pause;
using testing_support::ReadWorldState;
using testing_support::StateDump;
using testing_support::WindowProgram;
using testing_support::WorldState;
using testing_support::XvfbServer;

std::string ReadText(const std::string& path) {
    std::ifstream in(path, std::ios::binary);
    std::stringstream text;
    text << in.rdbuf();
    return text.str();
}

/// Runs a shell command on display and returns its standard output; status through *status.
std::string RunOnDisplay(const std::string& display, const std::string& command, int* status) {
    FILE* p = popen(("DISPLAY=" + display + " " + command + " 2>/dev/null").c_str(), "r");
    std::string out;
    if (!p) return out;
    char buffer[512];
    while (fgets(buffer, sizeof buffer, p)) out += buffer;
    const int raw = pclose(p);
    *status = WIFEXITED(raw) ? WEXITSTATUS(raw) : -1;
    return out;
}

/// Lines of the recording of the given kind ("place", "lock", ...): the second word.
int CountKind(const std::string& recording, const std::string& kind) {
    std::istringstream in(recording);
    std::string line;
    int n = 0;
    while (std::getline(in, line)) {
        std::istringstream words(line);
        std::string tick, word;
        if (words >> tick >> word && word == kind) ++n;
    }
    return n;
}

class RecordReplayWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(server_.start()) << "cannot start Xvfb";
        program_ = std::make_unique<WindowProgram>(server_.display());
        char pattern[] = "/tmp/vovazudor-recordings-XXXXXX";
        ASSERT_NE(mkdtemp(pattern), nullptr);
        dir_ = pattern;
        recording_ = dir_ + "/session.rec";
    }
    void TearDown() override {
        program_.reset();
        std::system(("rm -rf '" + dir_ + "'").c_str());
    }

    /// The state from a fresh dump of the running program.
    WorldState Now() {
        StateDump d;
        EXPECT_TRUE(program_->Dump(d));
        WorldState w;
        EXPECT_TRUE(ReadWorldState(program_->DumpPath(), w));
        return w;
    }
    StateDump Picture() {
        StateDump d;
        EXPECT_TRUE(program_->Dump(d));
        return d;
    }
    /// Waits until at least n more ticks have run: the world has seen what was sent.
    void WaitTicks(long n) {
        const long start = Now().ticks;
        for (int i = 0; i < 300 && Now().ticks < start + n; ++i) Pause(50);
        EXPECT_GE(Now().ticks, start + n) << "the world stopped ticking";
    }
    /// Chooses an item of the file menu by its access key, waiting for the popup to open and close.
    void FileMenuKey(const std::string& key) {
        X("keydown alt+f");
        for (int i = 0; i < 200 && !Now().modal; ++i) Pause(50);
        X("keyup alt+f");
        ASSERT_TRUE(Now().modal) << "the file menu did not open";
        X("keydown " + key);
        for (int i = 0; i < 200 && Now().modal; ++i) Pause(50);
        X("keyup " + key);
        ASSERT_FALSE(Now().modal) << "'" << key << "' did not choose an item";
    }
    void X(const std::string& args) { ASSERT_TRUE(program_->Xdotool(args)) << args; }
    void MoveTo(int x, int y) { X("mousemove --window " + window_ + " " + std::to_string(x) + " " + std::to_string(y)); }
    void DragTo(int fromX, int fromY, int toX, int toY) {
        for (int i = 1; i <= 8; ++i) {
            MoveTo(fromX + (toX - fromX) * i / 8, fromY + (toY - fromY) * i / 8);
            WaitTicks(1);
        }
    }

    /// The live session: keys, a kick, a grab, a drag, a lock, a rectangle, a Shift+drag, gravity off.
    void PlaySession() {
        ASSERT_TRUE(program_->Start({"--record", recording_}));
        window_ = program_->WindowId();
        ASSERT_FALSE(window_.empty()) << program_->Stderr();
        ASSERT_TRUE(program_->WaitForFrames(60));

        X("keydown Left");
        WaitTicks(25);
        X("keyup Left keydown Up");
        WaitTicks(10);
        X("keyup Up keydown x");  // kick
        WaitTicks(10);
        X("keyup x keydown a");  // grab
        WaitTicks(10);
        X("keyup a");

        // The figures sway and the camera follows: a press may miss, so each is tried again.
        bool dragged = false;
        for (int attempt = 0; attempt < 6 && !dragged; ++attempt) {
            const StateDump d = Picture();
            const int x = d.WindowX(1, 2), y = d.WindowY(1, 2);  // figure 1's head, dragged
            MoveTo(x, y);
            X("mousedown 1");
            WaitTicks(1);
            dragged = Now().points[1][2].selected;
            if (dragged) DragTo(x, y, x + 50, y - 30);
            X("mouseup 1");
            WaitTicks(2);
        }
        ASSERT_TRUE(dragged) << "figure 1's head was never picked";

        bool locked = false;
        for (int attempt = 0; attempt < 6 && !locked; ++attempt) {
            const StateDump d = Picture();
            MoveTo(d.WindowX(0, 0), d.WindowY(0, 0));  // figure 0's pelvis, locked
            X("keydown ctrl");
            X("mousedown 1");
            WaitTicks(1);
            X("mouseup 1");
            X("keyup ctrl");
            WaitTicks(2);
            locked = Now().points[0][0].locked;
        }
        ASSERT_TRUE(locked) << "figure 0's pelvis was never locked";

        StateDump d = Picture();
        const int splitY = (d.WindowY(0, 2) + d.WindowY(0, 0)) / 2;  // a rectangle over figure 0's top half
        MoveTo(2, d.viewTop + 3);
        X("mousedown 1");
        DragTo(2, d.viewTop + 3, d.viewWidth - 2, splitY);
        X("mouseup 1");
        WaitTicks(5);

        d = Picture();
        const int x = d.WindowX(1, 0), y = d.WindowY(1, 0);  // figure 1, moved whole with Shift
        MoveTo(x, y);
        X("mousedown 1 keydown shift");
        DragTo(x, y, x - 80, y);
        X("mouseup 1 keyup shift");
        WaitTicks(5);

        FileMenuKey("g");  // gravity off from the menu
        for (int i = 0; i < 100 && Now().gravity != 0; ++i) Pause(50);
        ASSERT_EQ(Now().gravity, 0) << "the menu did not turn gravity off";
        WaitTicks(10);

        ASSERT_EQ(program_->Stop(), 0) << program_->Stderr();
        ASSERT_TRUE(ReadWorldState(program_->DumpPath(), live_));
    }

    XvfbServer server_;
    std::unique_ptr<WindowProgram> program_;
    std::string window_;
    std::string dir_;
    std::string recording_;
    WorldState live_;
};

TEST_F(RecordReplayWindow, ASessionReplaysBitForBitHeadlessInTheWindowAndAsATimedDemo) {
    PlaySession();
    if (HasFatalFailure()) return;
    const std::string text = ReadText(recording_);
    ASSERT_EQ(text.rfind("version Vovazudor Version", 0), 0u) << "the header names the version";
    for (const char* kind : {"drag", "figure", "select", "lock", "place", "move", "gravity", "tick", "end"}) {
        EXPECT_GT(CountKind(text, kind), 0) << "the session left no '" << kind << "' line";
    }
    for (const char* key : {" 1 left", " 1 up", " 1 x", " 1 a", " shift"}) {
        EXPECT_NE(text.find(key), std::string::npos) << "no line holds '" << key << "'";
    }

    // Headless, to the same tick.
    const std::string headless = program_->Dir() + "/headless.json";
    const testing_support::RunResult run = testing_support::RunProgram(
        "--simulate all --input '" + recording_ + "' --dump-state '" + headless + "'", program_->Dir() + "/run");
    ASSERT_EQ(run.status, 0) << run.err;
    EXPECT_EQ(run.err, "");
    WorldState replayed;
    ASSERT_TRUE(ReadWorldState(headless, replayed));
    EXPECT_GT(replayed.ticks, 100);
    EXPECT_EQ(FirstDifference(live_, replayed), "");

    // In the window at the recorded rate, while the keyboard and the mouse try to steer.
    program_ = std::make_unique<WindowProgram>(server_.display());
    ASSERT_TRUE(program_->Start({"--replay", recording_}));
    window_ = program_->WindowId();
    ASSERT_FALSE(window_.empty()) << program_->Stderr();
    X("keydown Right");
    MoveTo(400, 500);
    X("click 1");
    // The replay's end writes the first dump of this run.
    WorldState inWindow;
    for (int i = 0; i < 1200 && !ReadWorldState(program_->DumpPath(), inWindow); ++i) Pause(50);
    X("keyup Right");
    ASSERT_EQ(inWindow.ticks, live_.ticks) << "the replay did not end within a minute";
    EXPECT_EQ(FirstDifference(live_, inWindow), "");
    WorldState goingOn = Now();
    for (int i = 0; i < 200 && goingOn.ticks <= live_.ticks; ++i, Pause(50)) goingOn = Now();
    EXPECT_GT(goingOn.ticks, live_.ticks) << "after the replay the world goes on live";
    EXPECT_EQ(goingOn.replaying, 0);
    ASSERT_EQ(program_->Stop(), 0) << program_->Stderr();

    // As a timed demo: ungated, every frame drawn, one line at the end.
    program_ = std::make_unique<WindowProgram>(server_.display());
    const std::string demoDump = program_->Dir() + "/demo.json";
    int status = -1;
    const std::string out = RunOnDisplay(server_.display(),
                                         "'" + program_->Dir() + "/vovazudor' --replay '" + recording_ +
                                             "' --timedemo --dump-state '" + demoDump + "'",
                                         &status);
    EXPECT_EQ(status, 0);
    EXPECT_TRUE(std::regex_match(out, std::regex("timedemo: [0-9]+ frames, [0-9.]+ seconds, mean [0-9.]+ ms, "
                                                 "worst [0-9.]+ ms\n")))
        << out;
    WorldState demo;
    ASSERT_TRUE(ReadWorldState(demoDump, demo));
    EXPECT_EQ(FirstDifference(live_, demo), "");
}

TEST_F(RecordReplayWindow, ATimedDemoOfAThousandUpdatesPrintsItsLine) {
    // 520 ticks with fast-forward: 1040 updates, recorded headless from a script.
    {
        std::ofstream(dir_ + "/script.txt") << "1 200 1 left\n150 400 2 right b3\n300 360 1 x\n400 520 1 up a\n";
    }
    const testing_support::RunResult recorded = testing_support::RunProgram(
        "--simulate 520 --input '" + dir_ + "/script.txt' --record '" + recording_ + "'", dir_ + "/run");
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    int status = -1;
    const std::string out = RunOnDisplay(
        server_.display(), "'" + program_->Dir() + "/vovazudor' --replay '" + recording_ + "' --timedemo", &status);
    EXPECT_EQ(status, 0);
    std::smatch line;
    ASSERT_TRUE(std::regex_match(out, line, std::regex("timedemo: ([0-9]+) frames, ([0-9.]+) seconds, mean ([0-9.]+) "
                                                       "ms, worst ([0-9.]+) ms\n")))
        << out;
    EXPECT_EQ(line[1].str(), "520") << "one frame per tick, every one drawn";
    EXPECT_LE(std::stod(line[3].str()), std::stod(line[4].str())) << "the mean is not above the worst";
}

TEST_F(RecordReplayWindow, EscapeEndsAReplayAndTheKeyboardSteersAgain) {
    // Forty seconds of two figures standing still.
    const testing_support::RunResult recorded =
        testing_support::RunProgram("--simulate 2000 --record '" + recording_ + "'", dir_ + "/run");
    ASSERT_EQ(recorded.status, 0) << recorded.err;
    ASSERT_TRUE(program_->Start({"--replay", recording_}));
    window_ = program_->WindowId();
    ASSERT_FALSE(window_.empty()) << program_->Stderr();
    WaitTicks(20);
    X("keydown Left");
    WaitTicks(20);
    X("keyup Left");
    const WorldState playing = Now();
    ASSERT_EQ(playing.replaying, 1);
    // Held until the program says the replay ended: a frame must see the key down.
    X("keydown Escape");
    for (int i = 0; i < 200 && Now().replaying; ++i) Pause(50);
    X("keyup Escape");
    const WorldState live = Now();
    ASSERT_EQ(live.replaying, 0) << "Escape did not end the replay";
    EXPECT_LT(live.ticks, 2000);
    const float still = std::hypot(live.points[0][0].pos.x - playing.points[0][0].pos.x,
                                   live.points[0][0].pos.y - playing.points[0][0].pos.y);
    EXPECT_LT(still, 1.0f) << "the held Left key did not steer the replay";
    X("keydown Left");
    WaitTicks(40);
    X("keyup Left");
    const WorldState walked = Now();
    EXPECT_GT(std::hypot(walked.points[0][0].pos.x - live.points[0][0].pos.x,
                         walked.points[0][0].pos.y - live.points[0][0].pos.y),
              2.0f)
        << "after the replay the keyboard steers figure 0";
}

TEST_F(RecordReplayWindow, EscapeInTheMiddleOfARecordedDragLetsThePointGo) {
    // A recording whose mouse holds figure 1's head from tick 2 on, for 2000 ticks.
    std::string text = "version Vovazudor Version 1.4\n1 tick\n2 figure 1\n2 drag 1\n2 select 1 2 1\n";
    for (int t = 2; t <= 2000; ++t) text += std::to_string(t) + " tick\n";
    std::ofstream(recording_, std::ios::binary) << text;
    ASSERT_TRUE(program_->Start({"--replay", recording_}));
    window_ = program_->WindowId();
    ASSERT_FALSE(window_.empty()) << program_->Stderr();
    WaitTicks(10);
    const WorldState playing = Now();
    ASSERT_EQ(playing.replaying, 1);
    ASSERT_EQ(playing.dragActive, 1) << "the replay holds the drag";
    X("keydown Escape");
    for (int i = 0; i < 200 && Now().replaying; ++i) Pause(50);
    X("keyup Escape");
    const WorldState live = Now();
    ASSERT_EQ(live.replaying, 0) << "Escape did not end the replay";
    EXPECT_EQ(live.dragActive, 0) << "the point is still held in the air";
}

/// Bright red pixels in the view's top right corner, where the recording mark goes.
int RedCornerPixels(const testing_support::Image& image, int viewTop) {
    int red = 0;
    for (int y = viewTop; y < viewTop + 40 && y < image.height; ++y) {
        for (int x = image.width - 120; x < image.width; ++x) {
            const unsigned char* p = image.At(x, y);
            if (p[0] > 180 && p[1] < 80 && p[2] < 80) ++red;
        }
    }
    return red;
}

TEST_F(RecordReplayWindow, TheCornerShowsAMarkWhileRecording) {
    for (const bool recording : {false, true}) {
        SCOPED_TRACE(recording ? "recording" : "not recording");
        program_ = std::make_unique<WindowProgram>(server_.display());
        const std::string png = program_->Dir() + "/shot.png";
        std::vector<std::string> args = {"--screenshot", png, "--frames", "30"};
        if (recording) args.insert(args.end(), {"--record", dir_ + "/marked.rec"});
        ASSERT_TRUE(program_->Start(args));
        ASSERT_EQ(program_->Wait(120), 0) << program_->Stderr();
        testing_support::Image image;
        ASSERT_TRUE(image.Load(png));
        StateDump d;
        ASSERT_TRUE(testing_support::ReadStateDump(program_->DumpPath(), d));
        if (recording) {
            EXPECT_GT(RedCornerPixels(image, d.viewTop), 10) << "no red dot in the corner";
        } else {
            EXPECT_EQ(RedCornerPixels(image, d.viewTop), 0);
        }
    }
}

TEST_F(RecordReplayWindow, TheMenuRecordsFromTheRunningProgramBesideTheSettings) {
    ASSERT_TRUE(program_->Start({}));
    window_ = program_->WindowId();
    ASSERT_FALSE(window_.empty()) << program_->Stderr();
    ASSERT_TRUE(program_->WaitForFrames(30));
    WaitTicks(20);
    FileMenuKey("r");  // start
    WaitTicks(5);
    X("keydown Left");
    WaitTicks(20);
    X("keyup Left");
    FileMenuKey("r");  // stop
    WaitTicks(5);
    const WorldState afterStop = Now();
    ASSERT_EQ(program_->Stop(), 0) << program_->Stderr();

    int status = -1;
    const std::string found =
        RunOnDisplay(server_.display(), "ls '" + program_->Dir() + "'", &status);
    std::smatch name;
    ASSERT_TRUE(std::regex_search(found, name, std::regex("vovazudor-[0-9]{8}-[0-9]{6}\\.rec"))) << found;
    const std::string path = program_->Dir() + "/" + name.str();
    const std::string text = ReadText(path);
    EXPECT_GT(CountKind(text, "from"), 0) << "started mid-session, it says from which tick it shows";
    EXPECT_EQ(CountKind(text, "end"), 1);
    // It holds the whole session from the start, so it replays; it ends where it was stopped.
    const std::string headless = program_->Dir() + "/headless.json";
    const testing_support::RunResult run = testing_support::RunProgram(
        "--simulate all --input '" + path + "' --dump-state '" + headless + "'", program_->Dir() + "/run");
    ASSERT_EQ(run.status, 0) << run.err;
    WorldState replayed;
    ASSERT_TRUE(ReadWorldState(headless, replayed));
    EXPECT_GT(replayed.ticks, 40);
    EXPECT_LE(replayed.ticks, afterStop.ticks);

    // The window runs the unshown start at once, then plays the rest; it ends the same.
    const std::string kept = dir_ + "/menu.rec";
    ASSERT_EQ(std::rename(path.c_str(), kept.c_str()), 0);
    program_ = std::make_unique<WindowProgram>(server_.display());
    ASSERT_TRUE(program_->Start({"--replay", kept}));
    WorldState inWindow;
    for (int i = 0; i < 1200 && !ReadWorldState(program_->DumpPath(), inWindow); ++i) Pause(50);
    ASSERT_EQ(inWindow.ticks, replayed.ticks) << "the replay did not end within a minute";
    EXPECT_EQ(FirstDifference(replayed, inWindow), "");
}

TEST_F(RecordReplayWindow, TheMenuExportsTheLastRecordingWhileThePlayGoesOn) {
    ASSERT_TRUE(program_->Start({}));
    window_ = program_->WindowId();
    ASSERT_FALSE(window_.empty()) << program_->Stderr();
    ASSERT_TRUE(program_->WaitForFrames(30));
    FileMenuKey("e");  // greyed while this session has finished no recording
    EXPECT_EQ(Picture().exportState, "idle");

    FileMenuKey("r");  // start
    X("keydown Left");
    WaitTicks(30);
    X("keyup Left");
    FileMenuKey("r");  // stop
    FileMenuKey("e");
    StateDump d = Picture();
    for (int i = 0; i < 1200 && (d.exportState == "running" || d.exportState == "idle"); ++i) {
        Pause(50);
        d = Picture();
    }
    ASSERT_EQ(d.exportState, "done") << program_->Stderr();
    const long ticksAfter = Now().ticks;
    ASSERT_EQ(program_->Stop(), 0) << program_->Stderr();

    // Beside the recording, named after it, one frame per shown tick at the window's size.
    std::smatch name;
    ASSERT_TRUE(std::regex_search(d.exportPath, name, std::regex("/(vovazudor-[0-9]{8}-[0-9]{6})\\.mp4$")))
        << d.exportPath;
    const std::string recording = ReadText(program_->Dir() + "/" + name[1].str() + ".rec");
    long from = 1, last = 0;
    std::istringstream lines(recording);
    for (std::string line; std::getline(lines, line);) {
        std::istringstream words(line);
        long tick = 0;
        std::string kind;
        if (!(words >> tick >> kind)) continue;
        if (kind == "from") from = tick;
        if (kind == "tick") last = tick;
    }
    EXPECT_GE(last - from + 1, 30);
    // The window notes when each tick ran, so the video plays at the rate the session did.
    EXPECT_TRUE(std::regex_search(recording, std::regex("\n[0-9]+ tick [0-9]+\n"))) << recording;
    CRecording read;
    std::string error, warning;
    ASSERT_TRUE(read.Parse(recording, "menu.rec", nullptr, error, warning)) << error;
    char rate[32];
    const long milli = std::lround(read.TicksPerSecond() * 1000.0);
    std::snprintf(rate, sizeof rate, milli % 1000 == 0 ? " at %.0f fps)" : " at %.1f fps)", milli / 1000.0);
    const testing_support::RunResult small = testing_support::RunProgram(
        "--replay '" + program_->Dir() + "/" + name[1].str() + ".rec' --export '" + dir_ + "/small.mkv' --size 64x48",
        dir_ + "/small");
    EXPECT_NE(small.out.find(rate), std::string::npos) << small.out << small.err;
    int status = -1;
    const std::string probe = RunOnDisplay(
        server_.display(),
        "ffprobe -v error -count_frames -select_streams v:0 -show_entries stream=width,height,nb_read_frames "
        "-of csv=p=0 '" + d.exportPath + "'",
        &status);
    EXPECT_EQ(status, 0);
    EXPECT_EQ(probe, "800,830," + std::to_string(last - from + 1) + "\n");
    EXPECT_GT(ticksAfter, last) << "the world played on meanwhile";
}

}  // namespace
