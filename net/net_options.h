#pragma once
// What the command line asks of a network session: --host PORT, --join
// HOST:PORT and --input-delay N, the same for the window and for headless peers.

#include <cstdint>
#include <string>

namespace net {

struct CNetOptions {
    bool hosting = false;      ///< --host PORT: wait for one player, play figure 0
    bool joining = false;      ///< --join HOST:PORT: play figure 1
    std::uint16_t port = 0;    ///< the port to host on (0: any free one) or to join
    std::string peerHost;      ///< --join's HOST
    int inputDelay = 0;        ///< --input-delay N, 1..8; 0 chooses from the round trip

    bool Any() const { return hosting || joining; }
};

/// Splits "HOST:PORT"; false with a reason.
bool ParsePeerAddress(const std::string& text, std::string& host, std::uint16_t& port, std::string& error);
/// Reads a port number 0..65535; false with a reason naming the option.
bool ParsePort(const std::string& text, const char* option, std::uint16_t& port, std::string& error);

}  // namespace net
