#pragma once

#include <algorithm>

// What a screen can hold. Positions and sizes that come from outside the program (a skin, an
// engine) are brought into these bounds before any arithmetic, so that sums of a few of them
// stay far from the ends of int and no window asks for a picture of gigabytes.
namespace plat {

// X11 positions and sizes are 16-bit.
constexpr int kMaxCoordinate = 32767;
// A window's own width or height: wider than any screen, and the window's picture at this
// size already takes 256 MiB.
constexpr int kMaxWindowExtent = 8192;

constexpr int BoundCoordinate(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, -kMaxCoordinate, kMaxCoordinate));
}

constexpr int BoundWindowExtent(long long value)
{
    return static_cast<int>(std::clamp<long long>(value, 0, kMaxWindowExtent));
}

}  // namespace plat
