// The ENet connection on loopback: a host takes one joiner on a port the
// system picks; messages cross on both channels; datagrams from any other
// address and packets that are no message are dropped and counted.

#include <gtest/gtest.h>

#include <arpa/inet.h>
#include <enet/enet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <chrono>

#include "net/enet_transport.h"

using net::CEnetTransport;
using net::CMessage;
using net::MessageKind;

namespace {

using Clock = std::chrono::steady_clock;
// Everything here runs in one thread, so a connection or message gets through only while both ends
// are serviced in turn; that is why the loops poll both sides. Each test brings up a host on port
// 0, reads back the port it got, connects to it, and then looks at the events Poll returns and at
// the running counters. Loops that wait for an event stop after this much time, so a lost
// connection fails the test instead of hanging it.
constexpr auto kPatience = std::chrono::seconds(10);

/// Services both ends until `host` reports an event of the type; the event.
CEnetTransport::CEvent WaitFor(CEnetTransport& host, CEnetTransport* other, CEnetTransport::CEvent::Type type) {
    const Clock::time_point give_up = Clock::now() + kPatience;
    while (Clock::now() < give_up) {
        if (other) other->Poll(1);
        const CEnetTransport::CEvent e = host.Poll(1);
        if (e.type == type) return e;
    }
    return {};
}

CMessage Ping(std::uint32_t sequence) {
    CMessage m;
    m.kind = MessageKind::Ping;
    m.sequence = sequence;
    m.clock = 5;
    return m;
}

TEST(EnetTransport, OneJoinerConnectsAndMessagesCrossBothChannels) {
    CEnetTransport host, joiner;
    std::string error;
    ASSERT_TRUE(host.Listen(0, error)) << error;
    ASSERT_NE(host.Port(), 0);
    ASSERT_TRUE(joiner.Connect("127.0.0.1", host.Port(), error)) << error;
    ASSERT_EQ(WaitFor(host, &joiner, CEnetTransport::CEvent::Connected).type, CEnetTransport::CEvent::Connected);
    // WaitFor may already have swallowed the joiner's own Connected event, so this loop asks for
    // the state instead of waiting for the event.
    for (int i = 0; i < 5000 && !joiner.Connected(); ++i) joiner.Poll(1);
    ASSERT_TRUE(joiner.Connected());
    EXPECT_EQ(host.PeerAddress(), "127.0.0.1:" + std::to_string(joiner.Port()));

    joiner.SendReliable(Ping(7));
    joiner.Flush();
    CEnetTransport::CEvent e = WaitFor(host, &joiner, CEnetTransport::CEvent::Message);
    ASSERT_EQ(e.type, CEnetTransport::CEvent::Message);
    EXPECT_EQ(e.message.kind, MessageKind::Ping);
    EXPECT_EQ(e.message.sequence, 7u);

    // The way back uses the other send call, and sequence 8 instead of 7 shows that this is the
    // new message and not the first one again.
    host.SendUnsequenced(Ping(8));
    host.Flush();
    e = WaitFor(joiner, &host, CEnetTransport::CEvent::Message);
    ASSERT_EQ(e.type, CEnetTransport::CEvent::Message);
    EXPECT_EQ(e.message.sequence, 8u);
    EXPECT_GT(host.Counts().bytesSent, 0u);
    EXPECT_GT(joiner.Counts().bytesReceived, 0u);
}

TEST(EnetTransport, DatagramsFromAnotherAddressAreDroppedAndCounted) {
    CEnetTransport host, joiner;
    std::string error;
    ASSERT_TRUE(host.Listen(0, error)) << error;
    ASSERT_TRUE(joiner.Connect("127.0.0.1", host.Port(), error)) << error;
    ASSERT_EQ(WaitFor(host, &joiner, CEnetTransport::CEvent::Connected).type, CEnetTransport::CEvent::Connected);

    // A stranger copies the joiner's last packet word for word, from its own port.
    const int stranger = ::socket(AF_INET, SOCK_DGRAM, 0);
    sockaddr_in to{};
    to.sin_family = AF_INET;
    to.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    to.sin_port = htons(host.Port());
    const unsigned char junk[] = {0x80, 0x00, 0x12, 0x34, 0x06, 0x01, 0x02, 0x03};
    // The socket is never bound, so the first sendto gives it a port that the next two keep. The
    // address is loopback like the joiner's, which leaves the port as the only difference.
    for (int i = 0; i < 3; ++i) ::sendto(stranger, junk, sizeof junk, 0, reinterpret_cast<sockaddr*>(&to), sizeof to);
    ::close(stranger);

    // A real message after the junk shows that the session survived it.
    joiner.SendReliable(Ping(1));
    joiner.Flush();
    const CEnetTransport::CEvent e = WaitFor(host, &joiner, CEnetTransport::CEvent::Message);
    ASSERT_EQ(e.type, CEnetTransport::CEvent::Message);
    // The message may be reported before all three datagrams are counted, so the host gets up to
    // 50 more polls, ending early once the count is 3.
    for (int i = 0; i < 50 && host.Counts().foreign < 3; ++i) host.Poll(1);
    EXPECT_EQ(host.Counts().foreign, 3);
    // A datagram from a stranger counts as foreign only, not as malformed too.
    EXPECT_EQ(host.Counts().malformed, 0);
}

TEST(EnetTransport, PacketsOfThePeerThatAreNoMessageAreDroppedAndCounted) {
    CEnetTransport host;
    std::string error;
    ASSERT_TRUE(host.Listen(0, error)) << error;
    // A raw ENet client: it speaks ENet, but not our messages.
    ENetHost* client = enet_host_create(nullptr, 1, 2, 0, 0);
    ASSERT_NE(client, nullptr);
    ENetAddress address{};
    enet_address_set_host(&address, "127.0.0.1");
    address.port = host.Port();
    ENetPeer* peer = enet_host_connect(client, &address, 2, 0);
    ASSERT_NE(peer, nullptr);
    const Clock::time_point give_up = Clock::now() + kPatience;
    bool connected = false;
    // The client's connect event completes only if the host answers, hence the host poll in the
    // same loop.
    while (!connected && Clock::now() < give_up) {
        ENetEvent ev;
        if (enet_host_service(client, &ev, 1) > 0 && ev.type == ENET_EVENT_TYPE_CONNECT) connected = true;
        host.Poll(1);
    }
    ASSERT_TRUE(connected);
    const unsigned char garbage[] = {0x06, 0xff, 0xff};  // an Inputs kind, cut short
    // Both packets go reliably on channel 0, so ENet delivers them in this order: once the Hello
    // arrives, the garbage has been handled and its count is final. ENet takes over a packet that
    // was queued successfully, so it isn't destroyed here.
    enet_peer_send(peer, 0, enet_packet_create(garbage, sizeof garbage, ENET_PACKET_FLAG_RELIABLE));
    std::uint8_t hello[net::kMaxPacketBytes];
    CMessage m;
    m.kind = MessageKind::Hello;
    m.version = "x";
    const std::size_t n = net::EncodeMessage(m, hello);
    enet_peer_send(peer, 0, enet_packet_create(hello, n, ENET_PACKET_FLAG_RELIABLE));
    enet_host_flush(client);

    CEnetTransport::CEvent e;
    // The deadline is the one set before connecting, so connection and delivery share the ten
    // seconds.
    while (e.type != CEnetTransport::CEvent::Message && Clock::now() < give_up) {
        ENetEvent ev;
        enet_host_service(client, &ev, 1);
        e = host.Poll(1);
    }
    ASSERT_EQ(e.type, CEnetTransport::CEvent::Message) << "the good packet after the bad one still arrives";
    EXPECT_EQ(e.message.kind, MessageKind::Hello);
    EXPECT_EQ(host.Counts().malformed, 1);
    enet_peer_reset(peer);
    enet_host_destroy(client);
}

}  // namespace
