#pragma once
// vovazudor --simulate N|all [--input FILE] [--trace FILE] [--gravity 0|1] [--fast-forward 0|1]
//                             [--dump-state FILE] [--record FILE]
// Builds the world as the program does, without the settings file, and runs
// N updating ticks with no clock, no focus test and no sleep. FILE may be an
// input script or a recording (then N may be "all": every tick it holds).

#include <string>

class CInputScript;
class CRecording;
class CTraceWriter;

/// The run's options, as the command line gives them.
struct CHeadlessOptions {
    long ticks = 0;
    bool allTicks = false;  ///< "all": as many ticks as the recording holds
    std::string inputPath;  ///< empty: no input
    std::string tracePath;  ///< empty: no trace; "-": standard output
    bool gravity = true;
    bool fastForward = true;
    bool gravityGiven = false;      ///< --gravity was on the command line
    bool fastForwardGiven = false;  ///< --fast-forward was on the command line
    std::string dumpPath;    ///< empty: no state at the end
    std::string recordPath;  ///< empty: no recording
};

/// Runs the whole command; returns the exit status: 0, 2 on a bad input file, 1 when the
/// trace, the state or the recording cannot be written, 130 or 143 when SIGINT or
/// SIGTERM stopped the run. programVersion is checked against a recording's and
/// written into a new one.
int RunHeadless(const CHeadlessOptions& options, const char* programVersion);
/// Runs the simulation itself; the input (a script, a recording or neither) and the
/// trace are already open (any may be null). Stops at the first failed trace write (1)
/// or after the update during which SIGINT or SIGTERM arrived (128 + the signal);
/// otherwise returns 0, or 1 when the state or the recording cannot be written.
int RunHeadlessWorld(const CHeadlessOptions& options, const CInputScript* script, const CRecording* recording,
                     CTraceWriter* trace, const char* programVersion);
