#pragma once
// Finds and loads the window part (app/window_part.h). Its place is fixed
// relative to the running executable's own file: beside it where it was built
// or unpacked, and where the install put it for an installed copy. No
// environment variable and no working folder takes part, so nothing outside
// the program's own files can choose what code it loads.

#include <string>

#include "app/command_line.h"

/// The window part of the executable at executablePath.
std::string WindowPartPath(const std::string& executablePath);

/// Loads the window part and runs line's window or export there; the exit status. One line
/// and status 1 when it cannot be loaded.
int RunWindowPart(CCommandLine& line, const char* argv0);
