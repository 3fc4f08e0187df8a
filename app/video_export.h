#pragma once
// vovazudor --replay REC --export OUT [--size WxH] [--fps N]
// Replays a recording without a visible window (SDL's off-screen driver), draws
// every tick with the program's own renderer, and pipes the frames to the
// ffmpeg program, which writes OUT in the format its extension names. The
// overlay and the menu bar are left out. OUT appears only when complete.

#include <string>

struct CExportOptions {
    std::string recordingPath;
    std::string outputPath;
    int width = 0;   ///< 0: the window's size (for a GIF, a share of it)
    int height = 0;
    int fps = 0;     ///< 0: the recording's tick rate, one frame per tick
    int progressFd = -1;  ///< "DONE TOTAL" lines for the window's menu; -1 for none
};

/// Frame sides --size accepts.
constexpr int kMinExportSide = 16;
constexpr int kMaxExportSide = 7680;
/// Frame rates --fps accepts.
constexpr int kMaxExportFps = 240;

/// Checks everything it can before any work, then exports; the exit status (0; 2 for a bad
/// command line, recording or existing OUT; 1 when ffmpeg is missing, the folder cannot be
/// written or the export fails; 130 or 143 after SIGINT or SIGTERM). One line on failure.
int RunExport(const CExportOptions& options, const char* programVersion);
