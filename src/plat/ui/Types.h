/*
 * Defines the Win32 handle, message-parameter and colour types as fixed-width integers, with
 * constexpr helpers that pack and unpack them as the Windows macros do. It also defines the point,
 * size and rectangle value types that window geometry is expressed in.
 */
#pragma once

#include <algorithm>
#include <cstdint>

// The Win32 value types that window code is written against.
namespace plat {

using HWND = std::uint32_t;  // 0 is "no window"
using UINT = std::uint32_t;
using WPARAM = std::uintptr_t;
using LPARAM = std::intptr_t;
using LRESULT = std::intptr_t;
using COLORREF = std::uint32_t;  // 0x00BBGGRR

// Each channel is masked to 8 bits first, so RGB(256, 1, 2) gives 0x00020100 with red dropped to
// 0.
constexpr COLORREF RGB(int r, int g, int b) {
    return static_cast<COLORREF>((r & 0xFF) | ((g & 0xFF) << 8) | ((b & 0xFF) << 16));
}
constexpr int GetRValue(COLORREF c) { return c & 0xFF; }
constexpr int GetGValue(COLORREF c) { return (c >> 8) & 0xFF; }
constexpr int GetBValue(COLORREF c) { return (c >> 16) & 0xFF; }

constexpr WPARAM MAKEWPARAM(unsigned lo, unsigned hi) { return (lo & 0xFFFF) | ((hi & 0xFFFF) << 16); }
// The packing goes through uint32 so negative halves stay in 16 bits: MAKELPARAM(-1, 2) is
// 0x0002FFFF, and GET_X_LPARAM reads the low half back as -1.
constexpr LPARAM MAKELPARAM(int lo, int hi) {
    return static_cast<LPARAM>(static_cast<std::uint32_t>((lo & 0xFFFF) | ((hi & 0xFFFF) << 16)));
}
constexpr unsigned LOWORD(std::uintptr_t v) { return v & 0xFFFF; }
constexpr unsigned HIWORD(std::uintptr_t v) { return (v >> 16) & 0xFFFF; }
// Signed coordinates packed in an LPARAM (GET_X_LPARAM / GET_Y_LPARAM).
constexpr int GET_X_LPARAM(LPARAM v) { return static_cast<std::int16_t>(v & 0xFFFF); }
// The high half is sign-extended as well, so 0xFFFF in bits 16 to 31 reads back as -1.
constexpr int GET_Y_LPARAM(LPARAM v) { return static_cast<std::int16_t>((v >> 16) & 0xFFFF); }

struct Point {
    int x = 0;
    int y = 0;
    constexpr bool operator==(const Point&) const = default;
};

struct Size {
    int cx = 0;
    int cy = 0;
    constexpr bool operator==(const Size&) const = default;
};

// A rectangle whose right and bottom edges are outside it, as in GDI.
struct Rect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;

    constexpr int Width() const { return right - left; }
    constexpr int Height() const { return bottom - top; }
    // Zero or negative extent counts as empty, so {0, 0, 0, 5} is empty.
    constexpr bool IsEmpty() const { return right <= left || bottom <= top; }
    // With {0, 0, 10, 10}, the point (9, 9) is inside and (10, 0) is not.
    constexpr bool Contains(Point p) const { return p.x >= left && p.x < right && p.y >= top && p.y < bottom; }
    constexpr Point TopLeft() const { return {left, top}; }
    constexpr Rect Offset(int dx, int dy) const { return {left + dx, top + dy, right + dx, bottom + dy}; }
    // Width shrinks by 2 * dx; a large dx leaves right < left, which IsEmpty reports.
    constexpr Rect Deflate(int dx, int dy) const { return {left + dx, top + dy, right - dx, bottom - dy}; }
    constexpr Rect Intersect(const Rect& o) const {
        Rect r{std::max(left, o.left), std::max(top, o.top), std::min(right, o.right), std::min(bottom, o.bottom)};
        // Disjoint rectangles give an all-zero Rect rather than an inverted one: {0,0,5,5} with
        // {10,10,20,20} would be {10,10,5,5}, so {} is returned.
        return r.IsEmpty() ? Rect{} : r;
    }
    static constexpr Rect FromSize(int x, int y, int cx, int cy) { return {x, y, x + cx, y + cy}; }
    constexpr bool operator==(const Rect&) const = default;
};

}  // namespace plat
