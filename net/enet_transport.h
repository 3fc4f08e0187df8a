#pragma once
// Our one ENet connection: a host that takes exactly one peer, or a joiner
// that connects to one. Channel 0 is reliable and ordered (handshake, mouse
// events, end); channel 1 unsequenced (inputs). Datagrams from any address but the
// peer's, and packets that do not parse as a message, are dropped and counted.

#include <cstdint>
#include <string>

#include "net/packet.h"

struct _ENetHost;
struct _ENetPeer;

namespace net {

class CEnetTransport {
public:
    struct CEvent {
        enum Type { None, Connected, Message, Disconnected } type = None;
        CMessage message;
    };
    /// What crossed the wire, for the report and the tests.
    struct CCounts {
        long foreign = 0;      ///< datagrams from another address, dropped unread
        long malformed = 0;    ///< packets of the peer that were not one message
        std::uint64_t bytesSent = 0;      ///< UDP payload bytes, ENet's own included
        std::uint64_t bytesReceived = 0;
    };

    CEnetTransport();
    ~CEnetTransport();
    CEnetTransport(const CEnetTransport&) = delete;
    CEnetTransport& operator=(const CEnetTransport&) = delete;

    /// Waits for one peer on every address at port (0: a free port the system picks).
    bool Listen(std::uint16_t port, std::string& error);
    /// Starts connecting to host:port; the Connected event says when it is made.
    bool Connect(const std::string& host, std::uint16_t port, std::string& error);
    /// The local port, once listening or connecting.
    std::uint16_t Port() const;

    /// The next event, waiting at most waitMs for one; None when nothing came.
    CEvent Poll(std::uint32_t waitMs);
    void SendReliable(const CMessage& message);
    void SendUnsequenced(const CMessage& message);
    /// Sends what is queued now rather than at the next Poll.
    void Flush();
    /// Ends the connection politely, waiting at most waitMs for what is queued to go.
    void Disconnect(std::uint32_t waitMs);

    bool Connected() const { return connected_; }
    /// "address:port" of the peer, once connected (or being connected to).
    std::string PeerAddress() const;
    /// ENet's mean round trip, in ms.
    std::uint32_t RoundTripMs() const;
    CCounts Counts() const;

    /// The raw-datagram check ENet calls for every datagram; 1 drops it.
    int Intercept();

private:
    void Send(const CMessage& message, std::uint8_t channel, std::uint32_t flags);

    _ENetHost* host_ = nullptr;
    _ENetPeer* peer_ = nullptr;
    bool connected_ = false;
    CCounts counts_;
};

}  // namespace net
