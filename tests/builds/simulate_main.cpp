// vovasimulate --simulate N [...]: the headless run of vovazudor and nothing else.

#include <cstdio>

#include "app/command_line.h"
#include "session/headless_run.h"

int main(int argc, char** argv) {
    CCommandLine line;
    std::string error;
    if (!ParseCommandLine(argc, argv, line, error)) {
        std::fprintf(stderr, "vovazudor: %s\n", error.c_str());
        return 2;
    }
    if (line.mode != CCommandLine::Mode::Headless) {
        std::fputs("vovasimulate: give --simulate N\n", stderr);
        return 2;
    }
    return RunHeadless(line.headless, "Vovazudor headless build");
}
