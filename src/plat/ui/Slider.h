#pragma once

#include "plat/ui/Window.h"

namespace plat {

// The trackbar class (horizontal). It draws through custom-draw stages: NM_CUSTOMDRAW to
// the parent before painting, then per part (TBCD_TICS, TBCD_CHANNEL, TBCD_THUMB) when
// asked with CDRF_NOTIFYITEMDRAW, and after painting with CDRF_NOTIFYPOSTPAINT; a part
// answered with CDRF_SKIPDEFAULT is left to the parent. Moves send WM_HSCROLL.
class Slider : public Window {
public:
    bool Create(std::uint32_t style, const Rect& rect, HWND parent, int id);

protected:
    LRESULT ClassProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    Rect ChannelRect() const;
    Rect ThumbRect() const;
    int PositionAt(int x) const;
    void SetPos(int pos, bool redraw);
    void Scroll(UINT code, int pos);
    void Paint();
    LRESULT CustomDraw(class DC& dc, std::uint32_t stage, std::uintptr_t part, const Rect& rect);
    void DrawPart(class DC& dc, std::uintptr_t part);

    int min_ = 0;
    int max_ = 100;
    int pos_ = 0;
    int page_ = 20;
    int line_ = 1;
    bool dragging_ = false;
};

}  // namespace plat
