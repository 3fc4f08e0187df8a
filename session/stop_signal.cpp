/*
 * Keeps the latest SIGINT or SIGTERM in a flag to be polled, because a signal handler may do
 * little else.
 */
#include "session/stop_signal.h"

#include <csignal>

namespace {

volatile std::sig_atomic_t stopSignal = 0;

extern "C" void RequestStop(int signal) { stopSignal = signal; }

}  // namespace

void CatchStopSignals() {
    stopSignal = 0;
    std::signal(SIGINT, RequestStop);
    std::signal(SIGTERM, RequestStop);
}

int StopSignal() { return stopSignal; }

int StopSignalStatus() { return 128 + stopSignal; }
