/*
 * Routes the command line to either the export or the window program.
 */
#include "app/window_part.h"

#include <utility>

#include "app/body_app.h"
#include "app/version.h"
#include "app/video_export.h"

int VovazudorRunWindowPart(CCommandLine& line, const char* argv0) {
    if (line.mode == CCommandLine::Mode::Export) return RunExport(line.exported, kVersionText);
    // Any mode but Export lands here; line.window may be left moved-from.
    return RunWindowProgram(std::move(line.window), argv0, line.network);
}
