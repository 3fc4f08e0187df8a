/*
 * Keeps two rings of per-tick slots, ours and the peer's, indexed by tick modulo kWindow; the tick
 * stored in a slot tells a current entry from a stale one. SetLocal fills our ring and Receive the
 * peer's, Ready looks at both, and RanTick moves the accepted range on and has the hashes
 * compared. Ticks have to be run in rising order, since the last one run decides which peer
 * messages are still taken.
 */
#include "net/lockstep.h"

#include <algorithm>

namespace net {

CLockstep::CLockstep(int inputDelay) : inputDelay_(std::clamp(inputDelay, 1, 8)) {}

// Events beyond the limit are cut here, and the number kept goes into the input itself. The peer
// counts arriving events against that number, so it must match what MouseMessages sends.
void CLockstep::SetLocal(long tick, CPlayerInput input, const CMouse& mouse) {
    CSlot& s = local_[Slot(tick)];
    s.tick = tick;
    s.mouse.view = mouse.view;
    const std::size_t n = std::min<std::size_t>(mouse.events.size(), kMostMouseEventsPerTick);
    s.mouse.events.assign(mouse.events.begin(), mouse.events.begin() + static_cast<std::ptrdiff_t>(n));
    input.mouseEvents = static_cast<std::uint8_t>(n);
    s.input = input;
    s.haveInput = true;
    localNewest_ = tick;
}

CMessage CLockstep::InputsMessage() const {
    CMessage m;
    m.kind = MessageKind::Inputs;
    // Ticks start at 1, so the first packets of a session carry fewer inputs than a full one.
    const long first = std::max(1L, localNewest_ - kInputsPerPacket + 1);
    m.firstTick = static_cast<std::uint32_t>(first);
    m.count = static_cast<int>(localNewest_ - first + 1);
    for (int i = 0; i < m.count; ++i) m.inputs[i] = Local(first + i);
    m.ackTick = static_cast<std::uint32_t>(remoteComplete_);
    m.hashTick = static_cast<std::uint32_t>(lastRun_);
    m.worldHash = newestHash_;
    return m;
}

std::vector<CMessage> CLockstep::MouseMessages(long tick) const {
    std::vector<CMessage> out;
    const CMouse& mouse = LocalMouse(tick);
    for (std::size_t at = 0; at < mouse.events.size(); at += kMouseEventsPerMessage) {
        CMessage m;
        m.kind = MessageKind::Mouse;
        m.firstTick = static_cast<std::uint32_t>(tick);
        m.view = mouse.view;
        m.count = static_cast<int>(std::min<std::size_t>(kMouseEventsPerMessage, mouse.events.size() - at));
        std::copy(mouse.events.begin() + static_cast<std::ptrdiff_t>(at),
                  mouse.events.begin() + static_cast<std::ptrdiff_t>(at) + m.count, m.mouse);
        out.push_back(m);
    }
    return out;
}

// With lastRun_ at 100, ticks 101 to 132 are taken. Half the ring is 32 ticks, so two acceptable
// ticks never share a slot and a message cannot overwrite one still waiting to run.
bool CLockstep::InWindow(long tick) const { return tick > lastRun_ && tick <= lastRun_ + kWindow / 2; }

// Claims the slot for tick, clearing what an older tick left there. Inputs and Mouse messages both
// come through here because either may arrive first.
CLockstep::CSlot& CLockstep::RemoteSlot(long tick) {
    CSlot& s = remote_[Slot(tick)];
    if (s.tick != tick) {
        s.tick = tick;
        s.haveInput = false;
        s.mouse.events.clear();
    }
    return s;
}

bool CLockstep::Receive(const CMessage& m) {
    if (m.kind == MessageKind::Inputs) {
        for (int i = 0; i < m.count; ++i) {
            const long tick = static_cast<long>(m.firstTick) + i;
            if (tick <= lastRun_) continue;  // sent again for safety; already used
            if (!InWindow(tick)) return false;
            CSlot& s = RemoteSlot(tick);
            if (s.haveInput && s.input != m.inputs[i]) return false;  // a peer never changes its past
            if (s.mouse.events.size() > m.inputs[i].mouseEvents) return false;
            s.input = m.inputs[i];
            s.haveInput = true;
        }
        // Their ack can only grow; it cannot pass what we have sent.
        peerAck_ = std::max(peerAck_, std::min(static_cast<long>(m.ackTick), localNewest_));
        // A hashTick of 0 means the peer has not run a tick yet.
        if (m.hashTick > 0) CompareHash(m.hashTick, m.worldHash);
        AdvanceRemoteComplete();
        return true;
    }
    if (m.kind == MessageKind::Mouse) {
        const long tick = m.firstTick;
        if (!InWindow(tick)) return false;
        CSlot& s = RemoteSlot(tick);
        const std::size_t after = s.mouse.events.size() + static_cast<std::size_t>(m.count);
        // Once the input is known its announced count is the limit; before that only the general
        // maximum applies.
        if (after > kMostMouseEventsPerTick || (s.haveInput && after > s.input.mouseEvents)) return false;
        s.mouse.view = m.view;
        s.mouse.events.insert(s.mouse.events.end(), m.mouse, m.mouse + m.count);
        AdvanceRemoteComplete();
        return true;
    }
    return false;
}

void CLockstep::AdvanceRemoteComplete() {
    while (Ready(remoteComplete_ + 1)) ++remoteComplete_;
}

bool CLockstep::Ready(long tick) const {
    const CSlot& l = local_[Slot(tick)];
    const CSlot& r = remote_[Slot(tick)];
    // An input that announces 3 events with 2 here is not ready: running it would leave out a
    // click the peer has.
    if (r.tick != tick || !r.haveInput || r.mouse.events.size() != r.input.mouseEvents) return false;
    return l.tick == tick && l.haveInput;
}

// Our hash is stored before the comparison, because CompareHash looks it up and would otherwise
// file theirs as still waiting.
void CLockstep::RanTick(long tick, std::uint64_t worldHash) {
    lastRun_ = tick;
    newestHash_ = worldHash;
    ours_[Slot(tick)] = {tick, worldHash};
    const CHash& theirs = theirs_[Slot(tick)];
    if (theirs.tick == tick) CompareHash(tick, theirs.hash);
}

void CLockstep::CompareHash(long tick, std::uint64_t theirs) {
    const CHash& ours = ours_[Slot(tick)];
    if (ours.tick != tick) {
        theirs_[Slot(tick)] = {tick, theirs};  // we have not run it yet
        return;
    }
    // Hashes can be compared out of order, so the earliest differing tick is kept: 40 and then 38
    // leaves 38.
    if (ours.hash != theirs && (disagreement_ == 0 || tick < disagreement_)) disagreement_ = tick;
}

}  // namespace net
