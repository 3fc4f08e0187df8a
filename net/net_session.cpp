/*
 * Drives one session from connection to end, with Service as the pump: it drains the transport's
 * events and hands each message to OnMessage, which acts only on kinds that fit the current state
 * and role. The joiner sends Hello, the host answers with pings and then Welcome, and both build
 * the lockstep on entering Running. From then on the caller alternates Service with SetLocal and
 * RanTick. Faults set a report and the Ended state, while a peer that merely leaves only sets
 * peerEnded_, so ticks already received can still run.
 */
#include "net/net_session.h"


#include <algorithm>
#include <chrono>

namespace net {

namespace {

/// Round trips measured before the delay is chosen; the least counts, as the others met a queue.
constexpr int kPings = 4;
constexpr std::uint32_t kTickMs = 20;
/// How long a finishing peer waits for the other to have its last inputs.
constexpr std::uint32_t kFinishWaitMs = 2000;
/// While running, a ping this often keeps the round trip current.
constexpr std::uint32_t kPingEveryMs = 1000;
/// Pings while running are numbered from here on, apart from the handshake's.
constexpr std::uint32_t kRunningPingBase = 1000;

// Cut to 32 bits, this wraps after about 49 days; unsigned differences between two readings stay
// right across the wrap.
std::uint32_t SteadyMs() {
    return static_cast<std::uint32_t>(std::chrono::duration_cast<std::chrono::milliseconds>(
                                          std::chrono::steady_clock::now().time_since_epoch())
                                          .count());
}

}  // namespace

// Halves the round trip and rounds up to whole ticks before adding one. 50 ms gives 25 ms one way,
// 2 ticks, so 3; 0 ms gives 1, and from 241 ms on the answer is 8.
int InputDelayFor(std::uint32_t roundTripMs) {
    const std::uint32_t oneWay = (roundTripMs + 1) / 2;
    const int ticks = static_cast<int>((oneWay + kTickMs - 1) / kTickMs) + 1;
    return std::clamp(ticks, 1, 8);
}

CNetSession::CNetSession(CNetSettings settings)
    : settings_(std::move(settings)), gravity_(settings_.gravity), fastForward_(settings_.fastForward) {}

// The host stays in Waiting until a peer connects. The joiner enters Handshake at once, which lets
// Service tell a failed connection attempt from a lost session.
bool CNetSession::Open(std::string& error) {
    if (settings_.hosting) return transport_.Listen(settings_.port, error);
    state_ = State::Handshake;
    return transport_.Connect(settings_.peerHost, settings_.port, error);
}

std::string CNetSession::Who() const {
    const std::string address = transport_.PeerAddress();
    return address.empty() ? "the peer" : "the peer at " + address;
}

std::uint32_t CNetSession::RoundTripMs() const { return roundTrip_; }

// Only the first Poll may wait; the later ones take what is already queued, so one call handles a
// whole burst.
void CNetSession::Service(std::uint32_t waitMs, std::uint32_t nowMs) {
    CEnetTransport::CEvent e = transport_.Poll(waitMs);
    while (e.type != CEnetTransport::CEvent::None) {
        switch (e.type) {
        case CEnetTransport::CEvent::Connected:
            lastHeardMs_ = nowMs;
            heard_ = true;
            if (settings_.hosting) {
                state_ = State::Handshake;
            } else {
                // The joiner speaks first: the host sends nothing of its own until this Hello has
                // passed its checks.
                CMessage hello;
                hello.kind = MessageKind::Hello;
                hello.version = settings_.version;
                hello.worldHash = settings_.worldHash;
                transport_.SendReliable(hello);
            }
            break;
        case CEnetTransport::CEvent::Message:
            lastHeardMs_ = nowMs;
            heard_ = true;
            OnMessage(e.message, nowMs);
            break;
        case CEnetTransport::CEvent::Disconnected:
            // A joiner that has heard nothing at all never reached the host, so this is a fault
            // and not a departure.
            if (state_ == State::Handshake && !settings_.hosting && !heard_) {
                EndWithFault("cannot reach " + settings_.peerHost + ":" + std::to_string(settings_.port) +
                                 ": nobody answered (is the host waiting?)",
                             EndReason::Quit, 0);
            } else if (state_ != State::Ended && !peerEnded_) {
                peerEnded_ = true;  // gone without a word: what we have still runs
            }
            break;
        case CEnetTransport::CEvent::None: break;
        }
        e = transport_.Poll(0);
    }
    // While running each side keeps measuring, so the corner shows the round trip of now.
    if (state_ == State::Running && nowMs - lastPingMs_ >= kPingEveryMs) {
        lastPingMs_ = nowMs;
        // The first running ping is number 1001. OnMessage takes a new round trip only from
        // numbers above 1000, so a late handshake pong cannot change it.
        SendPing(nowMs, ++runningPings_ + kRunningPingBase);
    }
    transport_.Flush();
}

void CNetSession::OnMessage(const CMessage& m, std::uint32_t nowMs) {
    switch (m.kind) {
    case MessageKind::Hello:
        if (settings_.hosting && state_ == State::Handshake) {
            OnHello(m);
            // OnHello may have refused the peer and ended the session, so the state is tested
            // again before measuring starts.
            if (state_ == State::Handshake) SendPing(nowMs, 1);
        }
        break;
    case MessageKind::Ping: {
        // The ping's clock goes back unchanged and its sender subtracts it from its own clock, so
        // the two machines' clocks are never compared.
        CMessage pong = m;
        pong.kind = MessageKind::Pong;
        transport_.SendReliable(pong);
        break;
    }
    case MessageKind::Pong:
        if (settings_.hosting && state_ == State::Handshake) OnPong(m, nowMs);
        if (state_ == State::Running && m.sequence > kRunningPingBase) roundTrip_ = nowMs - m.clock;
        break;
    case MessageKind::Welcome:
        if (!settings_.hosting && state_ == State::Handshake) OnWelcome(m);
        break;
    case MessageKind::Refuse: OnRefuse(m); break;
    case MessageKind::Inputs:
    case MessageKind::Mouse:
        // A message the lockstep refuses is only counted; the session goes on.
        if (state_ == State::Running && !lockstep_->Receive(m)) ++rejected_;
        break;
    case MessageKind::End:
        // Set for every reason, as it stops the silence check and the wait in Finish. Only a
        // disagreement ends our side here as well.
        peerEnded_ = true;
        peerEndTick_ = m.firstTick;
        if (m.end == EndReason::Disagree && state_ == State::Running) {
            EndWithFault(Who() + " found that the two worlds differ after tick " + std::to_string(m.firstTick) +
                             "; both recordings are kept for a bug report",
                         EndReason::Disagree, m.firstTick);
        }
        break;
    }
}

// The version is tested before the world hash, so when both differ the report names the version.
void CNetSession::OnHello(const CMessage& m) {
    if (m.protocol != kProtocol || m.version != settings_.version) {
        Refuse(RefuseReason::Version, Who() + " runs " + m.version + ", this is " + settings_.version +
                                          "; both players need the same version");
    } else if (m.worldHash != settings_.worldHash) {
        Refuse(RefuseReason::Simulation, Who() + " builds a different world from the same version; "
                                                 "both players need the same build");
    }
}

// Used by the host on a bad Hello and by the joiner on a bad Welcome. The message is queued before
// Disconnect, which allows up to 500 ms for it to leave.
void CNetSession::Refuse(RefuseReason reason, const std::string& report) {
    CMessage refuse;
    refuse.kind = MessageKind::Refuse;
    refuse.refuse = reason;
    refuse.version = settings_.version;
    transport_.SendReliable(refuse);
    transport_.Disconnect(500);
    state_ = State::Ended;
    faulted_ = true;
    report_ = report;
}

void CNetSession::OnRefuse(const CMessage& m) {
    std::string why;
    switch (m.refuse) {
    case RefuseReason::Version:
        why = " runs " + m.version + ", this is " + settings_.version + "; both players need the same version";
        break;
    case RefuseReason::Simulation: why = " builds a different world; both players need the same build"; break;
    case RefuseReason::Busy: why = " already has a player"; break;
    }
    transport_.Disconnect(200);
    state_ = State::Ended;
    faulted_ = true;
    report_ = Who() + " refused the session: it" + why;
}

void CNetSession::SendPing(std::uint32_t nowMs, std::uint32_t sequence) {
    CMessage ping;
    ping.kind = MessageKind::Ping;
    ping.sequence = sequence;
    ping.clock = nowMs;
    transport_.SendReliable(ping);
}

// Pings go out one at a time, and a pong counts only if it carries the number expected next, so a
// repeated one is ignored. Round trips of 48, 31, 35 and 90 ms leave 31, which InputDelayFor turns
// into 2 ticks.
void CNetSession::OnPong(const CMessage& m, std::uint32_t nowMs) {
    if (m.sequence != static_cast<std::uint32_t>(pongs_ + 1)) return;
    bestRoundTrip_ = std::min(bestRoundTrip_, nowMs - m.clock);
    if (++pongs_ < kPings) {
        SendPing(nowMs, static_cast<std::uint32_t>(pongs_ + 1));
        return;
    }
    roundTrip_ = bestRoundTrip_;
    const int delay = settings_.inputDelay > 0 ? settings_.inputDelay : InputDelayFor(roundTrip_);
    CMessage welcome;
    welcome.kind = MessageKind::Welcome;
    welcome.inputDelay = static_cast<std::uint8_t>(delay);
    welcome.gravity = gravity_;
    welcome.fastForward = fastForward_;
    welcome.worldHash = settings_.worldHash;
    // In a Welcome this field carries the measured round trip, not a time of day.
    welcome.clock = roundTrip_;
    transport_.SendReliable(welcome);
    StartRunning(delay);
}

void CNetSession::OnWelcome(const CMessage& m) {
    if (m.worldHash != settings_.worldHash) {
        Refuse(RefuseReason::Simulation, Who() + " builds a different world from the same version; "
                                                 "both players need the same build");
        return;
    }
    gravity_ = m.gravity;
    fastForward_ = m.fastForward;
    roundTrip_ = m.clock;  // as the host measured it
    // A delay set on this machine wins over the host's, so the two sides may run with different
    // delays; each one shifts only its own inputs.
    StartRunning(settings_.inputDelay > 0 ? settings_.inputDelay : m.inputDelay);
}

// Before this call SetLocal and ResendInputs do nothing and Ready is false. The lockstep is kept
// after the session ends, so inputs already received can still be read.
void CNetSession::StartRunning(int inputDelay) {
    lockstep_ = std::make_unique<CLockstep>(inputDelay);
    state_ = State::Running;
}

void CNetSession::SetLocal(long tick, const CPlayerInput& input, const CLockstep::CMouse& mouse) {
    if (!lockstep_) return;
    lockstep_->SetLocal(tick, input, mouse);
    // Mouse events go on the reliable channel because they are sent once, while inputs may be lost
    // and are sent again.
    for (const CMessage& m : lockstep_->MouseMessages(tick)) transport_.SendReliable(m);
    ResendInputs();
}

void CNetSession::ResendInputs() {
    if (!lockstep_ || lockstep_->LocalNewest() == 0) return;
    transport_.SendUnsequenced(lockstep_->InputsMessage());
    transport_.Flush();
}

// Needs a running lockstep. A difference that Receive found earlier is also reported here, so the
// tick named can be older than the one just run; the state test keeps the report to the first
// time.
void CNetSession::RanTick(long tick, std::uint64_t worldHash) {
    lockstep_->RanTick(tick, worldHash);
    const long differs = lockstep_->Disagreement();
    if (differs != 0 && state_ == State::Running) {
        EndWithFault("the two worlds differ after tick " + std::to_string(differs) +
                         " (a bug: please send both recordings)",
                     EndReason::Disagree, differs);
    }
}

// nowMs must come from the same clock as the times given to Service and not lie before the last of
// them, as the difference is unsigned. A peer that has ended is expected to be quiet and is not
// timed.
bool CNetSession::CheckSilence(std::uint32_t nowMs, long tick) {
    if (state_ != State::Running || peerEnded_ || nowMs - lastHeardMs_ < kSilentMs) return false;
    faulted_ = true;
    state_ = State::Ended;
    report_ = Who() + " went silent at tick " + std::to_string(tick) + " (nothing for " +
              std::to_string(kSilentMs / 1000) + " s); the world goes on here with its controls released";
    return true;
}

void CNetSession::Finish(long lastTick, EndReason reason) {
    if (state_ == State::Running && lockstep_) {
        // The peer may still need our last inputs: send them until it has them.
        const std::uint32_t start = SteadyMs();
        // Acknowledgements arrive inside the peer's Inputs messages, so each round both resends
        // and services. The loop also stops when the peer ends, the connection drops or two
        // seconds pass.
        while (lockstep_->PeerAck() < lastTick && !peerEnded_ && transport_.Connected() &&
               SteadyMs() - start < kFinishWaitMs) {
            ResendInputs();
            Service(kTickMs, SteadyMs());
        }
    }
    if (transport_.Connected()) {
        CMessage end;
        end.kind = MessageKind::End;
        end.end = reason;
        end.firstTick = static_cast<std::uint32_t>(lastTick);
        transport_.SendReliable(end);
        transport_.Disconnect(1000);
    }
    if (state_ != State::Ended) state_ = State::Ended;
}

// The report is kept even when no connection is left to tell the peer through. The End message is
// queued before Disconnect, which waits up to 500 ms for it.
void CNetSession::EndWithFault(const std::string& report, EndReason reason, long tick) {
    faulted_ = true;
    report_ = report;
    if (transport_.Connected()) {
        CMessage end;
        end.kind = MessageKind::End;
        end.end = reason;
        end.firstTick = static_cast<std::uint32_t>(tick);
        transport_.SendReliable(end);
        transport_.Disconnect(500);
    }
    state_ = State::Ended;
}

CEnetTransport::CCounts CNetSession::Counts() const { return transport_.Counts(); }

}  // namespace net
