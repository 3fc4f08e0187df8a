#pragma once
// The window side of the program (SDL, GL, ImGui, the fonts, the export) is a
// module of its own, loaded only for a window or an export, so a headless run
// starts without any of those libraries. The program itself holds the
// simulation, the sessions, the command line and the settings; the module uses
// the program's copies of them, so the process has one of each.

#include "app/command_line.h"

/// The module's entry, looked up by this name.
constexpr char kWindowPartEntry[] = "VovazudorRunWindowPart";
using WindowPartEntry = int(CCommandLine& line, const char* argv0);

extern "C" {
/// Runs line's window (Mode::Window) or export (Mode::Export); the exit status.
int VovazudorRunWindowPart(CCommandLine& line, const char* argv0);
}
