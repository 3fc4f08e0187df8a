// vovazudor: the window program, or a headless run with --simulate.

#include <cstdio>
#include <cstring>
#include <new>

#include "app/body_app.h"
#include "app/settings_location.h"
#include "app/version.h"
#include "world/headless_run.h"

namespace {

const char kUsage[] =
    "Usage: vovazudor [OPTION]\n"
    "A real-time physics toy: two soft-skeleton figures in a walled room.\n"
    "\n"
    "  (no option)              open the window and play\n"
    "  --simulate N|all [--input FILE] [--trace FILE] [--gravity 0|1] [--fast-forward 0|1]\n"
    "           [--dump-state FILE] [--record FILE]\n"
    "                           run N updating ticks without a window; FILE '-' traces to stdout;\n"
    "                           --input takes a script or a recording ('all': every tick it holds)\n"
    "  --record FILE            play and write the session to FILE as it goes (a new file)\n"
    "  --replay FILE [--timedemo]\n"
    "                           play a recording in the window, then go on live (Escape ends it early);\n"
    "                           --timedemo: as fast as frames draw, then print the frame times and exit\n"
    "  --screenshot FILE [--frames N]\n"
    "                           open the window, play until frame N (default 60), save it as PNG, exit\n"
    "  --dump-state FILE        write the world as JSON: at exit and on SIGUSR1 (and when a replay\n"
    "                           ends) with the window, at the end of --simulate\n"
    "  --help                   show this text\n"
    "  --version                show the version\n"
    "\n"
    "Input script lines: FROM TO PLAYER CONTROL...  (ticks from 1, inclusive; '#' starts a comment)\n"
    "  player 1 keys: left right up down shift z x a c s d\n"
    "  player 2 stick: left right up down b1 .. b8 (in a recording also x=N .. v=N, 0..65535)\n"
    "A recording starts with 'version ...' and adds lines TICK KIND ... (see the README)\n";

bool HasArgument(int argc, char** argv, const char* name) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0) return true;
    }
    return false;
}

int Run(int argc, char** argv) {
    if (HasArgument(argc, argv, "--help")) {
        std::fputs(kUsage, stdout);
        std::printf("\nThe options are kept in %s\n",
                    SettingsLocationFor(RunningExecutablePath(argc > 0 ? argv[0] : nullptr)).path.c_str());
        return 0;
    }
    if (HasArgument(argc, argv, "--version")) {
        std::puts(kVersionText);
        return 0;
    }
    if (HasArgument(argc, argv, "--simulate")) return RunHeadless(argc, argv, kVersionText);
    return RunWindowProgram(argc, argv);
}

}  // namespace

int main(int argc, char** argv) {
    // A huge script or settings file must end in a clear line, never in an abort.
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        std::fputs("vovazudor: out of memory; free some memory or use a smaller input file\n", stderr);
        return 1;
    }
}
