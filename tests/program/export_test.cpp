// --replay REC --export OUT: a recording becomes a video with no display at
// all. The lossless file holds one frame per tick, each the very pixels the
// renderer draws for that tick; the shared formats decode to the right count
// and size; every failure is one line with its status, and leaves no file.

#include <dirent.h>
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <cctype>
#include <cstdlib>
#include <sstream>
#include <string>
#include <vector>

#include "app/main_frame.h"
#include "app/version.h"
#include "platform/sdl_app.h"
#include "render/frame_capture.h"
#include "render/gl_context.h"
#include "render/gl_renderer.h"
#include "support/program_scratch.h"
#include "world/body_view.h"
#include "world/profile.h"
#include "session/recording.h"
#include "session/replayer.h"

using testing_support::ProgramScratch;
using testing_support::Quote;
using testing_support::ReadFile;
using testing_support::RunResult;

namespace {

/// Player 1 walks while player 2 turns and grabs: every tick looks different.
const char kScript[] =
    "1 40 1 left\n"
    "10 40 2 right b3\n";
constexpr int kTicks = 40;

/// What ffprobe says about a video's first stream.
struct Probe {
    int width = 0, height = 0;
    long frames = -1;
    std::string codec;
};

/// The files in dir, sorted, but for the captured output of the last run.
std::vector<std::string> FilesIn(const std::string& dir) {
    std::vector<std::string> names;
    if (DIR* d = opendir(dir.c_str())) {
        while (const dirent* e = readdir(d)) {
            const std::string name = e->d_name;
            if (name != "." && name != ".." && name != "run.out" && name != "run.err") names.push_back(name);
        }
        closedir(d);
    }
    std::sort(names.begin(), names.end());
    return names;
}

class Export : public ProgramScratch {
protected:
    std::string recording;

    void SetUp() override {
        ProgramScratch::SetUp();
        const std::string script = Write("walk.txt", kScript);
        recording = dir + "/walk.rec";
        const RunResult r = Shell("$EXE --simulate " + std::to_string(kTicks) + " --input " + Quote(script) +
                                  " --record " + Quote(recording));
        ASSERT_EQ(r.status, 0) << r.err;
    }

    /// The export, with no display: what a server or a terminal without X has.
    RunResult RunExport(const std::string& out, const std::string& more = "", const std::string& env = "") {
        return Shell("env -u DISPLAY -u WAYLAND_DISPLAY " + env + " $EXE --replay " + Quote(recording) +
                     " --export " + Quote(out) + " " + more);
    }

    Probe ProbeVideo(const std::string& path) {
        const RunResult r = Shell("ffprobe -v error -count_frames -select_streams v:0 -show_entries "
                                  "stream=codec_name,width,height,nb_read_frames -of default=noprint_wrappers=1 " +
                                  Quote(path));
        Probe p;
        std::istringstream lines(r.out);
        for (std::string line; std::getline(lines, line);) {
            const std::size_t eq = line.find('=');
            if (eq == std::string::npos) continue;
            const std::string key = line.substr(0, eq), value = line.substr(eq + 1);
            if (key == "codec_name") p.codec = value;
            if (key == "width") p.width = std::stoi(value);
            if (key == "height") p.height = std::stoi(value);
            if (key == "nb_read_frames") p.frames = std::stol(value);
        }
        return p;
    }

    /// Frame index (from 0) of a video as RGB bytes, top row first.
    std::string DecodedFrame(const std::string& video, long index) {
        const std::string raw = dir + "/frame.rgb";
        const RunResult r = Shell("ffmpeg -v error -y -i " + Quote(video) + " -vf 'select=eq(n\\," +
                                  std::to_string(index) + ")' -vsync 0 -frames:v 1 -f rawvideo -pix_fmt rgb24 " +
                                  Quote(raw));
        EXPECT_EQ(r.status, 0) << r.err;
        return ReadFile(raw);
    }
};

/// The frame the renderer draws off-screen after tick of the recording, at width x height.
std::string RenderedFrame(const std::string& recordingPath, long tick, int width, int height) {
    platform::SdlApp app;
    std::string error, warning;
    EXPECT_TRUE(app.InitOffscreen(error)) << error;
    EXPECT_TRUE(app.Window().Create("reference", width, height, false, error)) << error;
    CRecording recording;
    EXPECT_TRUE(recording.Load(recordingPath, kVersionText, error, warning)) << error;
    CReplayer replayer(recording, nullptr);
    CFixedProfile profile(1, 1);
    CBodyView world(replayer.System(), profile);
    replayer.Start(world);
    CGlRenderer renderer(world, app.Window(), nullptr);
    OnSize(world, width, height);
    for (long t = 1; t <= tick; ++t) {
        replayer.BeforeUpdating(world);
        world.RunUpdatingTick([&] { return replayer.AfterUpdate(world); });
    }
    // A view draws its figures from its fourth frame on; a video shows them from its first.
    while (world.frameCount < 3) renderer.RenderFrame();
    CFrameCapture capture;
    renderer.CaptureNextFrame(&capture);
    renderer.RenderFrame();
    return std::string(capture.rgb.begin(), capture.rgb.end());
}

/// Pixels of a and b that differ, both RGB frames of one size.
long DifferentPixels(const std::string& a, const std::string& b) {
    long n = 0;
    for (std::size_t i = 0; i + 2 < a.size() && i + 2 < b.size(); i += 3) {
        n += a.compare(i, 3, b, i, 3) != 0 ? 1 : 0;
    }
    return n;
}

TEST_F(Export, LosslessVideoHoldsOneFramePerTickEachAsTheRendererDrawsIt) {
    const std::string out = dir + "/walk.mkv";
    const RunResult r = RunExport(out);
    ASSERT_EQ(r.status, 0) << r.err;
    EXPECT_EQ(r.err, "") << "no display is needed and nothing else is said";
    EXPECT_NE(r.out.find("wrote " + out), std::string::npos) << r.out;

    // The default size is the window's.
    const Probe p = ProbeVideo(out);
    EXPECT_EQ(p.codec, "ffv1");
    EXPECT_EQ(p.frames, kTicks);
    const int w = CMainFrame::kOuterWidth, h = CMainFrame::kOuterHeight;
    ASSERT_EQ(p.width, w);
    ASSERT_EQ(p.height, h);

    constexpr long kChosenTick = 25;
    const std::string video = DecodedFrame(out, kChosenTick - 1);
    ASSERT_EQ(video.size(), static_cast<std::size_t>(w * h * 3));
    const std::string drawn = RenderedFrame(recording, kChosenTick, w, h);
    EXPECT_EQ(DifferentPixels(video, drawn), 0) << "frame " << kChosenTick - 1 << " is tick " << kChosenTick;
    // And not the tick before or after: the figures move between them.
    EXPECT_GT(DifferentPixels(video, RenderedFrame(recording, kChosenTick + 1, w, h)), 100);
    EXPECT_GT(DifferentPixels(DecodedFrame(out, kChosenTick - 2), drawn), 100);
}

struct SharedFormat {
    const char* name;
    const char* extension;
    const char* codec;
    const char* size;  ///< --size, or "" for the default
    int width, height;
};

void PrintTo(const SharedFormat& f, std::ostream* os) { *os << f.name; }

const SharedFormat kSharedFormats[] = {
    {"Vp9InWebm", ".webm", "vp9", "--size 160x120", 160, 120},
    {"H264InMp4", ".mp4", "h264", "--size 160x120", 160, 120},
    // A GIF is made at half the window's size unless told otherwise.
    {"GifAtHalfTheWindow", ".gif", "gif", "", CMainFrame::kOuterWidth / 2, CMainFrame::kOuterHeight / 2},
};

class ExportFormat : public Export, public ::testing::WithParamInterface<SharedFormat> {};

TEST_P(ExportFormat, DecodesToOneFramePerTickAtItsSize) {
    const SharedFormat& f = GetParam();
    const std::string out = dir + "/walk" + f.extension;
    const RunResult r = RunExport(out, f.size);
    ASSERT_EQ(r.status, 0) << r.err;
    const Probe p = ProbeVideo(out);
    EXPECT_EQ(p.codec, f.codec);
    EXPECT_EQ(p.frames, kTicks);
    EXPECT_EQ(p.width, f.width);
    EXPECT_EQ(p.height, f.height);
    std::vector<std::string> expected{"walk" + std::string(f.extension), "walk.rec", "walk.txt"};
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(FilesIn(dir), expected) << "no temporary file is left";
}

INSTANTIATE_TEST_SUITE_P(Formats, ExportFormat, ::testing::ValuesIn(kSharedFormats),
                         [](const ::testing::TestParamInfo<SharedFormat>& info) { return info.param.name; });

/// The frame rate the closing line names ("... at 45.5 fps)").
double ClosingRate(const std::string& out) {
    const std::size_t at = out.rfind(" at ");
    return at == std::string::npos ? 0.0 : std::atof(out.c_str() + at + 4);
}

TEST_F(Export, AnotherFrameRateKeepsTheSessionsLength) {
    const RunResult atTickRate = RunExport(dir + "/ticks.mkv", "--size 64x48");
    ASSERT_EQ(atTickRate.status, 0) << atTickRate.err;
    const RunResult slower = RunExport(dir + "/slow.mkv", "--size 64x48 --fps 20");
    ASSERT_EQ(slower.status, 0) << slower.err;
    EXPECT_NE(slower.out.find(" at 20 fps)"), std::string::npos) << slower.out;
    const double tickRate = ClosingRate(atTickRate.out);
    ASSERT_GT(tickRate, 20.0) << atTickRate.out;
    // Fewer frames, each shown longer: the same length to within a frame.
    const double length = static_cast<double>(ProbeVideo(dir + "/ticks.mkv").frames) / tickRate;
    const double slowLength = static_cast<double>(ProbeVideo(dir + "/slow.mkv").frames) / 20.0;
    EXPECT_NEAR(slowLength, length, 1.0 / 20.0);
    EXPECT_LT(ProbeVideo(dir + "/slow.mkv").frames, kTicks);
}

TEST_F(Export, ATerminalShowsAProgressBarThenTheClosingLine) {
    // script(1) gives the program a terminal of its own.
    const std::string out = dir + "/bar.mkv";
    const RunResult r = Shell("env -u DISPLAY script -qec " +
                              Quote(std::string("'") + VOVAZUDOR_EXE + "' --replay " + recording + " --export " +
                                    out + " --size 64x48") +
                              " /dev/null");
    ASSERT_EQ(r.status, 0) << r.out << r.err;
    EXPECT_NE(r.out.find("/40 ticks"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find("40/40 ticks"), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" fps "), std::string::npos) << r.out;
    EXPECT_NE(r.out.find(" left"), std::string::npos) << r.out;
    const std::size_t closing = r.out.find("vovazudor: wrote " + out + " (");
    ASSERT_NE(closing, std::string::npos) << r.out;
    EXPECT_NE(r.out.find("KB", closing), std::string::npos) << "the size";
    EXPECT_NE(r.out.find(" s, 40 frames", closing), std::string::npos) << "the duration";
}

// --- Failures: one line, its status, nothing left behind ---

struct Failure {
    const char* name;
    /// A fake ffmpeg's shell script body (put first on PATH), or "" for the real one.
    const char* fakeFfmpeg;
    const char* out;      ///< in the scratch folder
    const char* options;  ///< after --export OUT
    const char* setUp;    ///< shell command run in the scratch folder first, or ""
    const char* env;      ///< environment for the run
    int status;
    const char* says;
};

void PrintTo(const Failure& f, std::ostream* os) { *os << f.name; }

const char kSmall[] = "--size 64x48";

const Failure kFailures[] = {
    {"FfmpegMissing", "", "clip.webm", kSmall, "", "PATH=/nonexistent", 1,
     "needs the ffmpeg program, which is not on PATH; install the package ffmpeg"},
    {"ExistingOutput", "", "clip.webm", kSmall, "echo mine > clip.webm", "", 2,
     "clip.webm: the file exists; --export writes a new file"},
    {"UnwritableFolder", "", "locked/clip.webm", kSmall, "mkdir locked && chmod 0555 locked", "", 1,
     "/locked cannot be written"},
    {"MissingFolder", "", "none/clip.webm", kSmall, "", "", 1, "/none does not exist"},
    {"UnknownExtension", "", "clip.avi", kSmall, "", "", 2, "--export writes .webm, .mp4, .gif or .mkv files"},
    {"OddSizeForH264", "", "clip.mp4", "--size 161x120", "", "", 2, "H.264 in MP4 needs an even width and height"},
    {"FfmpegStopsReading", "head -c 100000 >/dev/null; echo 'no space left on device' >&2; exit 3", "clip.webm",
     kSmall, "", "", 1, "ffmpeg failed with exit status 3: no space left on device; "},
    {"FfmpegFailsAtTheEnd", "cat >/dev/null; echo 'Conversion failed!' >&2; exit 1", "clip.mp4", kSmall, "", "", 1,
     "ffmpeg failed with exit status 1: Conversion failed!"},
    {"FfmpegKilled", "head -c 100000 >/dev/null; kill -KILL $$", "clip.webm", kSmall, "", "", 1,
     "ffmpeg was killed by signal 9"},
    {"FfmpegFailsOnThePalette", "cat >/dev/null; echo 'palette trouble' >&2; exit 4", "clip.gif", kSmall, "", "", 1,
     "ffmpeg failed with exit status 4: palette trouble"},
    {"Interrupted", "head -c 100000 >/dev/null; kill -INT $PPID; exec cat >/dev/null", "clip.webm", kSmall, "", "",
     130, "export interrupted by SIGINT at tick "},
    {"Terminated", "head -c 100000 >/dev/null; kill -TERM $PPID; exec cat >/dev/null", "clip.webm", kSmall, "", "",
     143, "export interrupted by SIGTERM at tick "},
};

/// Every file below dir with its bytes, but for the captured output of the last run.
std::string Snapshot(const std::string& dir) {
    std::string all;
    for (const std::string& name : FilesIn(dir)) {
        struct stat info {};
        const std::string path = dir + "/" + name;
        stat(path.c_str(), &info);
        all += name + (S_ISDIR(info.st_mode) ? "/{" + Snapshot(path) + "}" : "=" + ReadFile(path)) + "\n";
    }
    return all;
}

class ExportFailure : public Export, public ::testing::WithParamInterface<Failure> {};

TEST_P(ExportFailure, SaysSoInOneLineAndLeavesNoFile) {
    const Failure& f = GetParam();
    std::string env = f.env;
    if (*f.fakeFfmpeg) {
        Shell("mkdir " + Quote(dir + "/bin"));
        const std::string fake = Write("bin/ffmpeg", std::string("#!/bin/sh\n") + f.fakeFfmpeg + "\n");
        chmod(fake.c_str(), 0755);
        env = "PATH=" + Quote(dir + "/bin") + ":\"$PATH\"";
    }
    if (*f.setUp) {
        ASSERT_EQ(Shell("cd " + Quote(dir) + " && " + f.setUp).status, 0);
    }
    const std::string before = Snapshot(dir);

    const RunResult r = RunExport(dir + "/" + f.out, f.options, env);
    EXPECT_EQ(r.status, f.status) << r.err;
    EXPECT_NE(r.err.find(f.says), std::string::npos) << r.err;
    EXPECT_EQ(std::count(r.err.begin(), r.err.end(), '\n'), 1) << r.err;
    EXPECT_EQ(r.out, "");
    EXPECT_EQ(Snapshot(dir), before) << "no partial or temporary file is left, and no file is changed";
    Shell("chmod -R u+w " + Quote(dir));
}

INSTANTIATE_TEST_SUITE_P(Cases, ExportFailure, ::testing::ValuesIn(kFailures),
                         [](const ::testing::TestParamInfo<Failure>& info) { return info.param.name; });

TEST_F(Export, AnUnreadableRecordingIsRefusedAsReplayRefusesIt) {
    recording = Write("bad.rec", "version Vovazudor Version 1.4\n1 tick\n1 jump 3\n");
    const RunResult exported = RunExport(dir + "/clip.webm");
    const RunResult replayed = Shell("env -u DISPLAY $EXE --replay " + Quote(recording));
    EXPECT_EQ(exported.status, 2);
    EXPECT_EQ(exported.status, replayed.status);
    EXPECT_EQ(exported.err, replayed.err);
    EXPECT_EQ(std::count(exported.err.begin(), exported.err.end(), '\n'), 1) << exported.err;
    EXPECT_EQ(FilesIn(dir), (std::vector<std::string>{"bad.rec", "walk.rec", "walk.txt"}));
}

}  // namespace
