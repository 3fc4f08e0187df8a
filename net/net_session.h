#pragma once
// One network session between two machines: the handshake (version and
// start-world check, round trip, input delay, the host's options), then the
// lockstep exchange of each tick's inputs and mouse events, the agreement check, a
// silent peer's timeout and the end. The tick loop asks it whether a tick
// may run; this class never touches the world.

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "net/enet_transport.h"
#include "net/lockstep.h"

namespace net {

struct CNetSettings {
    bool hosting = true;       ///< --host PORT plays figure 0; --join HOST:PORT figure 1
    std::uint16_t port = 0;    ///< to listen on (0: any free port), or to join
    std::string peerHost;      ///< to join
    int inputDelay = 0;        ///< --input-delay N, 1..8; 0 chooses from the round trip
    std::string version;       ///< this program's version text
    std::uint64_t worldHash = 0;  ///< the world as built, before any tick
    bool gravity = true;       ///< this machine's options; the host's hold for the session
    bool fastForward = true;
};

/// D from a round trip: enough ticks for an input to cross one way, plus one for the frame.
int InputDelayFor(std::uint32_t roundTripMs);

class CNetSession {
public:
    enum class State { Waiting, Handshake, Running, Ended };
    /// A peer that says nothing for this long is given up.
    static constexpr std::uint32_t kSilentMs = 3000;

    explicit CNetSession(CNetSettings settings);

    /// Listens or starts connecting; false with one line of reason.
    bool Open(std::string& error);
    /// Handles what has arrived, waiting at most waitMs for the first event. nowMs: the local clock.
    void Service(std::uint32_t waitMs, std::uint32_t nowMs);

    State GetState() const { return state_; }
    bool Hosting() const { return settings_.hosting; }
    std::uint16_t Port() const { return transport_.Port(); }
    std::string PeerAddress() const { return transport_.PeerAddress(); }
    /// The round trip (ms): the least of the handshake's pings, then the latest ping's.
    std::uint32_t RoundTripMs() const;
    int InputDelay() const { return lockstep_ ? lockstep_->InputDelay() : 0; }
    /// The options of the session (the host's), once running.
    bool Gravity() const { return gravity_; }
    bool FastForward() const { return fastForward_; }

    /// Why the session ended or never began, in one line; empty while it runs.
    const std::string& Report() const { return report_; }
    /// It ended by a fault (refusal, silence, disagreement), not by finishing.
    bool Faulted() const { return faulted_; }

    // --- While running ---
    /// Our input and mouse events for tick (the next one, sampled D ticks ahead); sends them.
    void SetLocal(long tick, const CPlayerInput& input, const CLockstep::CMouse& mouse);
    /// Sends our newest inputs again (while waiting, in case the last packet was lost).
    void ResendInputs();
    bool Ready(long tick) const { return lockstep_ && lockstep_->Ready(tick); }
    const CLockstep& Lockstep() const { return *lockstep_; }
    /// After tick ran here, with the world's hash then; a disagreement ends the session.
    void RanTick(long tick, std::uint64_t worldHash);
    /// The peer ended the session (after tick PeerEndTick()); we may still run what we have.
    bool PeerEnded() const { return peerEnded_; }
    long PeerEndTick() const { return peerEndTick_; }
    /// Checks for silence at nowMs; true (with the report) the moment the peer is given up.
    bool CheckSilence(std::uint32_t nowMs, long tick);
    /// We stop after lastTick: waits (bounded) until the peer has our inputs, then says so.
    void Finish(long lastTick, EndReason reason);
    /// Ends at once with a report; the peer is told when it can be.
    void EndWithFault(const std::string& report, EndReason reason, long tick);

    CEnetTransport::CCounts Counts() const;
    /// Messages the lockstep could not take (ticks out of range, a changed past).
    long Rejected() const { return rejected_; }

private:
    void OnMessage(const CMessage& m, std::uint32_t nowMs);
    void OnHello(const CMessage& m);
    void OnPong(const CMessage& m, std::uint32_t nowMs);
    void OnWelcome(const CMessage& m);
    void OnRefuse(const CMessage& m);
    void Refuse(RefuseReason reason, const std::string& report);
    void SendPing(std::uint32_t nowMs, std::uint32_t sequence);
    void StartRunning(int inputDelay);
    std::string Who() const;

    CNetSettings settings_;
    CEnetTransport transport_;
    std::unique_ptr<CLockstep> lockstep_;
    State state_ = State::Waiting;
    std::string report_;
    bool faulted_ = false;
    bool gravity_;
    bool fastForward_;
    std::uint32_t lastHeardMs_ = 0;
    bool heard_ = false;
    int pongs_ = 0;
    std::uint32_t bestRoundTrip_ = UINT32_MAX;
    std::uint32_t roundTrip_ = 0;
    std::uint32_t lastPingMs_ = 0;
    std::uint32_t runningPings_ = 0;
    bool peerEnded_ = false;
    long peerEndTick_ = 0;
    long rejected_ = 0;
};

}  // namespace net
