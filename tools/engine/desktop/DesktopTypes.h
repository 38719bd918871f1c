#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace Morvane {

struct ScreenPoint {
    int x = 0;
    int y = 0;
    friend bool operator==(const ScreenPoint&, const ScreenPoint&) = default;
};

struct ScreenRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;
    friend bool operator==(const ScreenRect&, const ScreenRect&) = default;
};

// Pixels row by row, 0xAARRGGBB. Screen captures are opaque (alpha 0xFF); in a picture to
// look for, a pixel with alpha 0 matches anything.
struct Picture {
    int width = 0;
    int height = 0;
    std::vector<std::uint32_t> pixels;

    std::uint32_t At(int x, int y) const { return pixels[static_cast<std::size_t>(y) * width + x]; }
};

// A top-level window as the window manager lists it.
struct WindowInfo {
    unsigned long id = 0;
    std::string title;      // UTF-8: _NET_WM_NAME, else WM_NAME
    std::string className;  // the WM_CLASS class part
    ScreenRect rect;        // the frame's position and size on the screen
};

}  // namespace Morvane
