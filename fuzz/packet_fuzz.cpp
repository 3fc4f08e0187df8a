// The peer-message parser on any bytes. Properties: an accepted packet is one
// message that encodes back to exactly the same bytes (nothing read is
// ignored or guessed); its edits name a figure, a point and a finite place
// near the room; and the lockstep takes or refuses it without failing.

#include <cmath>
#include <cstring>

#include "figure/body.h"
#include "fuzz/fuzz_target.h"
#include "net/lockstep.h"
#include "net/packet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    net::CMessage m;
    if (!net::ParseMessage(data, size, m)) return 0;
    std::uint8_t again[net::kMaxPacketBytes];
    const std::size_t n = net::EncodeMessage(m, again);
    if (n != size || std::memcmp(again, data, size) != 0) FuzzFail("an accepted packet does not encode back to itself");
    if (m.kind == net::MessageKind::Edits) {
        for (int i = 0; i < m.count; ++i) {
            const CWorldEdit& e = m.edits[i];
            if (e.figure < 0 || e.figure > 1 || e.point < 0 || e.point >= kPointCount) FuzzFail("an edit out of range");
            if (!std::isfinite(e.position.x) || !std::isfinite(e.position.y) || !std::isfinite(e.position.z)) {
                FuzzFail("an edit with a non-finite place");
            }
            if (e.kind == CWorldEdit::Network) FuzzFail("a peer switched the session's rules");
        }
    }
    net::CLockstep lockstep(2);
    lockstep.Receive(m);
    lockstep.Receive(m);  // the same packet twice, as a duplicating network delivers it
    for (long t = 1; t <= 3; ++t) (void)lockstep.Ready(t);
    return 0;
}
