#pragma once
// vovazudor --simulate N [--input FILE] [--trace FILE] [--gravity 0|1] [--fast-forward 0|1]
// Builds the world as the program does, without the settings file, and runs
// N updating ticks with no clock, no focus test and no sleep.

#include <cstdio>
#include <string>

class CInputScript;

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
/// Runs the whole command; returns the exit status (0, or 2 on bad input).
int RunHeadless(int argc, const char* const* argv);
/// Runs the simulation itself; the script and trace file are already open.
void RunHeadlessWorld(const CHeadlessOptions& options, const CInputScript* script,
                      std::FILE* trace);
