#pragma once

#include "plat/ui/Browser.h"

// The browser window an HTML frame hosts: the platform browser over the frame's whole client
// area, which shows pages as a plain part of the window (no border, no scroll bars, no
// menus, no context menu except over selected text, no drops, no scripts). Its events
// reach the frame as WM_NOTIFY with an NMBROWSER.
class CWebBrowser2Ex : public plat::Browser {
public:
    static constexpr int kBrowserId = 100;

    // Creates the browser as a visible child of `frame` covering `rect`.
    bool CreateIn(plat::HWND frame, const plat::Rect& rect);
    // Whether `header` is an event of this browser.
    bool IsEventOf(const plat::NMHDR& header) const;
};
