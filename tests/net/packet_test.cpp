// The peer-message format: every kind travels and reads back as sent, and a
// packet that is cut, padded, of an unknown kind or out of range is refused.

#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>
#include <vector>

#include "net/packet.h"

using net::CMessage;
using net::MessageKind;

namespace {

// Small builders make messages, EncodeMessage turns them into bytes and ParseMessage is asked to
// read them back or to refuse them. The round-trip suite compares encodings, not messages, and a
// separate test compares single fields against known values. The refusal suite starts from a
// well-formed message, spoils one part and encodes it, so it relies on the encoder writing bad
// values as they are and leaving the judgement to the parser. The last test patches encoded bytes
// at fixed offsets and must follow any change in field order or width.
std::vector<std::uint8_t> Bytes(const CMessage& m) {
    // The encoder is given no length, so the buffer starts at the largest packet size and is cut
    // to the returned length afterwards.
    std::vector<std::uint8_t> out(net::kMaxPacketBytes);
    out.resize(net::EncodeMessage(m, out.data()));
    return out;
}

CMessage Hello() {
    CMessage m;
    m.kind = MessageKind::Hello;
    m.version = "Vovazudor Version 1.4";
    m.worldHash = 0x0123456789abcdefull;
    return m;
}

// The count is not checked here and must fit the message's input array. Each tick gets its own
// values, so entries that are shifted or swapped show up: tick 7 has keys 0x80, first axis 7000
// and buttons 7.
CMessage Inputs(int count) {
    CMessage m;
    m.kind = MessageKind::Inputs;
    m.firstTick = 40;
    m.count = count;
    for (int i = 0; i < count; ++i) {
        m.inputs[i].keys = static_cast<std::uint16_t>(1u << (i % 11));
        m.inputs[i].axes[0] = static_cast<std::uint16_t>(1000 * i);
        m.inputs[i].buttons = static_cast<std::uint8_t>(i);
    }
    m.ackTick = 39;
    m.hashTick = 38;
    m.worldHash = 77;
    return m;
}

CMessage Mouse(int count) {
    CMessage m;
    m.kind = MessageKind::Mouse;
    m.firstTick = 12;
    for (int i = 0; i < 16; ++i) {
        // Indexes 0, 5, 10 and 15 form the diagonal and get 1. The other values are multiples of
        // 1/8, which binary floating point holds exactly, so they can be compared without a
        // tolerance.
        m.view.modelView[i] = i % 5 == 0 ? 1 : 0.125 * i;
        m.view.projection[i] = -2.5e-3 * i;
    }
    m.view.viewport[2] = 800;
    m.view.viewport[3] = 777;
    m.count = count;
    for (int i = 0; i < count; ++i) {
        net::CMouseEvent& e = m.mouse[i];
        // The type runs through 0, 1, 2 and starts again. The first x is -5, which makes a
        // negative coordinate travel, and ctrl (even events) and shift (events 1, 5, 9 and so on)
        // are never set together, so mixing them up is noticed.
        e.type = static_cast<net::CMouseEvent::Type>(i % 3);
        e.x = 10 * i - 5;
        e.y = 400 + i;
        e.ctrl = i % 2 == 0;
        e.shift = i % 4 == 1;
    }
    return m;
}

CMessage Welcome() {
    CMessage m;
    m.kind = MessageKind::Welcome;
    m.inputDelay = 4;
    // The two flags are given opposite values, so a parser that swaps them produces different
    // bytes when the message is encoded again.
    m.gravity = false;
    m.fastForward = true;
    m.worldHash = 5;
    return m;
}

// Serves several short kinds at once by filling the fields whatever the kind is. Comparing
// encodings covers only those the encoder writes for that kind.
CMessage Simple(MessageKind kind) {
    CMessage m;
    m.kind = kind;
    m.sequence = 3;
    m.clock = 123456;
    m.firstTick = 250;
    m.refuse = net::RefuseReason::Simulation;
    m.end = net::EndReason::Disagree;
    m.version = "v";
    return m;
}

struct RoundTripCase {
    const char* name;
    CMessage message;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of the
// struct. Without it a failure would print the raw bytes of the case.
void PrintTo(const RoundTripCase& c, std::ostream* os) { *os << c.name; }

class PacketRoundTrip : public ::testing::TestWithParam<RoundTripCase> {};

TEST_P(PacketRoundTrip, ReadsBackWhatWasSentAndNothingElse) {
    const std::vector<std::uint8_t> bytes = Bytes(GetParam().message);
    ASSERT_LE(bytes.size(), net::kMaxPacketBytes);
    CMessage read;
    ASSERT_TRUE(net::ParseMessage(bytes.data(), bytes.size(), read));
    // Encoding the parsed message again checks all fields that travel without needing an equality
    // operator for messages. A field the encoder leaves out would go unnoticed here.
    EXPECT_EQ(Bytes(read), bytes);
    // Cut anywhere, or with a byte more, it is no message at all.
    for (std::size_t n = 0; n < bytes.size(); ++n) {
        // The loop starts at 0, so an empty packet is covered too. The message still holds the
        // earlier successful read; only the return value counts.
        EXPECT_FALSE(net::ParseMessage(bytes.data(), n, read)) << "cut to " << n << " bytes";
    }
    std::vector<std::uint8_t> longer = bytes;
    longer.push_back(0);
    EXPECT_FALSE(net::ParseMessage(longer.data(), longer.size(), read));
}

INSTANTIATE_TEST_SUITE_P(
    EveryKind, PacketRoundTrip,
    ::testing::Values(RoundTripCase{"Hello", Hello()}, RoundTripCase{"Welcome", Welcome()},
                      RoundTripCase{"Refuse", Simple(MessageKind::Refuse)},
                      RoundTripCase{"Ping", Simple(MessageKind::Ping)}, RoundTripCase{"Pong", Simple(MessageKind::Pong)},
                      RoundTripCase{"InputsOfOneTick", Inputs(1)}, RoundTripCase{"InputsOfEightTicks", Inputs(8)},
                      RoundTripCase{"OneMouseEvent", Mouse(1)},
                      RoundTripCase{"FullMouse", Mouse(net::kMouseEventsPerMessage)},
                      RoundTripCase{"End", Simple(MessageKind::End)}),
    [](const ::testing::TestParamInfo<RoundTripCase>& info) { return std::string(info.param.name); });

TEST(Packet, InputsAndMouseReadBackFieldByField) {
    const CMessage sent = Inputs(8);
    const std::vector<std::uint8_t> bytes = Bytes(sent);
    CMessage read;
    ASSERT_TRUE(net::ParseMessage(bytes.data(), bytes.size(), read));
    EXPECT_EQ(read.firstTick, 40u);
    EXPECT_EQ(read.count, 8);
    for (int i = 0; i < 8; ++i) EXPECT_EQ(read.inputs[i], sent.inputs[i]) << i;
    EXPECT_EQ(read.ackTick, 39u);
    EXPECT_EQ(read.hashTick, 38u);
    EXPECT_EQ(read.worldHash, 77u);

    const std::vector<std::uint8_t> e = Bytes(Mouse(3));
    // The same message object is parsed into again, now as another kind. For event 2 the builder
    // gives type 2, y = 400 + 2, ctrl set because 2 is even, and no shift because 2 % 4 is not 1.
    ASSERT_TRUE(net::ParseMessage(e.data(), e.size(), read));
    EXPECT_EQ(read.mouse[2].type, net::CMouseEvent::Up);
    EXPECT_EQ(read.mouse[0].x, -5);
    EXPECT_EQ(read.mouse[2].y, 402);
    EXPECT_TRUE(read.mouse[2].ctrl);
    EXPECT_FALSE(read.mouse[2].shift);
    EXPECT_EQ(read.view.modelView[3], 0.375);
    // This value has no exact binary form, so the strict comparison holds only if the matrix
    // travels in full double precision.
    EXPECT_EQ(read.view.projection[7], -2.5e-3 * 7);
    EXPECT_EQ(read.view.viewport[3], 777);
}

/// A packet that is wrong in one field, and what it would do if trusted.
struct BadCase {
    const char* name;
    CMessage message;
};

void PrintTo(const BadCase& c, std::ostream* os) { *os << c.name; }

// The bad event goes second, behind a good one, so a parser that looked only at the first event
// would fail the test.
BadCase WithEvent(const char* name, net::CMouseEvent e) {
    CMessage m = Mouse(2);
    m.mouse[1] = e;
    return {name, m};
}

net::CMouseEvent At(int x, int y) {
    net::CMouseEvent e;
    e.x = x;
    e.y = y;
    return e;
}

std::vector<BadCase> BadCases() {
    const float inf = std::numeric_limits<float>::infinity();
    const float nan = std::numeric_limits<float>::quiet_NaN();
    std::vector<BadCase> cases;
    // The message is built afresh before each change, so a case never carries the fault of the one
    // before.
    CMessage m = Inputs(2);
    m.inputs[1].keys = 0x8000;  // no such key
    cases.push_back({"UnknownKey", m});
    m = Inputs(2);
    m.firstTick = 0;
    cases.push_back({"TickZero", m});
    m = Inputs(3);
    // Three ticks from 4294967294 would be 4294967294, 4294967295 and then 0 after wrapping
    // around.
    m.firstTick = UINT32_MAX - 1;
    cases.push_back({"TicksPastTheLast", m});
    m = Welcome();
    m.inputDelay = 9;
    cases.push_back({"DelayOfNine", m});
    m = Welcome();
    m.inputDelay = 0;
    cases.push_back({"DelayOfZero", m});
    m = Hello();
    // The hex escape ends at the bracket, which is no hex digit, so the string holds the ESC
    // control byte followed by the rest of a terminal's clear-screen sequence.
    m.version = std::string("Vovazudor\x1b[2J");
    cases.push_back({"VersionWithAnEscape", m});
    net::CMouseEvent unknown = At(1, 1);
    unknown.type = static_cast<net::CMouseEvent::Type>(3);
    cases.push_back(WithEvent("MouseEventOfNoKnownType", unknown));
    cases.push_back(WithEvent("PointerFarLeftOfAnyWindow", At(-(1 << 21), 5)));
    cases.push_back(WithEvent("PointerFarBelowAnyWindow", At(5, 1 << 21)));
    m = Mouse(1);
    m.view.modelView[5] = inf;
    cases.push_back({"ViewMatrixInfinite", m});
    m = Mouse(1);
    m.view.projection[10] = nan;
    cases.push_back({"ProjectionNaN", m});
    return cases;
}

class PacketRefused : public ::testing::TestWithParam<BadCase> {};

TEST_P(PacketRefused, Whole) {
    std::vector<std::uint8_t> bytes(net::kMaxPacketBytes);
    bytes.resize(net::EncodeMessage(GetParam().message, bytes.data()));
    CMessage read;
    EXPECT_FALSE(net::ParseMessage(bytes.data(), bytes.size(), read));
}

INSTANTIATE_TEST_SUITE_P(OneFieldWrong, PacketRefused, ::testing::ValuesIn(BadCases()),
                         [](const ::testing::TestParamInfo<BadCase>& info) { return std::string(info.param.name); });

TEST(Packet, CountsBeyondTheirBoundsAreRefusedUnread) {
    std::vector<std::uint8_t> bytes = Bytes(Inputs(1));
    bytes[5] = net::kInputsPerPacket + 1;  // kind, tick (4), then the count
    CMessage read;
    EXPECT_FALSE(net::ParseMessage(bytes.data(), bytes.size(), read));
    bytes = Bytes(Mouse(1));
    // The offset is 5 + 256 + 16 = 277: two matrices of sixteen 8-byte values, then four 4-byte
    // viewport numbers. A mouse message with no events is refused.
    bytes[5 + 16 * 8 * 2 + 4 * 4] = 0;  // kind, tick, view, then the count
    EXPECT_FALSE(net::ParseMessage(bytes.data(), bytes.size(), read));
    const std::vector<std::uint8_t> huge(net::kMaxPacketBytes + 1, 6);
    EXPECT_FALSE(net::ParseMessage(huge.data(), huge.size(), read));
    const std::uint8_t unknownKind[] = {0x42, 0, 0, 0};
    EXPECT_FALSE(net::ParseMessage(unknownKind, sizeof unknownKind, read));
}

}  // namespace
