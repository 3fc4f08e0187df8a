#pragma once
// vovazudor --simulate N [--input FILE] [--trace FILE] [--gravity 0|1] [--fast-forward 0|1]
// Builds the world as the program does, without the settings file, and runs
// N updating ticks with no clock, no focus test and no sleep.

#include <string>

class CInputScript;
class CTraceWriter;

struct CHeadlessOptions {
    long ticks = 0;
    std::string inputPath;  ///< empty: no input
    std::string tracePath;  ///< empty: no trace; "-": standard output
    bool gravity = true;
    bool fastForward = true;
};

/// Reads the options after "--simulate"; false with a one-line message on bad input.
bool ParseHeadlessOptions(int argc, const char* const* argv, CHeadlessOptions& options,
                          std::string& error);
/// Runs the whole command; returns the exit status: 0, 2 on bad input, 1 when the
/// trace cannot be written, 130 or 143 when SIGINT or SIGTERM stopped the run.
int RunHeadless(int argc, const char* const* argv);
/// Runs the simulation itself; the script and trace are already open (either may be
/// null). Stops at the first failed trace write (1) or after the update during which
/// SIGINT or SIGTERM arrived (128 + the signal); otherwise returns 0.
int RunHeadlessWorld(const CHeadlessOptions& options, const CInputScript* script,
                     CTraceWriter* trace);
