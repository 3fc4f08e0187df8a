#pragma once
// vovazudor --simulate N (--host PORT | --join HOST:PORT) [--input-delay N] [--input SCRIPT]
//                         [--dump-state FILE] [--record FILE]
// One headless peer of a network session: its script's player-1 controls
// drive the figure this side plays, ticks are paced by the 20 ms gate and
// wait for the peer's inputs. Exit status 3 when the session could not
// begin, was refused, or ended by a fault (a silent peer, worlds that differ).

#include "net/net_options.h"
#include "net/network_play.h"
#include "session/headless_run.h"

class CInputScript;

namespace net {

/// Runs the peer; the script (or none) is read already. applyMouse runs a window peer's mouse
/// events (a headless peer makes none of its own).
int RunNetworkHeadless(const CHeadlessOptions& options, const CNetOptions& net, const CInputScript* script,
                       const char* programVersion, CNetworkPlay::MouseApplier applyMouse);
/// The whole command: checks the options, reads the script, runs. Exit status 2 on bad input.
int RunHeadlessPeer(const CHeadlessOptions& options, const CNetOptions& net, const char* programVersion,
                    CNetworkPlay::MouseApplier applyMouse);

}  // namespace net
