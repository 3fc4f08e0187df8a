// vovazudor: the window program, a headless run with --simulate, or a video with --export.
// The headless runs happen here; the window and the export in the window part (app/window_part.h).

#include <cstdio>
#include <new>

#include "app/command_line.h"
#include "app/peer_mouse.h"
#include "app/settings/settings_location.h"
#include "app/version.h"
#include "app/window_loader.h"
#include "net/network_headless.h"
#include "session/headless_run.h"

namespace {

// Every line fits 79 columns.
const char kUsage[] =
    "Usage: vovazudor [OPTION]...\n"
    "A real-time physics toy: two soft-skeleton figures in a walled room.\n"
    "With no option, open the window and play.\n"
    "\n"
    "Window:\n"
    "      --record FILE         play and write the session to FILE (a new file)\n"
    "      --replay FILE         play a recording, then go on live (Escape ends\n"
    "                            it early)\n"
    "      --timedemo            with --replay: as fast as frames draw, then print\n"
    "                            the frame times and exit\n"
    "      --screenshot FILE     play until frame N, save it as PNG, exit\n"
    "      --frames N            the frame --screenshot saves (default 60)\n"
    "      --fullscreen          start filling the screen (F11 toggles it)\n"
    "      --raw-joystick        read game pads by their raw button numbers, as\n"
    "                            plain joysticks (also RawJoystick=1 in the\n"
    "                            settings file)\n"
    "      --dump-state FILE     write the world as JSON at exit, on SIGUSR1 and\n"
    "                            when a replay ends\n"
    "\n"
    "Without a window:\n"
    "      --simulate N|all      run N updating ticks ('all': every tick of the\n"
    "                            --input recording)\n"
    "      --input FILE          an input script or a recording\n"
    "      --trace FILE          one JSON line per update ('-': standard output)\n"
    "      --gravity 0|1         gravity off or on (default 1)\n"
    "      --fast-forward 0|1    two updates per tick (default 1)\n"
    "      --dump-state FILE     write the world as JSON at the end\n"
    "      --record FILE         write the run as a recording (a new file)\n"
    "\n"
    "A video of a recording (no display needed; the ffmpeg program does the\n"
    "encoding):\n"
    "      --replay FILE --export OUT\n"
    "                            OUT's extension picks the format: .webm (VP9),\n"
    "                            .mp4 (H.264), .gif or .mkv (lossless FFV1)\n"
    "      --size WxH            frame size (default: the window's; a GIF half)\n"
    "      --fps N               frames per second (default: one per tick at the\n"
    "                            rate the session ran)\n"
    "      --progress-fd N       write 'DONE TOTAL' ticks lines to descriptor N\n"
    "\n"
    "Network session (with the window, or with --simulate N and --input):\n"
    "      --host PORT           wait for one player to join at PORT (0: any\n"
    "                            free port) and play figure 0\n"
    "      --join HOST:PORT      join the player hosting at HOST:PORT, play figure 1\n"
    "      --input-delay N       ticks (1 to 8) between a key and its tick; by\n"
    "                            default chosen from the round trip\n"
    "\n"
    "  -h, --help                show this text\n"
    "  -V, --version             show the version\n"
    "\n"
    "A value may also follow '=' (--frames=5); a long option may be shortened\n"
    "while it stays unique; '--' ends the options.\n"
    "\n"
    "Input script lines: FROM TO PLAYER CONTROL...  (ticks from 1, inclusive;\n"
    "'#' starts a comment)\n"
    "  player 1 keys: left right up down shift z x a c s d\n"
    "  player 2 stick: left right up down b1 .. b8 (in a recording also\n"
    "  x=N .. v=N, 0..65535)\n"
    "A recording starts with 'version ...' and adds lines TICK KIND ... (see the\n"
    "README)\n";

// Turns the command line into one action and its exit status: 2 for a bad command line, 0 after
// the help or version text, otherwise whatever the headless or window run returns. The modes that
// finish here return from inside the switch, so the code after it is for Export and Window.
int Run(int argc, char** argv) {
    CCommandLine line;
    std::string error;
    if (!ParseCommandLine(argc, argv, line, error)) {
        // The message goes to stderr, apart from the standard output that the help text and a
        // trace to '-' use.
        std::fprintf(stderr, "vovazudor: %s\n", error.c_str());
        return 2;
    }
    // A program can be started with an empty argument list, without even its name. argv0 is then
    // null, so RunningExecutablePath and RunWindowPart have to accept null.
    const char* argv0 = argc > 0 ? argv[0] : nullptr;
    switch (line.mode) {
        case CCommandLine::Mode::Help:
            // fputs prints the text as it stands, so a percent sign in it would need no escaping,
            // and adds no newline: kUsage ends in its own.
            std::fputs(kUsage, stdout);
            // The path is derived from the running executable, so it is looked up here and not
            // written into kUsage. The temporary that owns the characters lives until printf has
            // returned.
            std::printf("\nThe options are kept in %s\n", SettingsLocationFor(RunningExecutablePath(argv0)).path.c_str());
            return 0;
        case CCommandLine::Mode::Version:
            std::puts(kVersionText);
            return 0;
        case CCommandLine::Mode::Headless:
            // With a network session this run is one of two peers and needs the mouse callback;
            // without one, RunHeadless works alone. The number given to CPeerMouse is 0 for the
            // host and 1 for the one who joins, as the figures are numbered in the usage text.
            if (line.network.Any()) {
                // A window peer's mouse runs here through the same handlers, in the frame it clicked in.
                CPeerMouse mouse(line.network.hosting ? 0 : 1);
                // mouse is captured by reference and dies with this block, so the callback may be
                // called only while RunHeadlessPeer runs. One object serves the whole run, so
                // whatever it keeps between calls is preserved.
                return net::RunHeadlessPeer(line.headless, line.network, kVersionText,
                                            [&mouse](CBodyView& view, int side, const net::CLockstep::CMouse& m) {
                                                mouse.Apply(view, side, m);
                                            });
            }
            return RunHeadless(line.headless, kVersionText);
        // Both modes leave the switch for RunWindowPart, which gets the whole parsed line. There
        // is no default label, so a compiler that checks enum switches can point out a mode added
        // without a case.
        case CCommandLine::Mode::Export:
        case CCommandLine::Mode::Window:
            break;
    }
    // Only these need SDL, GL, ImGui and the fonts: the window part loads them.
    return RunWindowPart(line, argv0);
}

}  // namespace

// Run's status becomes the program's. Running out of memory gives 1, which keeps it apart from the
// 2 of a bad command line.
int main(int argc, char** argv) {
    // A huge script or settings file must end in a clear line, never in an abort.
    try {
        return Run(argc, argv);
    } catch (const std::bad_alloc&) {
        // By now unwinding has destroyed Run's locals and released what they held, and a fixed
        // string needs no formatting.
        std::fputs("vovazudor: out of memory; free some memory or use a smaller input file\n", stderr);
        return 1;
    }
}
