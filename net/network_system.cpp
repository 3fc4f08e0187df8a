/*
 * Turns the local keys and joystick into input records, and answers the world's questions about
 * the machine from two such records. HeldKeys gathers a key mask, which HostInput or JoinerInput
 * makes into the record for one side. On the way back, SetTick stores the records of both sides
 * and CNetworkSystem serves the host's as the keyboard and the joiner's as joystick 1. Both peers
 * therefore see the same controls for a tick, provided SetTick comes before the world's update.
 */
#include "net/network_system.h"

namespace net {

using platform::Key;

namespace {

constexpr std::uint16_t kStickLow = 0;       // converts to exactly -1
// 65534 lies as far above the centre 32767 as 0 lies below it; 65535 would be one step too far.
constexpr std::uint16_t kStickHigh = 65534;  // and +1 on a 0..65535 range
constexpr std::uint32_t kStickMax = 65535;

bool Has(unsigned keys, Key key) { return (keys >> static_cast<int>(key)) & 1u; }
unsigned Bit(Key key) { return 1u << static_cast<int>(key); }

/// The later key of a pair wins, as on player 1's keyboard.
void PairOnAxis(unsigned keys, Key low, Key high, std::uint16_t& axis) {
    // With neither key held the axis keeps its value, which is the centre in a fresh record.
    if (Has(keys, low)) axis = kStickLow;
    if (Has(keys, high)) axis = kStickHigh;
}

}  // namespace

CPlayerInput HostInput(unsigned keys) {
    CPlayerInput in;
    // Drops bits from Key::Count upward, since ReadInput refuses a record that has one set.
    in.keys = static_cast<std::uint16_t>(keys & (Bit(Key::Count) - 1));
    return in;
}

CPlayerInput JoinerInput(unsigned keys) {
    CPlayerInput in;
    const bool shift = Has(keys, Key::Shift);
    if (shift) in.keys = static_cast<std::uint16_t>(Bit(Key::Shift));
    std::uint16_t* axes = in.axes;  // x y z r u v
    // Shift moves the arrows to other axes and leaves the usual ones centred: Shift with Left puts
    // 0 in axes[3], while axes[0] stays 32767.
    PairOnAxis(keys, Key::Left, Key::Right, shift ? axes[3] : axes[0]);
    PairOnAxis(keys, Key::Up, Key::Down, shift ? axes[2] : axes[1]);
    const Key letters[6] = {Key::Z, Key::X, Key::A, Key::C, Key::S, Key::D};
    for (int b = 0; b < 6; ++b) {
        // The place in the list is the button bit, so Z and A together give 1 | 4 = 5.
        if (Has(keys, letters[b])) in.buttons = static_cast<std::uint8_t>(in.buttons | (1u << b));
    }
    return in;
}

namespace {

/// A reading on the joystick's own range, on the 0..65535 range both sides convert from.
std::uint16_t OnFullRange(std::uint32_t position, std::uint32_t low, std::uint32_t high) {
    if (high <= low) return 32767;  // no usable range: centred
    const std::uint32_t p = position < low ? low : position > high ? high : position;
    // The product is taken in 64 bits because a wide range would overflow 32. Position 500 on
    // 0..1000 gives 500 * 65535 / 1000 = 32767, rounded down.
    return static_cast<std::uint16_t>(static_cast<std::uint64_t>(p - low) * kStickMax / (high - low));
}

}  // namespace

CPlayerInput JoinerInput(unsigned keys, platform::ISystem& system) {
    CPlayerInput in = JoinerInput(keys);
    platform::JoystickCaps caps;
    platform::JoystickPosition position;
    if (!system.ViewHasFocus() || !system.GetJoystickCaps(1, caps) || !system.ReadJoystick(1, position)) return in;
    using Caps = platform::JoystickCaps;
    const std::uint16_t centre = CPlayerInput{}.axes[0];
    const std::uint16_t stick[6] = {
        OnFullRange(position.x, caps.xMin, caps.xMax),
        OnFullRange(position.y, caps.yMin, caps.yMax),
        caps.flags & Caps::kHasZ ? OnFullRange(position.z, caps.zMin, caps.zMax) : centre,
        caps.flags & Caps::kHasR ? OnFullRange(position.r, caps.rMin, caps.rMax) : centre,
        caps.flags & Caps::kHasU ? OnFullRange(position.u, caps.uMin, caps.uMax) : centre,
        caps.flags & Caps::kHasV ? OnFullRange(position.v, caps.vMin, caps.vMax) : centre,
    };
    for (int a = 0; a < 6; ++a) {
        // Keys write only 0 or 65534, so an axis still at the centre has no key on it.
        if (in.axes[a] == centre) in.axes[a] = stick[a];  // a key held wins over the stick
    }
    in.buttons = static_cast<std::uint8_t>(in.buttons | (position.buttons & 0xffu));
    return in;
}

unsigned HeldKeys(platform::ISystem& system) {
    if (!system.ViewHasFocus()) return 0;  // another window has the keys: ours count as released
    unsigned keys = 0;
    for (int k = 0; k < static_cast<int>(Key::Count); ++k) {
        if (system.IsKeyDown(static_cast<Key>(k))) keys |= 1u << k;
    }
    return keys;
}

bool CNetworkSystem::IsKeyDown(Key key) {
    const bool joinerPauses = Has(joiner_.keys, Key::Shift);
    if (key == Key::Shift) return Has(host_.keys, Key::Shift) || joinerPauses;
    const bool arrow = key == Key::Left || key == Key::Right || key == Key::Up || key == Key::Down;
    // If the host holds Shift as well, its arrows get through.
    if (arrow && joinerPauses && !Has(host_.keys, Key::Shift)) return false;
    return Has(host_.keys, key);
}

bool CNetworkSystem::GetJoystickCaps(int joystick, platform::JoystickCaps& caps) {
    caps = platform::JoystickCaps{};
    if (joystick != 1) return false;
    caps.xMax = caps.yMax = caps.zMax = caps.rMax = caps.uMax = caps.vMax = kStickMax;
    using Caps = platform::JoystickCaps;
    caps.flags = Caps::kHasZ | Caps::kHasR | Caps::kHasU | Caps::kHasV;
    return true;
}

bool CNetworkSystem::ReadJoystick(int joystick, platform::JoystickPosition& position) {
    if (joystick != 1) return false;
    position.x = joiner_.axes[0];
    position.y = joiner_.axes[1];
    position.z = joiner_.axes[2];
    position.r = joiner_.axes[3];
    position.u = joiner_.axes[4];
    position.v = joiner_.axes[5];
    position.buttons = joiner_.buttons;
    return true;
}

}  // namespace net
