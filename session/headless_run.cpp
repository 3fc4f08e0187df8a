/*
 * Runs the simulation for a set number of ticks and turns the outcome into an exit status.
 * RunHeadless tells a script from a recording, rejects bad input with 2, opens the trace and hands
 * over to RunHeadlessWorld, which builds the world, steps the session and finishes any recording.
 * Trace lines and stop signals are handled in a hook after each update, and its status ends the
 * loop. Once the loop is over, the first nonzero status is kept, so a later failure does not
 * replace it.
 */
#include "session/headless_run.h"

#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "session/input_script.h"
#include "session/recorder.h"
#include "session/recording.h"
#include "session/scripted_system.h"
#include "session/session_driver.h"
#include "session/state_writer.h"
#include "session/stop_signal.h"
#include "session/trace_writer.h"
#include "world/body_view.h"
#include "world/profile.h"

namespace {

/// After each update: its trace line, then a requested stop. 0 to go on, else the exit status.
int AfterUpdate(CTraceWriter* trace, long update, const CBodyView& world) {
    std::string error;
    if (trace && !trace->Write(update, world, error)) {
        std::fprintf(stderr, "vovazudor: %s\n", error.c_str());
        return 1;
    }
    // Looked at after the trace write, so the update during which the signal came still has its
    // line, and a failed write wins over the signal.
    return StopSignal() != 0 ? StopSignalStatus() : 0;
}

/// Whether the trace would overwrite the input script (the same regular file under any name).
bool TraceIsTheInput(const CHeadlessOptions& options) {
    if (options.inputPath.empty() || options.tracePath.empty() || options.tracePath == "-") return false;
    // With an error code these calls report failure as false instead of throwing, so a trace file
    // that does not exist yet passes. A device or pipe named for both is let through too, not
    // being a regular file.
    std::error_code ec;
    return std::filesystem::is_regular_file(options.inputPath, ec) &&
           std::filesystem::equivalent(options.inputPath, options.tracePath, ec);
}

/// A recording sets its own options before its first tick: an option given against it is said to lose.
void WarnOfOverriddenOptions(const CHeadlessOptions& options, const CRecording& recording) {
    struct COption {
        const char* name;
        CWorldEdit::Kind kind;
        bool given;
        bool value;
    };
    const COption given[] = {{"--gravity", CWorldEdit::Gravity, options.gravityGiven, options.gravity},
                             {"--fast-forward", CWorldEdit::FastForward, options.fastForwardGiven, options.fastForward}};
    for (const COption& o : given) {
        const int recorded = recording.StartingOption(o.kind);
        // A negative value means the recording sets no such option, so nothing is overridden. The
        // warning skips the two dashes of the name, turning "--gravity" into "gravity".
        if (!o.given || recorded < 0 || recorded == (o.value ? 1 : 0)) continue;
        std::fprintf(stderr, "vovazudor: warning: %s %d is overridden: the recording %s starts with %s %d\n", o.name,
                     o.value ? 1 : 0, options.inputPath.c_str(), o.name + 2, recorded);
    }
}

}  // namespace

/// The world at the end of the run, for comparing with another run bit for bit.
bool WriteFinalState(const std::string& path, const CBodyView& world, long ticks, std::string& error) {
    std::FILE* f = std::fopen(path.c_str(), "w");
    if (f) WriteWorldState(f, world, ticks);
    // Buffered text may reach the disk only in fclose, so a full disk can first show up there; its
    // result counts as much as ferror's.
    if (!f || std::ferror(f) || std::fclose(f) != 0) {
        error = path + ": cannot write the state: " + std::strerror(errno);
        return false;
    }
    return true;
}

namespace {

/// After each update of a headless run: its trace line, then a requested stop.
class CHeadlessHooks : public ISessionHooks {
public:
    explicit CHeadlessHooks(CTraceWriter* trace) : trace_(trace) {}
    /// 0 while the run goes on, else its exit status.
    int status = 0;

    bool AfterUpdate(CBodyView& world, long update) override {
        // The :: is needed: inside the class the plain name finds this member and hides the free
        // function.
        status = ::AfterUpdate(trace_, update, world);
        return status == 0;
    }

private:
    // Not owned; null when the run has no trace.
    CTraceWriter* trace_;
};

}  // namespace

int RunHeadlessWorld(const CHeadlessOptions& options, const CInputScript* script, const CRecording* recording,
                     CTraceWriter* trace, const char* programVersion) {
    // A script answers through the scripted machine, a recording through the session's replay.
    CScriptedSystem scripted(script);
    // The session is built on the scripted system and the world on the session's, so this order of
    // declaration also keeps both alive until the world is gone. Both return paths after Attach
    // call Detach while the world and the hooks still exist.
    CSessionDriver session(scripted, recording);
    CFixedProfile profile(options.fastForward ? 1 : 0, options.gravity ? 1 : 0);
    CBodyView world(session.System(), profile);
    CHeadlessHooks hooks(trace);
    session.AddHooks(hooks);
    session.Attach(world, programVersion, !options.recordPath.empty());
    std::string error;
    if (!options.recordPath.empty() && !session.StartRecording(options.recordPath, error)) {
        std::fprintf(stderr, "vovazudor: %s\n", error.c_str());
        session.Detach();
        return 1;
    }

    // Without a recording allTicks has no effect here and options.ticks counts; RunHeadless
    // refuses that combination beforehand.
    const long ticks = options.allTicks && recording ? recording->LastTick() : options.ticks;
    long ran = 0;
    for (long tick = 1; tick <= ticks && hooks.status == 0; ++tick) {
        // Set before the tick runs, so the script answers for this tick and not the previous one.
        // Ticks count from 1.
        scripted.tick = tick;
        session.RunTick();
        ran = tick;
    }
    int status = hooks.status;
    // Catches a signal that came after the last hook call, or in a run of 0 ticks, where no hook
    // was called.
    if (status == 0 && StopSignal() != 0) status = StopSignalStatus();
    CRecorder* recorder = session.Recorder();
    // Done for an interrupted run as well, so its recording is still finished. TakeFailure is
    // asked only if Finish succeeded. An error is printed in either case but leaves an earlier
    // status such as 130 alone.
    if (recorder && (!session.Finish(error) || recorder->TakeFailure(error))) {
        std::fprintf(stderr, "vovazudor: %s\n", error.c_str());
        if (status == 0) status = 1;
    }
    session.Detach();
    // Written only after a run with status 0; an interrupted or failed one leaves the dump file
    // untouched.
    if (status == 0 && !options.dumpPath.empty() && !WriteFinalState(options.dumpPath, world, ran, error)) {
        std::fprintf(stderr, "vovazudor: %s\n", error.c_str());
        status = 1;
    }
    return status;
}

int RunHeadless(const CHeadlessOptions& options, const char* programVersion) {
    std::string error;
    CInputScript script;
    CRecording recording;
    const bool haveInput = !options.inputPath.empty();
    // Any input not recognised as a recording is loaded as a script, so at most one of the two is
    // filled.
    const bool isRecording = haveInput && CRecording::IsRecordingFile(options.inputPath);
    const bool haveScript = haveInput && !isRecording;
    std::string warning;
    if (isRecording && !recording.Load(options.inputPath, programVersion, error, warning)) {
        std::fprintf(stderr, "vovazudor: %s\n", error.c_str());
        return 2;
    }
    if (!warning.empty()) std::fprintf(stderr, "vovazudor: warning: %s\n", warning.c_str());
    if (isRecording) WarnOfOverriddenOptions(options, recording);
    if (haveScript && !script.Load(options.inputPath, error)) {
        std::fprintf(stderr, "vovazudor: %s\n", error.c_str());
        return 2;
    }
    // Also reached when no input was given at all, since isRecording is then false.
    if (options.allTicks && !isRecording) {
        std::fprintf(stderr, "vovazudor: --simulate all needs a recording as --input (see --record)\n");
        return 2;
    }
    // Has to stay ahead of trace.Open, while the input file is still intact.
    if (TraceIsTheInput(options)) {
        std::fprintf(stderr, "vovazudor: %s: the trace would overwrite the input script; trace to another file\n",
                     options.tracePath.c_str());
        return 2;
    }
    CTraceWriter trace;
    const bool haveTrace = !options.tracePath.empty();
    if (haveTrace && !trace.Open(options.tracePath, error)) {
        std::fprintf(stderr, "vovazudor: %s\n", error.c_str());
        return 2;
    }
    // From here on an interrupt ends the run between two updates.
    CatchStopSignals();
    int status = RunHeadlessWorld(options, haveScript ? &script : nullptr, isRecording ? &recording : nullptr,
                                  haveTrace ? &trace : nullptr, programVersion);
    // Close runs after an interrupted run too, but its error is reported only if nothing went
    // wrong before.
    if (!trace.Close(error) && status == 0) {
        std::fprintf(stderr, "vovazudor: %s\n", error.c_str());
        status = 1;
    }
    return status;
}
