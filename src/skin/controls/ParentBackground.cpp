/*
 * Fills a control's client area with what its parent shows behind it, by the theme call or else by
 * the parent's own erase.
 */
#include "skin/controls/ParentBackground.h"

#include "plat/ui/DC.h"
#include "plat/ui/Window.h"

void PaintParentBackground(plat::Window& control, plat::DC& dc)
{
    const plat::Rect client = control.GetClientRect();
    const int saved = dc.SaveDC();
    dc.IntersectClipRect(client);
    if (!plat::DrawThemeParentBackground(control.GetSafeHwnd(), dc, &client)) {
        const plat::Rect place = control.GetRectInParent();
        // Shifts the origin so that the parent's coordinates land on the control's client area.
        dc.OffsetViewportOrg(-place.left, -place.top);
        plat::SendMessage(control.GetParent(), plat::WM_ERASEBKGND, dc.ToWParam(), 0);
    }
    dc.RestoreDC(saved);
}
