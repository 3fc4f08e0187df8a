#pragma once
// The tick of a network session, for the window and for headless peers alike:
// when the 20 ms gate opens, our input goes out for D ticks later; the tick
// itself runs once both sides' inputs for it are here, with the mouse events
// of both sides applied first (the host's, then the joiner's), and its world
// hash goes to the agreement check. After the peer is gone the world goes on
// here with the peer's controls released.

#include <cstdint>
#include <functional>
#include <vector>

#include "net/net_session.h"
#include "net/network_system.h"
#include "session/session_driver.h"

class CBodyView;

namespace net {

/// The session's part in each tick, as hooks of the session driver: a tick is ready only
/// once its gate has opened and both inputs are here; before its updates the mouse events of
/// both sides go in and the machine answers with the tick's two inputs.
class CNetworkPlay : public ISessionHooks {
public:
    /// Runs one side's mouse events of a tick in the world, in the view they were made in
    /// (side 0: the host's, 1: the joiner's). The window's mouse handlers do it.
    using MouseApplier = std::function<void(CBodyView& world, int side, const CLockstep::CMouse& mouse)>;

    /// What a run through this session adds to a one-machine run, for the report.
    struct CStats {
        long ticks = 0;    ///< ticks run
        long stalled = 0;  ///< ticks that could not run when their gate opened
        long alone = 0;    ///< ticks run after the peer was gone
    };

    CNetworkPlay(CNetSession& session, CNetworkSystem& system, CBodyView& world)
        : session_(session), system_(system), world_(world) {}

    /// Once the handshake is done: the host's options and the session's rules become edits of
    /// tick 1, and ticks 1..D take firstInputs[0..D-1], our input known before the start.
    void Begin(const std::vector<CPlayerInput>& firstInputs);
    /// The tick that runs next, from 1.
    long NextTick() const { return next_; }
    /// The tick whose input opening the gate now samples: NextTick() + D.
    long SampledTick() const { return next_ + session_.InputDelay(); }
    /// The gate opened for NextTick(): our input (and mouse events) for SampledTick() go out.
    void OpenGate(const CPlayerInput& input, const CLockstep::CMouse& mouse);
    /// Who runs the mouse events of both sides; without one they are not run (a headless peer
    /// of a window peer must have one, or the worlds part).
    void SetMouseApplier(MouseApplier applier) { applyMouse_ = std::move(applier); }
    /// The gate has opened and the tick has not run yet.
    bool GateOpen() const { return gateOpen_; }
    /// The open tick had to wait for the peer: once it runs, its 20 ms count from then, so
    /// the side that ran ahead falls into step instead of waiting at every tick.
    bool Waited() const { return waited_; }
    /// Whether the tick whose gate is open can run now; false while waiting for the peer.
    bool CanRun() const;
    /// The peer is gone (silent or ended without the inputs we need): we go on alone.
    bool Alone() const { return alone_; }
    /// Looks after the peer's silence or end; true the moment we start going on alone.
    bool CheckPeer(std::uint32_t nowMs);
    /// After the driver ran the tick: its hash to the agreement check, and on to the next.
    void AfterTick();
    const CStats& Stats() const { return stats_; }

    bool ReadyFor(long tick) override { return tick == next_ && CanRun(); }
    /// The mouse events of both sides (the host's first), and the machine answers with both inputs.
    void BeforeUpdating(CBodyView& world, long tick) override;

private:
    void ApplyMouse(int side, const CLockstep::CMouse& mouse);
    CPlayerInput LocalInput(long tick) const;

    CNetSession& session_;
    CNetworkSystem& system_;
    CBodyView& world_;
    long next_ = 1;
    bool gateOpen_ = false;
    bool waited_ = false;
    bool alone_ = false;
    MouseApplier applyMouse_;
    CStats stats_;
};

}  // namespace net
