#pragma once

#include "plat/ui/Button.h"
#include "skin/controls/CFontData.h"

// A hyperlink button: underlined text in the link colours (hot while the pointer is over it),
// drawn transparent over its parent, the hand cursor over it.
class CMFCLinkCtrlEx : public plat::Button {
public:
    static constexpr plat::COLORREF kNormalColor = plat::RGB(0, 0, 255);
    static constexpr plat::COLORREF kHotColor = plat::RGB(0, 102, 204);

    CMFCLinkCtrlEx();

    bool Create(std::string_view text, std::uint32_t style, const plat::Rect& rect, plat::HWND parent, int id);

protected:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    void Draw(const plat::DRAWITEMSTRUCT& item);

    CFontData font_;
    bool hot_ = false;
};
