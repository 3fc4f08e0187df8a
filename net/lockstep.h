#pragma once
// Lockstep with input delay, without any network: which inputs of which tick
// each side has, what to send, whether a tick may run, and whether the two
// worlds still agree. The local input sampled at tick t is for tick t + D,
// so it has D ticks to cross before the other side needs it; ticks 1..D take
// inputs known before the session starts. Only the last kWindow ticks are
// kept, which bounds how far a peer's packet can reach.
//
// Open to rollback: a tick's inputs stay here until both sides have run past
// it, so a later design could predict, save the world and re-run.

#include <cstdint>
#include <vector>

#include "net/packet.h"

namespace net {

class CLockstep {
public:
    /// Ticks of inputs kept; a peer runs at most 2 x 8 ticks ahead of us, so this never fills.
    static constexpr long kWindow = 64;
    /// Mouse events of one side in one tick; more wait for the next tick.
    static constexpr int kMostMouseEventsPerTick = 255;

    /// A side's mouse events of one tick and the view they were made in.
    struct CMouse {
        CMouseView view;
        std::vector<CMouseEvent> events;
    };

    /// inputDelay: D, 1..8 ticks.
    explicit CLockstep(int inputDelay);

    int InputDelay() const { return inputDelay_; }

    // --- Our side ---
    /// Our input (and mouse events, in their order) of tick, which must be the next after the last set.
    void SetLocal(long tick, CPlayerInput input, const CMouse& mouse);
    /// The last tick whose local input is set.
    long LocalNewest() const { return localNewest_; }
    /// The Inputs message carrying our newest inputs, what we have of theirs and our newest hash.
    CMessage InputsMessage() const;
    /// Our mouse events of tick split into Mouse messages (none when there are none).
    std::vector<CMessage> MouseMessages(long tick) const;

    // --- Their side ---
    /// Takes a peer message; false when it cannot be theirs (a tick outside the window).
    bool Receive(const CMessage& message);
    /// The peer has all our inputs up to this tick.
    long PeerAck() const { return peerAck_; }
    /// We have all their inputs and mouse events up to this tick.
    long RemoteComplete() const { return remoteComplete_; }

    // --- Running ---
    /// Whether tick can run: both inputs and every announced mouse event are here.
    bool Ready(long tick) const;
    const CPlayerInput& Local(long tick) const { return local_[Slot(tick)].input; }
    const CPlayerInput& Remote(long tick) const { return remote_[Slot(tick)].input; }
    const CMouse& LocalMouse(long tick) const { return local_[Slot(tick)].mouse; }
    const CMouse& RemoteMouse(long tick) const { return remote_[Slot(tick)].mouse; }
    /// After tick ran here: our world's hash then. Checked against theirs as soon as both are known.
    void RanTick(long tick, std::uint64_t worldHash);
    /// The first tick after which the two worlds differed; 0 while they agree.
    long Disagreement() const { return disagreement_; }

private:
    struct CSlot {
        long tick = 0;  ///< the tick this slot holds; 0 for none
        CPlayerInput input;
        bool haveInput = false;
        CMouse mouse;
    };
    struct CHash {
        long tick = 0;
        std::uint64_t hash = 0;
    };

    static std::size_t Slot(long tick) { return static_cast<std::size_t>(tick % kWindow); }
    /// Ticks a message may name: within the window around what has run.
    bool InWindow(long tick) const;
    CSlot& RemoteSlot(long tick);
    void AdvanceRemoteComplete();
    void CompareHash(long tick, std::uint64_t theirs);

    int inputDelay_;
    CSlot local_[kWindow];
    CSlot remote_[kWindow];
    long localNewest_ = 0;
    long remoteComplete_ = 0;
    long peerAck_ = 0;
    long lastRun_ = 0;
    CHash ours_[kWindow];
    CHash theirs_[kWindow];
    std::uint64_t newestHash_ = 0;
    long disagreement_ = 0;
};

}  // namespace net
