#pragma once
// Ctrl+C and SIGTERM end a headless run between two updates, so every line
// it wrote is a whole update.

/// Forgets an earlier request and catches SIGINT and SIGTERM from now on.
void CatchStopSignals();
/// The signal that asked the run to stop, 0 while none has.
int StopSignal();
/// Exit status of a run stopped by a signal, as a shell reports one (128 + the signal).
int StopSignalStatus();
