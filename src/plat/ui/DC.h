#pragma once

#include <cstdint>
#include <memory>
#include <optional>
#include <span>
#include <string_view>

#include "plat/ui/Types.h"

namespace plat {

class Bitmap;
class Font;

constexpr int TRANSPARENT = 1;
constexpr int OPAQUE = 2;

constexpr UINT DT_LEFT = 0x0;
constexpr UINT DT_CENTER = 0x1;
constexpr UINT DT_RIGHT = 0x2;
constexpr UINT DT_VCENTER = 0x4;
constexpr UINT DT_BOTTOM = 0x8;
constexpr UINT DT_WORDBREAK = 0x10;
constexpr UINT DT_SINGLELINE = 0x20;
constexpr UINT DT_NOCLIP = 0x100;
constexpr UINT DT_CALCRECT = 0x400;
constexpr UINT DT_NOPREFIX = 0x800;
constexpr UINT DT_END_ELLIPSIS = 0x8000;

constexpr std::uint8_t AC_SRC_OVER = 0;
constexpr std::uint8_t AC_SRC_ALPHA = 1;

struct BLENDFUNCTION {
    std::uint8_t BlendOp = AC_SRC_OVER;
    std::uint8_t BlendFlags = 0;
    std::uint8_t SourceConstantAlpha = 255;
    std::uint8_t AlphaFormat = 0;  // AC_SRC_ALPHA: use the source's per-pixel alpha
};

// A solid or hollow brush, as returned for the WM_CTLCOLOR* requests.
class Brush {
public:
    static Brush Solid(COLORREF color) { return Brush(false, color); }
    static const Brush& Null();
    bool IsNull() const { return null_; }
    COLORREF Color() const { return color_; }
    LRESULT ToResult() const { return reinterpret_cast<LRESULT>(this); }
    static const Brush* FromResult(LRESULT r) { return reinterpret_cast<const Brush*>(r); }

private:
    Brush(bool null, COLORREF color) : null_(null), color_(color) {}
    bool null_;
    COLORREF color_;
};

namespace detail {
struct DCTarget;
}

// A device context: a window's paint surface or a memory DC over a Bitmap. Coordinates
// are logical (moved by the viewport origin); the clip rectangle is kept in device units.
class DC {
public:
    explicit DC(Bitmap& target);  // memory DC; the bitmap must outlive it and keep its size
    // A memory DC of `size`, fully transparent, to draw off screen what is then copied onto
    // `screen`: it has as many device pixels to a point as `screen`, so pictures and text
    // drawn there are not enlarged on the way (CreateCompatibleDC with its bitmap).
    DC(const DC& screen, Size size);
    explicit DC(detail::DCTarget target);
    ~DC();
    DC(const DC&) = delete;
    DC& operator=(const DC&) = delete;

    // Messages carry a DC in wParam (WM_ERASEBKGND) or in structures.
    WPARAM ToWParam() { return reinterpret_cast<WPARAM>(this); }
    static DC* FromWParam(WPARAM w) { return reinterpret_cast<DC*>(w); }

    Bitmap* GetBitmap() const;  // the target of a memory DC, else nullptr

    COLORREF SetTextColor(COLORREF color);
    COLORREF GetTextColor() const;
    COLORREF SetBkColor(COLORREF color);
    int SetBkMode(int mode);
    const Font* SelectFont(const Font* font);  // returns the previous one
    const Font* GetCurrentFont() const;
    Point SetViewportOrg(Point origin);
    Point OffsetViewportOrg(int dx, int dy);
    Point GetViewportOrg() const;
    void IntersectClipRect(const Rect& logical);
    void ExcludeClipRect(const Rect& logical);
    void SelectClipRect(const Rect* logical);  // nullptr removes the clip
    // The bounds of what can be drawn (logical); an empty rect when nothing limits it.
    Rect GetClipBox() const;
    int SaveDC();
    bool RestoreDC(int saved);  // -1: the last saved state

    void FillSolidRect(const Rect& rect, COLORREF color);
    void FillRect(const Rect& rect, const Brush& brush);
    // A one-pixel frame just inside the rectangle.
    void FrameRect(const Rect& rect, COLORREF color);
    // Linear gradient from `from` (top or left) to `to` (bottom or right). The first
    // startFlatPercent of the length is flat `from`, the last endFlatPercent flat `to`.
    void GradientFill(const Rect& rect, COLORREF from, COLORREF to, bool vertical, int startFlatPercent = 0,
                      int endFlatPercent = 0);
    // A line that leaves out its end point, as LineTo does.
    void DrawLine(Point from, Point to, COLORREF color);
    void Polygon(std::span<const Point> points, COLORREF outline, COLORREF fill);
    void RoundRect(const Rect& rect, int ellipseWidth, int ellipseHeight, COLORREF outline,
                   std::optional<COLORREF> fill);
    // DrawText with the DT_ flags; returns the height of the text. With DT_CALCRECT the
    // rectangle's right and bottom are set to the text's extent and nothing is drawn.
    int DrawText(std::string_view utf8, Rect& rect, UINT format);
    Size GetTextExtent(std::string_view utf8) const;
    // The text as DT_END_ELLIPSIS draws it in `width` pixels: unchanged when it fits, else
    // cut and ended with "…".
    std::string ElidedText(std::string_view utf8, int width) const;
    // Text laid out in a box at fractional coordinates, as GDI+ draws strings: top-left
    // aligned, wrapped at words, clipped to the box, anti-aliased, in `argb` (0xAARRGGBB with
    // straight alpha, so a translucent colour blends over what is there).
    void DrawString(std::string_view utf8, const Font& font, float x, float y, float width, float height,
                    std::uint32_t argb);

    // SRCCOPY from a memory DC, pixels and alpha unchanged.
    bool BitBlt(int x, int y, int cx, int cy, const DC& source, int sx, int sy);
    bool StretchBlt(const Rect& target, const DC& source, const Rect& sourceRect);
    bool AlphaBlend(const Rect& target, const DC& source, const Rect& sourceRect, BLENDFUNCTION blend);
    // AlphaBlend straight from a bitmap.
    void DrawBitmap(const Rect& target, const Bitmap& bitmap, const Rect& sourceRect, BLENDFUNCTION blend);

    struct Impl;
    Impl& Internal() { return *impl_; }

private:
    std::unique_ptr<Impl> impl_;
};

// The theme service's painting of a parent's background under a control. There is no
// theme service here: it fails, and callers paint the parent through WM_ERASEBKGND.
bool DrawThemeParentBackground(HWND child, DC& dc, const Rect* rect);

// BeginPaint/EndPaint: the DC of the paint in progress (a scratch DC outside WM_PAINT).
class PaintDC {
public:
    explicit PaintDC(HWND hwnd);
    ~PaintDC();
    DC& operator*() { return *dc_; }
    DC* operator->() { return dc_; }
    Rect rcPaint;
    bool fErase = false;

private:
    DC* dc_;
    int saved_;
    std::unique_ptr<Bitmap> scratchBitmap_;
    std::unique_ptr<DC> scratch_;
};

// GetDC/ReleaseDC: the window's paint DC while it paints; otherwise a DC for measuring
// (what is drawn into it is not shown).
using ClientDC = PaintDC;

}  // namespace plat
