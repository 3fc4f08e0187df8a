#pragma once
// One number for the whole state a tick leaves behind, so two peers can tell
// cheaply that their worlds are still the same to the bit.

#include <cstdint>

class CBodyView;

namespace net {

/// FNV-1a over the bits of every point's position, velocity, previous position and flags,
/// the camera, the options and the mouse-editing state.
std::uint64_t WorldHash(const CBodyView& world);

}  // namespace net
