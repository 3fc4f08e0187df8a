#pragma once
// The live pixels of a window on an X display, for tests that look at menus
// and dialogs while the program runs. Xlib is opened at run time (it is the
// library SDL itself uses), so test programs need no X library at link time.

#include <X11/Xlib.h>
#include <X11/Xutil.h>
#include <dlfcn.h>

#include <cstdlib>
#include <string>
#include <vector>

namespace testing_support {

/// One capture of a window, 0xRRGGBB per pixel, top row first.
struct WindowPixels {
    int width = 0;
    int height = 0;
    std::vector<unsigned> rgb;

    unsigned At(int x, int y) const { return rgb[static_cast<size_t>(y) * width + x]; }
    /// Pixels in [x0, x1) x [y0, y1), clipped to the window, for which test holds.
    template <class Test>
    int Count(int x0, int y0, int x1, int y1, Test test) const {
        int n = 0;
        for (int y = y0 < 0 ? 0 : y0; y < y1 && y < height; ++y) {
            for (int x = x0 < 0 ? 0 : x0; x < x1 && x < width; ++x) n += test(At(x, y)) ? 1 : 0;
        }
        return n;
    }
};

/// Reads the window's pixels (window id as xdotool prints it); false when it cannot.
inline bool GrabWindow(const std::string& display, const std::string& windowId, WindowPixels& out) {
    static void* xlib = dlopen("libX11.so.6", RTLD_NOW);
    if (!xlib) return false;
    using OpenFn = Display* (*)(const char*);
    using CloseFn = int (*)(Display*);
    using GetImageFn = XImage* (*)(Display*, Drawable, int, int, unsigned, unsigned, unsigned long, int);
    using GeometryFn =
        Status (*)(Display*, Drawable, Window*, int*, int*, unsigned*, unsigned*, unsigned*, unsigned*);
    auto open = reinterpret_cast<OpenFn>(dlsym(xlib, "XOpenDisplay"));
    auto closeDisplay = reinterpret_cast<CloseFn>(dlsym(xlib, "XCloseDisplay"));
    auto getImage = reinterpret_cast<GetImageFn>(dlsym(xlib, "XGetImage"));
    auto geometry = reinterpret_cast<GeometryFn>(dlsym(xlib, "XGetGeometry"));
    if (!open || !closeDisplay || !getImage || !geometry) return false;
    Display* d = open(display.c_str());
    if (!d) return false;
    const Window window = std::strtoul(windowId.c_str(), nullptr, 10);
    Window root;
    int x = 0, y = 0;
    unsigned w = 0, h = 0, border = 0, depth = 0;
    const bool known = geometry(d, window, &root, &x, &y, &w, &h, &border, &depth) != 0;
    XImage* image = known ? getImage(d, window, 0, 0, w, h, ~0UL, ZPixmap) : nullptr;
    if (image) {
        out.width = static_cast<int>(w);
        out.height = static_cast<int>(h);
        out.rgb.resize(static_cast<size_t>(w) * h);
        for (int row = 0; row < out.height; ++row) {
            for (int col = 0; col < out.width; ++col) {
                out.rgb[static_cast<size_t>(row) * w + col] =
                    static_cast<unsigned>(image->f.get_pixel(image, col, row)) & 0xFFFFFFu;
            }
        }
        image->f.destroy_image(image);
    }
    closeDisplay(d);
    return image != nullptr;
}

}  // namespace testing_support
