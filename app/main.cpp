// vovazudor: the window program, or a headless run with --simulate.

#include <cstdio>
#include <cstring>

#include "app/body_app.h"
#include "app/version.h"
#include "world/headless_run.h"

namespace {

const char kUsage[] =
    "Usage: vovazudor [OPTION]\n"
    "A real-time physics toy: two soft-skeleton figures in a walled room.\n"
    "\n"
    "  (no option)              open the window and play\n"
    "  --simulate N [--input FILE] [--trace FILE] [--gravity 0|1] [--fast-forward 0|1]\n"
    "                           run N updating ticks without a window; FILE '-' traces to stdout\n"
    "  --screenshot FILE [--frames N]\n"
    "                           open the window, play until frame N (default 60), save it as PNG, exit\n"
    "  --dump-state FILE        with the window: write the world as JSON at exit and on SIGUSR1\n"
    "  --help                   show this text\n"
    "  --version                show the version\n"
    "\n"
    "Input script lines: FROM TO PLAYER CONTROL...  (ticks from 1, inclusive)\n"
    "  player 1 keys: left right up down shift z x a c s d\n"
    "  player 2 stick: left right up down b1 .. b8\n";

bool HasArgument(int argc, char** argv, const char* name) {
    for (int i = 1; i < argc; ++i) {
        if (std::strcmp(argv[i], name) == 0) return true;
    }
    return false;
}

}  // namespace

int main(int argc, char** argv) {
    if (HasArgument(argc, argv, "--help")) {
        std::fputs(kUsage, stdout);
        return 0;
    }
    if (HasArgument(argc, argv, "--version")) {
        std::puts(kVersionText);
        return 0;
    }
    if (HasArgument(argc, argv, "--simulate")) return RunHeadless(argc, argv, kVersionText);
    return RunWindowProgram(argc, argv);
}
