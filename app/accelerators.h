#pragma once
// The accelerator table: keys that give a command while no menu or dialog
// is open. The game keys are read from the key state, so these never keep
// them from working.

#include "app/shell_command.h"

/// The command whose keys went down in this frame, or None.
ShellCommand PollAccelerators();
