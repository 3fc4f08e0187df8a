/*
 * Runs the simulation from the command line without a window, stepping the world a given number of
 * ticks and writing what was asked for. RunHeadless parses the options, decides from the input's
 * content whether it is a recording or a script, opens the trace and hands all of it to
 * RunHeadlessWorld. That builds the world on the scripted or the replaying system and drives it
 * tick by tick, while a hook after each update serves the trace, the replayer and the recorder.
 * Errors travel up as one string, which RunHeadless prints before it picks the exit status.
 */
#include "world/headless_run.h"

#include <cctype>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <memory>

#include "world/body_view.h"
#include "world/input_script.h"
#include "world/profile.h"
#include "world/recorder.h"
#include "world/recording.h"
#include "world/recording_system.h"
#include "world/replayer.h"
#include "world/scripted_system.h"
#include "world/state_writer.h"

namespace {

/// The slots of the 20 used points, in index order.
constexpr int kTracedPoints[20] = {0, 1, 2, 3, 10, 11, 12, 13, 15, 16,
                                   17, 18, 20, 21, 22, 23, 25, 26, 27, 28};

// Writes one JSON object per line, so a trace can be read or compared line by line. Nine
// significant digits are enough to tell any two 32-bit floats apart, so even the smallest
// difference between two runs shows.
void WriteTraceLine(std::FILE* out, long update, const CBodyView& world) {
    std::fprintf(out, "{\"update\":%ld,\"figures\":[", update);
    for (int f = 0; f < 2; ++f) {
        std::fputs(f == 0 ? "{\"points\":[" : ",{\"points\":[", out);
        for (int i = 0; i < 20; ++i) {
            const CVector& p = world.bodies[f].points[kTracedPoints[i]].position;
            std::fprintf(out, "%s[%.9g,%.9g,%.9g]", i == 0 ? "" : ",", p.x, p.y, p.z);
        }
        std::fputs("]}", out);
    }
    std::fputs("]}\n", out);
}

/// A recording starts with its version line; anything else is read as an input script.
bool IsRecordingFile(const std::string& path) {
    std::FILE* f = std::fopen(path.c_str(), "rb");
    // A file that can't be opened counts as no recording; the script loader then tries it and
    // reports the error.
    if (!f) return false;
    char head[4096];
    // A short file gives fewer bytes, so the string is built from n and needs no terminator.
    const std::size_t n = std::fread(head, 1, sizeof head, f);
    std::fclose(f);
    return CRecording::LooksLikeRecording(std::string(head, n));
}

// Checks the digits first because strtol alone would accept leading spaces, a sign or trailing
// text, such as "-5" or "5x". Zero is allowed.
bool ParseCount(const char* text, long& value) {
    if (!*text) return false;
    for (const char* c = text; *c; ++c) {
        if (!std::isdigit(static_cast<unsigned char>(*c))) return false;
    }
    // strtol sets errno on overflow but doesn't clear it on success, so an old error would
    // otherwise reject a good number.
    errno = 0;
    value = std::strtol(text, nullptr, 10);
    return errno == 0;
}

// On a bad word, value keeps what it had and error names the option.
bool ParseSwitch(const char* name, const char* text, bool& value, std::string& error) {
    if (std::strcmp(text, "0") == 0 || std::strcmp(text, "1") == 0) {
        value = text[0] == '1';
        return true;
    }
    error = std::string(name) + " takes 0 or 1, not '" + text + "'";
    return false;
}

}  // namespace

// Works in two passes, so --simulate may stand before or after the other options: the first finds
// it and its count, the second reads everything else. An option given twice keeps its last value.
bool ParseHeadlessOptions(int argc, const char* const* argv, CHeadlessOptions& options,
                          std::string& error) {
    int i = 1;
    while (i < argc && std::strcmp(argv[i], "--simulate") != 0) ++i;
    // Catches both a missing --simulate, where i has reached argc, and one with nothing after it.
    if (i + 1 >= argc) {
        error = "--simulate needs the number of ticks to run";
        return false;
    }
    // With "all", options.ticks stays untouched; the length comes from the recording later.
    options.allTicks = std::strcmp(argv[i + 1], "all") == 0;
    if (!options.allTicks && !ParseCount(argv[i + 1], options.ticks)) {
        error = std::string("--simulate: '") + argv[i + 1] +
                "' is not a number of ticks (a whole number, 0 or more, or 'all' with a recording)";
        return false;
    }
    for (int k = 1; k < argc; ++k) {
        // This step and the loop's own skip the option and its count together.
        if (k == i) { ++k; continue; }  // --simulate N
        const std::string arg = argv[k];
        const bool hasValue = k + 1 < argc;
        if (arg == "--input" || arg == "--trace" || arg == "--gravity" || arg == "--fast-forward" ||
            arg == "--dump-state" || arg == "--record") {
            if (!hasValue) {
                error = arg + " needs a value";
                return false;
            }
            // The next argument is taken as the value whatever it looks like, even if it starts
            // with dashes.
            const char* value = argv[++k];
            if (arg == "--input") options.inputPath = value;
            if (arg == "--trace") options.tracePath = value;
            if (arg == "--dump-state") options.dumpPath = value;
            if (arg == "--record") options.recordPath = value;
            if (arg == "--gravity" && !ParseSwitch("--gravity", value, options.gravity, error)) return false;
            if (arg == "--fast-forward" &&
                !ParseSwitch("--fast-forward", value, options.fastForward, error)) {
                return false;
            }
            continue;
        }
        error = "unknown option '" + arg + "' for --simulate (see --help)";
        return false;
    }
    return true;
}

// At most one of script and recording is set by RunHeadless; with neither, the world runs without
// input. The locals are declared in order of dependence, so the world and the recorder are
// destroyed before the systems they were built on.
bool RunHeadlessWorld(const CHeadlessOptions& options, const CInputScript* script, const CRecording* recording,
                      std::FILE* trace, const char* programVersion, std::string& error) {
    CScriptedSystem scripted(script);
    std::unique_ptr<CReplayer> replayer;
    if (recording) replayer = std::make_unique<CReplayer>(*recording, nullptr);
    CRecordingSystem system(replayer ? replayer->System() : static_cast<platform::ISystem&>(scripted));
    CFixedProfile profile(options.fastForward ? 1 : 0, options.gravity ? 1 : 0);
    CBodyView world(system, profile);
    std::unique_ptr<CRecorder> recorder;
    if (!options.recordPath.empty()) {
        recorder = std::make_unique<CRecorder>(world, system, programVersion);
        if (!recorder->StartFile(options.recordPath, error)) return false;
    }
    if (replayer) replayer->Start(world);

    long update = 0;
    const auto afterUpdate = [&] {
        ++update;
        if (trace) WriteTraceLine(trace, update, world);
        if (replayer) replayer->AfterUpdate(world);
        if (recorder) recorder->AfterUpdate();
        return true;
    };
    const long ticks = options.allTicks && recording ? recording->LastTick() : options.ticks;
    // Ticks count from 1, as in the input script.
    long tick = 1;
    for (; tick <= ticks; ++tick) {
        // Must be set before RunUpdatingTick, which polls the controllers first.
        scripted.tick = tick;
        if (replayer) replayer->BeforeUpdating(world);
        if (!world.RunUpdatingTick(afterUpdate)) break;  // the hook asked to stop
    }
    if (recorder && !recorder->StopFile(error)) return false;
    // TakeFailure answers true when there is a failure, the opposite sense of StopFile.
    if (recorder && recorder->TakeFailure(error)) return false;
    if (!options.dumpPath.empty()) {
        std::FILE* f = std::fopen(options.dumpPath.c_str(), "w");
        // After a full run tick is one past the last, so tick - 1 is the number of ticks run; with
        // 0 ticks this dumps the starting world as tick 0.
        if (f) WriteWorldState(f, world, tick - 1);
        // Buffered output may fail only when the file is closed, so the result of fclose counts as
        // part of the write.
        if (!f || std::fclose(f) != 0) {
            error = options.dumpPath + ": cannot write the state: " + std::strerror(errno);
            return false;
        }
    }
    return true;
}

// Returns 2 when the options, the input or the trace file can't be used, before any tick has run,
// and 1 when the run or its output fails.
int RunHeadless(int argc, const char* const* argv, const char* programVersion) {
    CHeadlessOptions options;
    std::string error;
    if (!ParseHeadlessOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "vovazudor: %s\n", error.c_str());
        return 2;
    }
    CInputScript script;
    CRecording recording;
    const bool haveInput = !options.inputPath.empty();
    const bool isRecording = haveInput && IsRecordingFile(options.inputPath);
    std::string warning;
    if (isRecording && !recording.Load(options.inputPath, programVersion, error, warning)) {
        std::fprintf(stderr, "vovazudor: %s\n", error.c_str());
        return 2;
    }
    // A warning doesn't stop the run.
    if (!warning.empty()) std::fprintf(stderr, "vovazudor: warning: %s\n", warning.c_str());
    if (haveInput && !isRecording && !script.Load(options.inputPath, error)) {
        std::fprintf(stderr, "vovazudor: %s\n", error.c_str());
        return 2;
    }
    // This has to wait until the input's kind is known, since only a recording has a last tick.
    if (options.allTicks && !isRecording) {
        std::fprintf(stderr, "vovazudor: --simulate all needs a recording as --input (see --record)\n");
        return 2;
    }
    std::FILE* trace = nullptr;
    if (options.tracePath == "-") {
        trace = stdout;
    } else if (!options.tracePath.empty()) {
        // Opened after the input has loaded, because "w" empties the file: bad input leaves an
        // earlier trace as it was.
        trace = std::fopen(options.tracePath.c_str(), "w");
        if (!trace) {
            std::fprintf(stderr, "vovazudor: %s: cannot write the trace file: %s\n",
                         options.tracePath.c_str(), std::strerror(errno));
            return 2;
        }
    }
    int status = 0;
    if (!RunHeadlessWorld(options, haveInput && !isRecording ? &script : nullptr, isRecording ? &recording : nullptr,
                          trace, programVersion, error)) {
        std::fprintf(stderr, "vovazudor: %s\n", error.c_str());
        status = 1;
    }
    // Flushed even after a failed run, so the updates already traced get out.
    if (trace && std::fflush(trace) != 0) {
        std::fprintf(stderr, "vovazudor: %s: writing the trace failed\n", options.tracePath.c_str());
        status = 1;
    }
    // Standard output belongs to the process and stays open.
    if (trace && trace != stdout) std::fclose(trace);
    return status;
}
