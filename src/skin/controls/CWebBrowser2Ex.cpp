/*
 * Creates the hosted browser under a fixed child id and picks out its notifications by sender
 * window and that id.
 */
#include "skin/controls/CWebBrowser2Ex.h"

bool CWebBrowser2Ex::CreateIn(plat::HWND frame, const plat::Rect& rect)
{
    return Create(plat::WS_CHILD | plat::WS_VISIBLE, rect, frame, kBrowserId);
}

bool CWebBrowser2Ex::IsEventOf(const plat::NMHDR& header) const
{
    return GetSafeHwnd() && header.hwndFrom == GetSafeHwnd() && header.idFrom == static_cast<std::uintptr_t>(kBrowserId);
}
