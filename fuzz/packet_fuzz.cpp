// The peer-message parser on any bytes. Properties: an accepted packet is one
// message that encodes back to exactly the same bytes (nothing read is
// ignored or guessed); its mouse events and their view are numbers a picking
// pass can use; and the lockstep takes or refuses it without failing.

#include <cmath>
#include <cstring>

#include "fuzz/fuzz_target.h"
#include "net/lockstep.h"
#include "net/packet.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    net::CMessage m;
    if (!net::ParseMessage(data, size, m)) return 0;
    std::uint8_t again[net::kMaxPacketBytes];
    const std::size_t n = net::EncodeMessage(m, again);
    if (n != size || std::memcmp(again, data, size) != 0) FuzzFail("an accepted packet does not encode back to itself");
    if (m.kind == net::MessageKind::Mouse) {
        for (double d : m.view.modelView) {
            if (!std::isfinite(d)) FuzzFail("a view matrix that is no number");
        }
        for (double d : m.view.projection) {
            if (!std::isfinite(d)) FuzzFail("a view matrix that is no number");
        }
        for (int i = 0; i < m.count; ++i) {
            if (m.mouse[i].type > net::CMouseEvent::Up) FuzzFail("a mouse event of no known type");
        }
    }
    net::CLockstep lockstep(2);
    lockstep.Receive(m);
    lockstep.Receive(m);  // the same packet twice, as a duplicating network delivers it
    for (long t = 1; t <= 3; ++t) (void)lockstep.Ready(t);
    return 0;
}
