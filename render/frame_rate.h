#pragma once
// The frame-rate ring of the overlay: twenty frame times, one read-out.

#include <cstdint>

class CBodyView;

/// Stores now in the ring and counts the frame. From the 21st frame on writes
/// "%5.1f FPS" over the last 20 frames to text and returns true.
bool CountFrame(CBodyView& view, std::uint32_t now, char (&text)[32]);
