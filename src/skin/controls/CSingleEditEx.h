#pragma once

#include <cstdint>

#include "plat/ui/DC.h"
#include "plat/ui/Edit.h"

// The platform edit with a flat look: a one-pixel outline and a fill colour around the text
// area (the format rectangle) and behind the text, and its own text colour (answered when
// the edit asks its parent for colours; a disabled edit's text is grey). One line,
// vertically centred; Enter adds no line. Kinds change the style and the text area.
class CSingleEditEx : public plat::Edit {
public:
    static constexpr plat::COLORREF kDefaultFrameColor = plat::RGB(220, 220, 220);
    static constexpr plat::COLORREF kDefaultFillColor = plat::RGB(255, 255, 255);
    static constexpr plat::COLORREF kDisabledFrameColor = plat::RGB(170, 170, 170);
    static constexpr plat::COLORREF kDisabledFillColor = plat::RGB(240, 240, 240);

    // The style bits of the kind, besides WS_CHILD and WS_VISIBLE.
    virtual std::uint32_t EditStyle() const;
    // Places the text: the kind's text area inside the window, set as the format rectangle.
    virtual void UpdateFormatRect();
    // Repaints the whole window now.
    void Redraw();

    // Whether the window gets its one-pixel outline.
    void SetFrameFlag(bool framed);
    void SetFrameColor(plat::COLORREF color);
    void SetFillColor(plat::COLORREF color);
    void SetTextColor(plat::COLORREF color);

protected:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;
    // The single line's text area: 3 pixels in from the sides, as high as a line of the font
    // and centred.
    virtual plat::Rect TextArea();

private:
    // Fills what lies outside the text area and outlines the window, in the enabled or the
    // disabled colours.
    void PaintFrame();
    plat::COLORREF FillColor() const;
    plat::LRESULT AnswerColorRequest(plat::DC& dc);

    bool framed_ = true;
    plat::COLORREF frameColor_ = kDefaultFrameColor;
    plat::COLORREF fillColor_ = kDefaultFillColor;
    plat::COLORREF textColor_ = plat::RGB(0, 0, 0);
    plat::Brush fillBrush_ = plat::Brush::Solid(kDefaultFillColor);
    plat::Brush disabledBrush_ = plat::Brush::Solid(kDisabledFillColor);
};
