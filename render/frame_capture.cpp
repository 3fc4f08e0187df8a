/*
 * Copies the back buffer's colours, and on request its depths, into top-first arrays, and encodes
 * the colours as a PNG in memory. ReadBackBuffer has to run before the buffers are swapped, since
 * a swap leaves the back buffer undefined; it sets taken last, and EncodePng checks that before
 * using the pixels.
 */
#include "render/frame_capture.h"

#include <GL/gl.h>
#include <stb_image_write.h>

#include <cstring>

void ReadBackBuffer(CFrameCapture& capture, int width, int height) {
    capture.width = width;
    capture.height = height;
    const std::size_t row = static_cast<std::size_t>(width) * 3;
    std::vector<unsigned char> bottomUp(row * static_cast<std::size_t>(height));
    // Rows must be tightly packed: GL's default alignment of 4 would pad a 5-pixel row from 15 to
    // 16 bytes and overrun bottomUp.
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    glReadBuffer(GL_BACK);
    glReadPixels(0, 0, width, height, GL_RGB, GL_UNSIGNED_BYTE, bottomUp.data());
    // GL rows run bottom-up; image files top-down.
    capture.rgb.resize(bottomUp.size());
    for (int y = 0; y < height; ++y) {
        std::memcpy(&capture.rgb[row * static_cast<std::size_t>(y)],
                    &bottomUp[row * static_cast<std::size_t>(height - 1 - y)], row);
    }
    if (capture.wantDepth) {
        const std::size_t depthRow = static_cast<std::size_t>(width);
        std::vector<float> depthBottomUp(depthRow * static_cast<std::size_t>(height));
        glReadPixels(0, 0, width, height, GL_DEPTH_COMPONENT, GL_FLOAT, depthBottomUp.data());
        capture.depth.resize(depthBottomUp.size());
        for (int y = 0; y < height; ++y) {
            std::memcpy(&capture.depth[depthRow * static_cast<std::size_t>(y)],
                        &depthBottomUp[depthRow * static_cast<std::size_t>(height - 1 - y)], sizeof(float) * depthRow);
        }
    }
    capture.taken = true;
}

std::string EncodePng(const CFrameCapture& capture) {
    std::string bytes;
    if (!capture.taken) return bytes;
    // Captures nothing, so it converts to the plain function pointer stb takes; the string travels
    // through context.
    const auto append = [](void* context, void* data, int size) {
        static_cast<std::string*>(context)->append(static_cast<const char*>(data), static_cast<std::size_t>(size));
    };
    if (!stbi_write_png_to_func(append, &bytes, capture.width, capture.height, 3, capture.rgb.data(),
                                capture.width * 3)) {
        // A failed encode gives the same empty string as no capture.
        bytes.clear();
    }
    return bytes;
}
