#pragma once
// What two peers say to each other, and the one bounded parser for it. Every
// message is a kind byte and fixed little-endian fields; nothing in a packet
// decides how much is read beyond its own bounded counts, and a packet that
// is short, long, of an unknown kind or out of range is refused whole.
//
//   Hello    joiner -> host (reliable)   protocol, program version, start-world hash
//   Welcome  host -> joiner (reliable)   input delay, the host's options, start-world hash, round trip
//   Refuse   either (reliable)           why the session cannot be, and the sender's version
//   Ping     either (reliable)           a sequence and the sender's clock; Pong echoes it
//   Inputs   either (unsequenced)        the sender's inputs of up to 8 ticks, what it has of
//                                        ours, and its world hash after one tick
//   Mouse    either (reliable)           mouse events of one tick, in their order, and the view
//                                        they were made in (its matrices), so both sides pick alike
//   End      either (reliable)           the sender ends the session after a tick

#include <cstddef>
#include <cstdint>
#include <string>


namespace net {

/// Changes whenever a message changes shape; peers of different protocols refuse each other.
constexpr std::uint8_t kProtocol = 1;
/// Inputs of this many ticks ride in each packet, so one lost packet costs no stall.
constexpr int kInputsPerPacket = 8;
/// Mouse events in one Mouse message; a tick with more sends several.
constexpr int kMouseEventsPerMessage = 16;
/// Longest program version text carried.
constexpr std::size_t kVersionBytes = 64;
/// No message is longer; anything longer is refused unread.
constexpr std::size_t kMaxPacketBytes = 512;

/// One player's input of one tick. The host's are player 1's keys; the joiner's
/// are player 2's stick (raw 0..65535) and buttons, and its Shift for pausing.
struct CPlayerInput {
    std::uint16_t keys = 0;     ///< bit per platform::Key below Key::Count
    std::uint16_t axes[6] = {32767, 32767, 32767, 32767, 32767, 32767};  ///< x y z r u v, centred
    std::uint8_t buttons = 0;   ///< bit k = button k + 1
    std::uint8_t mouseEvents = 0;  ///< mouse events of the sender before this tick (Mouse messages)

    bool operator==(const CPlayerInput& o) const;
    bool operator!=(const CPlayerInput& o) const { return !(*this == o); }
};

/// One mouse event in the view, as the window's handlers take it.
struct CMouseEvent {
    enum Type : std::uint8_t { Down, Move, Up };
    Type type = Move;
    std::int32_t x = 0;  ///< view pixels, y downward
    std::int32_t y = 0;
    bool ctrl = false;
    bool shift = false;
};

/// The view a side's mouse events were made in: the matrices of the frame it showed.
struct CMouseView {
    double modelView[16] = {};
    double projection[16] = {};
    std::int32_t viewport[4] = {};
};

enum class MessageKind : std::uint8_t { Hello = 1, Welcome, Refuse, Ping, Pong, Inputs, Mouse, End };

/// Why a peer refuses a session.
enum class RefuseReason : std::uint8_t { Version = 1, Simulation, Busy };

/// Why a peer ends a session.
enum class EndReason : std::uint8_t { Finished = 1, Disagree, Quit };

/// Any one message; only the fields of its kind mean anything.
struct CMessage {
    MessageKind kind = MessageKind::Hello;
    std::uint8_t protocol = kProtocol;           ///< Hello
    std::string version;                         ///< Hello, Refuse: at most kVersionBytes
    std::uint64_t worldHash = 0;                 ///< Hello, Welcome: the world as built; Inputs: after hashTick
    std::uint8_t inputDelay = 1;                 ///< Welcome: 1..8 ticks
    bool gravity = true;                         ///< Welcome
    bool fastForward = true;                     ///< Welcome
    RefuseReason refuse = RefuseReason::Version; ///< Refuse
    std::uint32_t sequence = 0;                  ///< Ping, Pong
    std::uint32_t clock = 0;                     ///< Ping, Pong: the sender's milliseconds; Welcome: the round trip
    std::uint32_t firstTick = 0;                 ///< Inputs: tick of inputs[0], from 1; Mouse, End: the tick
    int count = 0;                               ///< Inputs: 1..8; Mouse: 1..kMouseEventsPerMessage
    CPlayerInput inputs[kInputsPerPacket];       ///< Inputs
    std::uint32_t ackTick = 0;                   ///< Inputs: the sender has all our inputs up to here
    std::uint32_t hashTick = 0;                  ///< Inputs: worldHash is of the world after this tick (0: none)
    CMouseView view;                             ///< Mouse
    CMouseEvent mouse[kMouseEventsPerMessage];   ///< Mouse
    EndReason end = EndReason::Finished;         ///< End
};

/// The bytes of a message; at most kMaxPacketBytes.
std::size_t EncodeMessage(const CMessage& message, std::uint8_t* out);
/// Reads one packet; false (message unspecified) unless it is exactly one well-formed message.
bool ParseMessage(const std::uint8_t* data, std::size_t size, CMessage& message);

/// A word for the message kind, for reports.
const char* MessageKindName(MessageKind kind);

}  // namespace net
