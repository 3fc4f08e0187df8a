#include "net/lockstep.h"

#include <algorithm>

namespace net {

CLockstep::CLockstep(int inputDelay) : inputDelay_(std::clamp(inputDelay, 1, 8)) {}

void CLockstep::SetLocal(long tick, CPlayerInput input, const std::vector<CWorldEdit>& edits) {
    CSlot& s = local_[Slot(tick)];
    s.tick = tick;
    s.edits.assign(edits.begin(), edits.begin() + std::min<std::ptrdiff_t>(
                                                    static_cast<std::ptrdiff_t>(edits.size()), kMostEditsPerTick));
    input.edits = static_cast<std::uint8_t>(s.edits.size());
    s.input = input;
    s.haveInput = true;
    localNewest_ = tick;
}

CMessage CLockstep::InputsMessage() const {
    CMessage m;
    m.kind = MessageKind::Inputs;
    const long first = std::max(1L, localNewest_ - kInputsPerPacket + 1);
    m.firstTick = static_cast<std::uint32_t>(first);
    m.count = static_cast<int>(localNewest_ - first + 1);
    for (int i = 0; i < m.count; ++i) m.inputs[i] = Local(first + i);
    m.ackTick = static_cast<std::uint32_t>(remoteComplete_);
    m.hashTick = static_cast<std::uint32_t>(lastRun_);
    m.worldHash = newestHash_;
    return m;
}

std::vector<CMessage> CLockstep::EditsMessages(long tick) const {
    std::vector<CMessage> out;
    const std::vector<CWorldEdit>& edits = LocalEdits(tick);
    for (std::size_t at = 0; at < edits.size(); at += kEditsPerMessage) {
        CMessage m;
        m.kind = MessageKind::Edits;
        m.firstTick = static_cast<std::uint32_t>(tick);
        m.count = static_cast<int>(std::min<std::size_t>(kEditsPerMessage, edits.size() - at));
        std::copy(edits.begin() + static_cast<std::ptrdiff_t>(at),
                  edits.begin() + static_cast<std::ptrdiff_t>(at) + m.count, m.edits);
        out.push_back(m);
    }
    return out;
}

bool CLockstep::InWindow(long tick) const { return tick > lastRun_ && tick <= lastRun_ + kWindow / 2; }

CLockstep::CSlot& CLockstep::RemoteSlot(long tick) {
    CSlot& s = remote_[Slot(tick)];
    if (s.tick != tick) {
        s.tick = tick;
        s.haveInput = false;
        s.edits.clear();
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
            s.input = m.inputs[i];
            s.haveInput = true;
        }
        // Their ack can only grow; it cannot pass what we have sent.
        peerAck_ = std::max(peerAck_, std::min(static_cast<long>(m.ackTick), localNewest_));
        if (m.hashTick > 0) CompareHash(m.hashTick, m.worldHash);
        AdvanceRemoteComplete();
        return true;
    }
    if (m.kind == MessageKind::Edits) {
        const long tick = m.firstTick;
        if (!InWindow(tick)) return false;
        CSlot& s = RemoteSlot(tick);
        if (s.edits.size() + static_cast<std::size_t>(m.count) > kMostEditsPerTick) return false;
        if (s.haveInput && s.edits.size() + static_cast<std::size_t>(m.count) > s.input.edits) return false;
        s.edits.insert(s.edits.end(), m.edits, m.edits + m.count);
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
    if (r.tick != tick || !r.haveInput || r.edits.size() != r.input.edits) return false;
    return l.tick == tick && l.haveInput;
}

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
    if (ours.hash != theirs && (disagreement_ == 0 || tick < disagreement_)) disagreement_ = tick;
}

}  // namespace net
