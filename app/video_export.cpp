// The export: checks before any work, then one pass over the recording per
// ffmpeg run (two for a GIF: palette, then frames), then the closing line.
//
// [SECTION] Checks and messages
// [SECTION] One pass: replay, draw, pipe
// [SECTION] The whole export

#include "app/video_export.h"

#include <sys/stat.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <vector>

#include "app/export_progress.h"
#include "app/ffmpeg_process.h"
#include "app/frame_schedule.h"
#include "app/main_frame.h"
#include "app/partial_file.h"
#include "app/video_format.h"
#include "app/settings/file_path.h"
#include "app/settings/write_permission.h"
#include "platform/sdl_app.h"
#include "render/frame_capture.h"
#include "render/gl_context.h"
#include "render/gl_renderer.h"
#include "world/body_view.h"
#include "world/profile.h"
#include "session/recording.h"
#include "session/scripted_system.h"
#include "session/session_driver.h"

namespace {

// --- [SECTION] Checks and messages ---

/// The first frames of a view draw neither figures nor obstacles; an export draws
/// these before its first frame and keeps none of them.
constexpr int kUnshownFrames = 3;

/// Ticks per second of the live program, for a recording that does not say: a pass of the
/// window is a frame and a 10 ms sleep, and where a frame takes a millisecond or two the tick
/// gate (more than 20 ms) opens every second pass, every 22 ms.
constexpr MilliHertz kNominalTickRate = 45455;

/// The rate the recording's shown ticks ran at live, else the nominal one.
MilliHertz TickRate(const CRecording& recording) {
    const double rate = recording.TicksPerSecond();
    if (rate <= 0) return kNominalTickRate;
    return std::clamp<MilliHertz>(std::lround(rate * 1000.0), 1000, MilliHertz{kMaxExportFps} * 1000);
}

volatile std::sig_atomic_t stopSignal = 0;
extern "C" void OnStopSignal(int signal) { stopSignal = signal; }

int Fail(int status, const std::string& line) {
    std::fprintf(stderr, "vovazudor: %s\n", line.c_str());
    return status;
}

bool Exists(const std::string& path) {
    struct stat info {};
    return lstat(path.c_str(), &info) == 0;
}

long long FileSize(const std::string& path) {
    struct stat info {};
    return stat(path.c_str(), &info) == 0 ? static_cast<long long>(info.st_size) : 0;
}

std::string RateText(MilliHertz rate) {
    char text[32];
    std::snprintf(text, sizeof text, rate % 1000 == 0 ? "%.0f" : "%.1f", static_cast<double>(rate) / 1000.0);
    return text;
}

/// The frame size: the option's, else the window's (divided for formats that want less).
void ChooseSize(const CExportOptions& options, const CVideoFormat& format, int& width, int& height) {
    width = options.width > 0 ? options.width : CMainFrame::kOuterWidth / format.sizeDivisor;
    height = options.height > 0 ? options.height : CMainFrame::kOuterHeight / format.sizeDivisor;
}

// --- [SECTION] One pass: replay, draw, pipe ---

/// What every pass shares.
struct CExportJob {
    const CRecording& recording;
    platform::SdlWindow& window;
    int width, height;
    CFrameSchedule schedule;
    CExportProgress& progress;
    long ticks;  ///< ticks shown: the frames' source
    const char* programVersion;
};

/// Why a pass ended early.
enum class PassEnd { Done, PipeClosed, Stopped, WrongSize };

/// Replays the recording into a new world and writes the frames of its shown ticks to ffmpeg.
/// progressBase: ticks of the earlier passes, for the progress bar. stoppedAt: the tick reached.
PassEnd RunPass(const CExportJob& job, CFfmpegProcess& ffmpeg, long progressBase, long& stoppedAt) {
    CScriptedSystem nothingHeld(nullptr);  // the recording answers every tick it plays
    CSessionDriver session(nothingHeld, &job.recording);
    CFixedProfile profile(1, 1);  // the recording's own options apply before its first tick
    CBodyView world(session.System(), profile);
    session.Attach(world, job.programVersion, false);
    CGlRenderer renderer(world, job.window, nullptr);
    OnSize(world, job.width, job.height);

    // The session before the recording's first shown tick runs, undrawn, as --replay runs it.
    while (session.Replaying() && session.ReplayTick() < job.recording.FromTick()) session.RunTick();
    for (int i = 0; i < kUnshownFrames; ++i) renderer.RenderFrame();

    CFrameCapture frame;
    PassEnd end = PassEnd::Done;
    stoppedAt = job.ticks;
    for (long shown = 0; session.Replaying() && end == PassEnd::Done; ++shown) {
        if (stopSignal != 0) {
            stoppedAt = shown;
            end = PassEnd::Stopped;
            break;
        }
        session.RunTick();
        const long copies = job.schedule.FramesForTick(shown);
        if (copies > 0) {
            renderer.CaptureNextFrame(&frame);
            renderer.RenderFrame();
            // Frames of another size would run into each other in the video.
            if (frame.width != job.width || frame.height != job.height) {
                stoppedAt = shown;
                end = PassEnd::WrongSize;
                break;
            }
        }
        for (long c = 0; c < copies && end == PassEnd::Done; ++c) {
            if (!ffmpeg.Write(frame.rgb.data(), frame.rgb.size())) {
                stoppedAt = shown + 1;
                end = PassEnd::PipeClosed;
            }
        }
        job.progress.Update(progressBase + shown + 1);
    }
    session.Detach();
    return end;
}

/// ffmpeg's arguments up to its output: raw RGB frames of the job's size and rate on its input.
std::vector<std::string> InputArgs(const CExportJob& job) {
    return {"-hide_banner", "-nostdin", "-loglevel", "error", "-y",
            "-f", "rawvideo", "-pix_fmt", "rgb24",
            "-video_size", std::to_string(job.width) + "x" + std::to_string(job.height),
            "-framerate", std::to_string(job.schedule.FrameRate()) + "/1000", "-i", "pipe:0"};
}

void Append(std::vector<std::string>& args, const char* const* more) {
    for (; *more; ++more) args.emplace_back(*more);
}

}  // namespace

// --- [SECTION] The whole export ---

int RunExport(const CExportOptions& options, const char* programVersion) {
    const std::string& out = options.outputPath;
    const CVideoFormat* format = VideoFormatFor(out);
    if (!format) {
        return Fail(2, out + ": --export writes " + VideoExtensionList() + " files; give the name one of those");
    }
    int width = 0, height = 0;
    ChooseSize(options, *format, width, height);
    if (format->evenSize && (width % 2 != 0 || height % 2 != 0)) {
        return Fail(2, "--size " + std::to_string(width) + "x" + std::to_string(height) + ": " +
                           format->description + " needs an even width and height");
    }
    CRecording recording;
    std::string error, warning;
    if (!recording.Load(options.recordingPath, programVersion, error, warning)) return Fail(2, error);
    if (!warning.empty()) std::fprintf(stderr, "vovazudor: warning: %s\n", warning.c_str());
    const long ticks = recording.LastTick() - recording.FromTick() + 1;
    if (ticks < 1) return Fail(2, options.recordingPath + ": no tick was recorded; there is nothing to export");
    const std::string ffmpegPath = CFfmpegProcess::Find();
    if (ffmpegPath.empty()) {
        return Fail(1, std::string("--export needs the ffmpeg program, which is not on PATH; install the package ") +
                           CFfmpegProcess::kPackage + " (sudo apt install " + CFfmpegProcess::kPackage + ")");
    }
    if (Exists(out)) return Fail(2, out + ": the file exists; --export writes a new file, give another name");
    const std::string folder = FolderOf(out);
    if (!MayWriteFolder(folder)) {
        struct stat info {};
        const bool isFolder = stat(folder.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
        return Fail(1, "cannot export to " + out + ": the folder " + folder +
                           (isFolder ? " cannot be written" : " does not exist"));
    }
    CPartialFile output, palette;
    if (!output.Create(out, error) || (format->palettePass && !palette.Create(out, error))) return Fail(1, error);

    platform::SdlApp platform;
    platform::SdlWindow& window = platform.Window();
    if (!platform.InitOffscreen(error) || !window.Create("Vovazudor", width, height, false, error)) {
        return Fail(1, error);
    }
    // A context that cannot be made is said here, in one line, not in a message box nobody sees.
    if (void* probe = window.CreateContext(error)) {
        window.DeleteContext(probe);
    } else {
        return Fail(1, "cannot draw off-screen: no OpenGL context: " + error);
    }

    const MilliHertz tickRate = TickRate(recording);
    const MilliHertz frameRate = options.fps > 0 ? MilliHertz{options.fps} * 1000 : tickRate;
    const int passes = format->palettePass ? 2 : 1;
    CExportProgress progress(ticks * passes, options.progressFd);
    const CExportJob job{recording, window, width, height, CFrameSchedule(tickRate, frameRate), progress, ticks,
                             programVersion};

    stopSignal = 0;
    std::signal(SIGINT, OnStopSignal);
    std::signal(SIGTERM, OnStopSignal);
    std::signal(SIGPIPE, SIG_IGN);  // a closed pipe is a failed write, told apart below
    for (int pass = 0; pass < passes; ++pass) {
        std::vector<std::string> args = InputArgs(job);
        if (format->palettePass && pass == 0) {
            args.insert(args.end(), {"-vf", "palettegen=stats_mode=diff", "-update", "1", "-c:v", "png", "-f",
                                     "image2", palette.Path()});
        } else {
            if (format->palettePass) args.insert(args.end(), {"-i", palette.Path()});
            Append(args, format->encoderArgs);
            args.insert(args.end(), {"-f", format->muxer, output.Path()});
        }
        CFfmpegProcess ffmpeg;
        if (!ffmpeg.Start(ffmpegPath, args, error)) return Fail(1, error);
        long reached = 0;
        const PassEnd end = RunPass(job, ffmpeg, ticks * pass, reached);
        const std::string where = "at tick " + std::to_string(reached + ticks * pass) + " of " +
                                  std::to_string(ticks * passes);
        if (end == PassEnd::Stopped) {
            ffmpeg.Kill();
            progress.Clear();
            return Fail(128 + stopSignal, std::string("export interrupted by ") +
                                              (stopSignal == SIGINT ? "SIGINT" : "SIGTERM") + " " + where +
                                              "; " + out + " was not written");
        }
        if (end == PassEnd::WrongSize) {
            ffmpeg.Kill();
            progress.Clear();
            return Fail(1, "export failed " + where + ": the off-screen frame is not " + std::to_string(width) + "x" +
                               std::to_string(height) + "; " + out + " was not written");
        }
        if (!ffmpeg.Finish(error) || end == PassEnd::PipeClosed) {
            progress.Clear();
            if (end == PassEnd::PipeClosed && error.empty()) error = "ffmpeg stopped reading the frames";
            return Fail(1, "export failed " + where + ": " + error + "; " + out + " was not written");
        }
    }
    progress.Clear();
    if (!output.Commit(error)) return Fail(1, error);

    const long frames = job.schedule.TotalFrames(ticks);
    std::printf("vovazudor: wrote %s (%s, %.1f s, %ld frames of %dx%d at %s fps)\n", out.c_str(),
                SizeText(FileSize(out)).c_str(), static_cast<double>(frames) * 1000.0 / static_cast<double>(frameRate),
                frames, width, height, RateText(frameRate).c_str());
    return 0;
}
