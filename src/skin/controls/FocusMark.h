#pragma once

#include "plat/ui/DC.h"
#include "plat/ui/Messages.h"

// The keyboard focus mark of an owner-drawn control: shown only when the focus came from
// the keyboard, as a 1-px frame in the colour of the control's text, so that it suits the
// skin whatever its pictures.
inline bool WantsFocusMark(plat::UINT itemState)
{
    return (itemState & plat::ODS_FOCUS) != 0 && (itemState & plat::ODS_NOFOCUSRECT) == 0;
}

inline void DrawFocusMark(plat::DC& dc, const plat::Rect& area, plat::COLORREF color)
{
    if (area.Width() > 4 && area.Height() > 4)
        dc.FrameRect(area.Deflate(2, 2), color);
}
