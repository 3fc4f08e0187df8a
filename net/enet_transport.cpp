/*
 * Carries encoded messages between two machines over ENet's UDP, with one peer per transport.
 * Listen or Connect creates the host, and Poll then drives everything: it services the socket,
 * finishes the handshake and turns ENet's events into CEvent values. Sends are dropped until Poll
 * has seen the connection, since it alone sets connected_. While Poll runs, a file-level pointer
 * leads ENet's callback back to the transport, which filters datagrams by address.
 */
#include "net/enet_transport.h"

#include <enet/enet.h>

#include <cstring>

namespace net {

namespace {

constexpr std::uint8_t kReliableChannel = 0;
constexpr std::uint8_t kInputChannel = 1;
constexpr std::size_t kChannels = 2;
// ENet gives up on a peer after this; our own silence check (a few seconds) comes first.
constexpr std::uint32_t kEnetTimeoutMinMs = 8000;
constexpr std::uint32_t kEnetTimeoutMaxMs = 12000;

/// ENet is initialised once for the process, while any transport lives.
int liveTransports = 0;
/// The transport whose host is being serviced: ENet's intercept callback has no user pointer.
CEnetTransport* servicing = nullptr;

int InterceptDatagram(ENetHost*, ENetEvent*) { return servicing ? servicing->Intercept() : 0; }

}  // namespace

CEnetTransport::CEnetTransport() {
    if (liveTransports++ == 0) enet_initialize();
}

// The host goes before the library is shut down, and its peer goes with it, so peer_ is never
// freed separately.
CEnetTransport::~CEnetTransport() {
    if (host_) enet_host_destroy(host_);
    if (--liveTransports == 0) enet_deinitialize();
}

bool CEnetTransport::Listen(std::uint16_t port, std::string& error) {
    ENetAddress address{};
    address.host = ENET_HOST_ANY;
    address.port = port;
    // One peer slot; the two zeros leave bandwidth unlimited in both directions.
    host_ = enet_host_create(&address, 1, kChannels, 0, 0);
    if (!host_) {
        error = "cannot host on port " + std::to_string(port) + ": " + std::strerror(errno) +
                " (is the port in use? try another)";
        return false;
    }
    host_->intercept = InterceptDatagram;
    return true;
}

bool CEnetTransport::Connect(const std::string& host, std::uint16_t port, std::string& error) {
    ENetAddress address{};
    if (enet_address_set_host(&address, host.c_str()) != 0) {
        error = "cannot find the host '" + host + "'";
        return false;
    }
    address.port = port;
    host_ = enet_host_create(nullptr, 1, kChannels, 0, 0);
    if (!host_) {
        error = std::string("cannot open a network socket: ") + std::strerror(errno);
        return false;
    }
    host_->intercept = InterceptDatagram;
    // This only starts the handshake; the connection stands once Poll reports Connected.
    peer_ = enet_host_connect(host_, &address, kChannels, 0);
    if (!peer_) {
        error = "cannot connect to " + host + ":" + std::to_string(port);
        return false;
    }
    // The 0 keeps ENet's default timeout limit.
    enet_peer_timeout(peer_, 0, kEnetTimeoutMinMs, kEnetTimeoutMaxMs);
    return true;
}

std::uint16_t CEnetTransport::Port() const {
    if (!host_) return 0;
    ENetAddress bound{};
    if (enet_socket_get_address(host_->socket, &bound) != 0) return 0;
    return bound.port;
}

// Returning 1 tells ENet the datagram is already dealt with, so it is discarded unparsed; 0 lets
// normal handling go on.
int CEnetTransport::Intercept() {
    // Before the peer is known any address may knock; after, only the peer's.
    if (!peer_) return 0;
    const ENetAddress& from = host_->receivedAddress;
    if (from.host == peer_->address.host && from.port == peer_->address.port) return 0;
    ++counts_.foreign;
    return 1;
}

CEnetTransport::CEvent CEnetTransport::Poll(std::uint32_t waitMs) {
    CEvent out;
    if (!host_) return out;
    ENetEvent e;
    servicing = this;
    const int got = enet_host_service(host_, &e, waitMs);
    servicing = nullptr;
    // Zero means no event came within waitMs, a negative value that servicing failed; callers get
    // the same empty event for both.
    if (got <= 0) return out;
    switch (e.type) {
    case ENET_EVENT_TYPE_CONNECT:
        if (peer_ && e.peer != peer_) {
            enet_peer_reset(e.peer);  // a second joiner: not ours
            ++counts_.foreign;
            break;
        }
        // A listener first learns its peer here; a connecting side already holds the same pointer
        // from Connect.
        peer_ = e.peer;
        enet_peer_timeout(peer_, 0, kEnetTimeoutMinMs, kEnetTimeoutMaxMs);
        connected_ = true;
        out.type = CEvent::Connected;
        break;
    case ENET_EVENT_TYPE_RECEIVE:
        if (e.peer == peer_ && ParseMessage(e.packet->data, e.packet->dataLength, out.message)) {
            out.type = CEvent::Message;
        } else {
            ++counts_.malformed;
        }
        // A received packet belongs to the receiver, so it is freed whether or not it parsed.
        enet_packet_destroy(e.packet);
        break;
    case ENET_EVENT_TYPE_DISCONNECT:
        if (e.peer != peer_) break;
        connected_ = false;
        out.type = CEvent::Disconnected;
        break;
    case ENET_EVENT_TYPE_NONE: break;
    }
    return out;
}

void CEnetTransport::Send(const CMessage& message, std::uint8_t channel, std::uint32_t flags) {
    if (!peer_ || !connected_) return;
    std::uint8_t bytes[kMaxPacketBytes];
    const std::size_t n = EncodeMessage(message, bytes);
    ENetPacket* packet = enet_packet_create(bytes, n, flags);
    // ENet takes over the packet only when the send succeeds; after a failure it must be freed
    // here.
    if (packet && enet_peer_send(peer_, channel, packet) != 0) enet_packet_destroy(packet);
}

void CEnetTransport::SendReliable(const CMessage& message) {
    Send(message, kReliableChannel, ENET_PACKET_FLAG_RELIABLE);
}

// These may be lost or arrive out of order, and never wait for a resend on the reliable channel.
void CEnetTransport::SendUnsequenced(const CMessage& message) {
    Send(message, kInputChannel, ENET_PACKET_FLAG_UNSEQUENCED);
}

// Sends queued packets now instead of at the next Poll.
void CEnetTransport::Flush() {
    if (host_) enet_host_flush(host_);
}

void CEnetTransport::Disconnect(std::uint32_t waitMs) {
    if (!peer_ || !connected_) return;
    // Packets already queued go out before the disconnect request.
    enet_peer_disconnect_later(peer_, 0);
    // Waits in steps of 10 ms, so a waitMs of 50 allows up to five polls; messages arriving
    // meanwhile are discarded.
    for (std::uint32_t waited = 0; waited < waitMs && connected_; waited += 10) {
        const CEvent e = Poll(10);
        if (e.type == CEvent::Disconnected) break;
    }
    // No answer in time: the peer is dropped locally without notice to the other side.
    if (connected_) enet_peer_reset(peer_);
    connected_ = false;
}

std::string CEnetTransport::PeerAddress() const {
    if (!peer_) return "";
    char ip[64] = "?";
    enet_address_get_host_ip(&peer_->address, ip, sizeof ip);
    return std::string(ip) + ":" + std::to_string(peer_->address.port);
}

// ENet's smoothed estimate, not the latest single measurement.
std::uint32_t CEnetTransport::RoundTripMs() const { return peer_ ? peer_->roundTripTime : 0; }

CEnetTransport::CCounts CEnetTransport::Counts() const {
    CCounts c = counts_;
    if (host_) {
        c.bytesSent = host_->totalSentData;
        c.bytesReceived = host_->totalReceivedData;
    }
    return c;
}

}  // namespace net
