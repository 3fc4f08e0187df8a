#pragma once
// vovazudor --simulate N (--host PORT | --join HOST:PORT) [--input-delay N] [--input SCRIPT]
//                         [--dump-state FILE] [--record FILE]
// One headless peer of a network session: its script's player-1 controls
// drive the figure this side plays, ticks are paced by the 20 ms gate and
// wait for the peer's inputs. Exit status 3 when the session could not
// begin, was refused, or ended by a fault (a silent peer, worlds that differ).

#include "net/net_options.h"
#include "session/headless_run.h"

class CInputScript;

namespace net {

int RunNetworkHeadless(const CHeadlessOptions& options, const CNetOptions& net, const CInputScript* script,
                       const char* programVersion);

}  // namespace net
