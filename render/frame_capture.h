#pragma once
// Reading a finished frame back for --screenshot and the window tests.

#include <string>
#include <vector>

struct CFrameCapture {
    bool taken = false;
    int width = 0;
    int height = 0;
    std::vector<unsigned char> rgb;  ///< width * height * 3, top row first
    bool wantDepth = false;          ///< also read the depth buffer
    std::vector<float> depth;        ///< width * height window depths 0..1, top row first
};

/// Reads the back buffer of the current context (width x height from the lower left) into capture.
void ReadBackBuffer(CFrameCapture& capture, int width, int height);
/// The capture as the bytes of a PNG file; empty when nothing was captured.
std::string EncodePng(const CFrameCapture& capture);
