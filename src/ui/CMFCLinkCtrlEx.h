#pragma once

#include <string>

#include "plat/ui/Button.h"
#include "skin/controls/CFontData.h"

// A hyperlink button: underlined text in the link colours (hot while the pointer is over it,
// visited once clicked), drawn transparent over its parent, sized to its text, the hand
// cursor over it; a click opens its address.
class CMFCLinkCtrlEx : public plat::Button {
public:
    static constexpr plat::COLORREF kNormalColor = plat::RGB(0, 0, 255);
    static constexpr plat::COLORREF kHotColor = plat::RGB(0, 102, 204);
    static constexpr plat::COLORREF kVisitedColor = plat::RGB(128, 0, 128);

    CMFCLinkCtrlEx();

    bool Create(std::string_view text, std::uint32_t style, const plat::Rect& rect, plat::HWND parent, int id);
    void SetURL(std::string url) { url_ = std::move(url); }
    const std::string& GetURL() const { return url_; }
    // Width = text width + 4, height = text height + 2; the top edge stays unless the style
    // centres vertically; horizontally centred, right-aligned or kept left by the style.
    void SizeToContent();
    bool IsVisited() const { return visited_; }

protected:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    void Draw(const plat::DRAWITEMSTRUCT& item);

    CFontData font_;
    std::string url_;
    bool hot_ = false;
    bool visited_ = false;
};
