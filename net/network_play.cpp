/*
 * Takes a lockstep session through its ticks one at a time. Begin fills the first ticks; after
 * that OpenGate stores the local input for a later tick, CanRun holds the current one back until
 * both inputs are present, BeforeUpdating hands both sides' controls to the world, and AfterTick
 * reports the hash and moves next_ on. CheckPeer sets alone_, which is not cleared again and takes
 * the remote side out of these steps.
 */
#include "net/network_play.h"

#include "net/world_hash.h"
#include "world/body_view.h"

namespace net {

void CNetworkPlay::Begin(const std::vector<CPlayerInput>& firstInputs) {
    // Edits before tick 1, so a recording of the session starts with the session's rules.
    world_.ApplyEdit(CWorldEdit::SetGravity(session_.Gravity()));
    world_.ApplyEdit(CWorldEdit::SetFastForward(session_.FastForward()));
    world_.ApplyEdit(CWorldEdit::SetNetwork(true));
    world_.viewer = session_.Hosting() ? 0 : 1;
    // OpenGate first samples tick InputDelay() + 1, so the ticks before it must be filled here.
    // With a delay of 3, ticks 1 to 3 are set now and the first gate sets tick 4.
    for (long t = 1; t <= session_.InputDelay(); ++t) {
        const std::size_t i = static_cast<std::size_t>(t - 1);
        session_.SetLocal(t, i < firstInputs.size() ? firstInputs[i] : CPlayerInput{}, CLockstep::CMouse{});
    }
}

void CNetworkPlay::OpenGate(const CPlayerInput& input, const CLockstep::CMouse& mouse) {
    gateOpen_ = true;
    session_.SetLocal(SampledTick(), input, mouse);
    // CanRun tests gateOpen_, so the flag has to be set before this call or every tick would count
    // as stalled.
    waited_ = !CanRun();
    if (waited_) ++stats_.stalled;
}

bool CNetworkPlay::CanRun() const { return gateOpen_ && (alone_ || session_.Ready(next_)); }

bool CNetworkPlay::CheckPeer(std::uint32_t nowMs) {
    if (alone_) return false;
    if (session_.CheckSilence(nowMs, next_)) {
        alone_ = true;
        return true;
    }
    // Ended or faulted: what both sides have still runs in step, then we are alone.
    const bool over = session_.PeerEnded() || session_.GetState() == CNetSession::State::Ended;
    if (over && gateOpen_ && !session_.Ready(next_)) {
        alone_ = true;
        return true;
    }
    return false;
}

CPlayerInput CNetworkPlay::LocalInput(long tick) const {
    const CLockstep& l = session_.Lockstep();
    return l.LocalNewest() >= tick ? l.Local(tick) : CPlayerInput{};
}

void CNetworkPlay::ApplyMouse(int side, const CLockstep::CMouse& mouse) {
    if (applyMouse_ && !mouse.events.empty()) applyMouse_(world_, side, mouse);
}

void CNetworkPlay::BeforeUpdating(CBodyView& world, long tick) {
    (void)world;
    const CLockstep& l = session_.Lockstep();
    static const CLockstep::CMouse kNone;
    const CLockstep::CMouse& mine = l.LocalNewest() >= tick ? l.LocalMouse(tick) : kNone;
    // Once alone, the remote side may have no record for this tick, so it is not asked for one.
    const CLockstep::CMouse& theirs = alone_ ? kNone : l.RemoteMouse(tick);
    // The host's mouse first, on both machines.
    ApplyMouse(0, session_.Hosting() ? mine : theirs);
    ApplyMouse(1, session_.Hosting() ? theirs : mine);

    const CPlayerInput released;
    const CPlayerInput input = LocalInput(tick);
    const CPlayerInput& remote = alone_ ? released : l.Remote(tick);
    if (session_.Hosting()) {
        system_.SetTick(input, remote);
    } else {
        system_.SetTick(remote, input);
    }
}

void CNetworkPlay::AfterTick() {
    // The hash belongs to the tick just run, so it is reported before next_ moves on.
    if (!alone_) session_.RanTick(next_, WorldHash(world_));
    ++stats_.ticks;
    if (alone_) ++stats_.alone;
    gateOpen_ = false;
    ++next_;
}

}  // namespace net
