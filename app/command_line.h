#pragma once
// The command line of both the window program and the headless run, read with
// getopt_long: --opt value or --opt=value, unique abbreviations, "--" ends the
// options, -h and -V. Every option is one row of the table in command_line.cpp;
// a new option adds a row there and a field to the options record it fills.

#include <string>

#include "app/run_options.h"
#include "app/video_export.h"
#include "net/net_options.h"
#include "session/headless_run.h"

struct CCommandLine {
    enum class Mode { Window, Headless, Export, Help, Version };
    /// Headless when --simulate is given, Export with --export; Help and Version win over all
    Mode mode = Mode::Window;
    CRunOptions window;        ///< the window run's options (Mode::Window)
    CHeadlessOptions headless; ///< the headless run's options (Mode::Headless)
    CExportOptions exported;   ///< the video export's options (Mode::Export)
    net::CNetOptions network;  ///< --host, --join, --input-delay: a network session, in either run
};

/// Reads argv into line; false with a one-line message (no "vovazudor: " prefix) on a bad command line,
/// also when an output file would overwrite an input or another output.
bool ParseCommandLine(int argc, const char* const* argv, CCommandLine& line, std::string& error);
