#include "world/headless_run.h"

#include <cctype>
#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <system_error>

#include "world/body_view.h"
#include "world/input_script.h"
#include "world/printable_word.h"
#include "world/profile.h"
#include "world/scripted_system.h"
#include "world/trace_writer.h"

namespace {

/// Set by SIGINT or SIGTERM; the run stops after the update in progress.
volatile std::sig_atomic_t stopSignal = 0;

extern "C" void RequestStop(int signal) { stopSignal = signal; }

/// Exit status of a run stopped by a signal, as a shell reports one.
int SignalStatus() { return 128 + stopSignal; }

/// After each update: its trace line, then a requested stop. 0 to go on, else the exit status.
int AfterUpdate(CTraceWriter* trace, long update, const CBodyView& world) {
    std::string error;
    if (trace && !trace->Write(update, world, error)) {
        std::fprintf(stderr, "vovazudor: %s\n", error.c_str());
        return 1;
    }
    return stopSignal != 0 ? SignalStatus() : 0;
}

/// Whether the trace would overwrite the input script (the same regular file under any name).
bool TraceIsTheInput(const CHeadlessOptions& options) {
    if (options.inputPath.empty() || options.tracePath.empty() || options.tracePath == "-") return false;
    std::error_code ec;
    return std::filesystem::is_regular_file(options.inputPath, ec) &&
           std::filesystem::equivalent(options.inputPath, options.tracePath, ec);
}

bool ParseCount(const char* text, long& value) {
    if (!*text) return false;
    for (const char* c = text; *c; ++c) {
        if (!std::isdigit(static_cast<unsigned char>(*c))) return false;
    }
    errno = 0;
    value = std::strtol(text, nullptr, 10);
    return errno == 0;
}

bool ParseSwitch(const char* name, const char* text, bool& value, std::string& error) {
    if (std::strcmp(text, "0") == 0 || std::strcmp(text, "1") == 0) {
        value = text[0] == '1';
        return true;
    }
    error = std::string(name) + " takes 0 or 1, not '" + PrintableWord(text) + "'";
    return false;
}

}  // namespace

bool ParseHeadlessOptions(int argc, const char* const* argv, CHeadlessOptions& options,
                          std::string& error) {
    int i = 1;
    while (i < argc && std::strcmp(argv[i], "--simulate") != 0) ++i;
    if (i + 1 >= argc) {
        error = "--simulate needs the number of ticks to run";
        return false;
    }
    if (!ParseCount(argv[i + 1], options.ticks)) {
        error = "--simulate: '" + PrintableWord(argv[i + 1]) +
                "' is not a number of ticks (a whole number, 0 or more)";
        return false;
    }
    for (int k = 1; k < argc; ++k) {
        if (k == i) { ++k; continue; }  // --simulate N
        const std::string arg = argv[k];
        const bool hasValue = k + 1 < argc;
        if (arg == "--input" || arg == "--trace" || arg == "--gravity" || arg == "--fast-forward") {
            if (!hasValue) {
                error = arg + " needs a value";
                return false;
            }
            const char* value = argv[++k];
            if ((arg == "--input" || arg == "--trace") && !*value) {
                error = arg + " needs a file name, not an empty word";
                return false;
            }
            if (arg == "--input") options.inputPath = value;
            if (arg == "--trace") options.tracePath = value;
            if (arg == "--gravity" && !ParseSwitch("--gravity", value, options.gravity, error)) return false;
            if (arg == "--fast-forward" &&
                !ParseSwitch("--fast-forward", value, options.fastForward, error)) {
                return false;
            }
            continue;
        }
        error = "unknown option '" + PrintableWord(arg) + "' for --simulate (see --help)";
        return false;
    }
    return true;
}

int RunHeadlessWorld(const CHeadlessOptions& options, const CInputScript* script, CTraceWriter* trace) {
    CScriptedSystem system(script);
    CFixedProfile profile(options.fastForward ? 1 : 0, options.gravity ? 1 : 0);
    CBodyView world(system, profile);

    long update = 0;
    int stopStatus = 0;
    const auto afterUpdate = [&] {
        stopStatus = AfterUpdate(trace, ++update, world);
        return stopStatus == 0;
    };
    for (long tick = 1; tick <= options.ticks; ++tick) {
        system.tick = tick;
        if (!world.RunUpdatingTick(afterUpdate)) return stopStatus;  // the hook asked to stop
    }
    return stopSignal != 0 ? SignalStatus() : 0;
}

int RunHeadless(int argc, const char* const* argv) {
    CHeadlessOptions options;
    std::string error;
    if (!ParseHeadlessOptions(argc, argv, options, error)) {
        std::fprintf(stderr, "vovazudor: %s\n", error.c_str());
        return 2;
    }
    CInputScript script;
    const bool haveScript = !options.inputPath.empty();
    if (haveScript && !script.Load(options.inputPath, error)) {
        std::fprintf(stderr, "vovazudor: %s\n", error.c_str());
        return 2;
    }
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
    stopSignal = 0;
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
    int status = RunHeadlessWorld(options, haveScript ? &script : nullptr, haveTrace ? &trace : nullptr);
    if (!trace.Close(error) && status == 0) {
        std::fprintf(stderr, "vovazudor: %s\n", error.c_str());
        status = 1;
    }
    return status;
}
