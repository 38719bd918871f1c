/*
 * Hosts a browser inside a plain child window and routes the browser's events. Creation makes the
 * frame, then the browser over its client area, which goes to the home address. Every message runs
 * through HandleMessage, then AfterMessage, which shows again a frame meant to be visible and
 * returns a pinned frame to its rectangle; busy_ keeps the window changes those steps cause from
 * running them again. loaded_ links page-complete events to refreshes asked for too early, which
 * wait on a timer.
 */
#include "skin/controls/CHtmlFrameWnd.h"

#include <cstdio>
#include <utility>

#include "plat/sys/File.h"
#include "plat/sys/Folders.h"
#include "plat/ui/DC.h"
#include "plat/ui/Shell.h"
#include "skin/controls/ParentBackground.h"

CHtmlFrameWnd::CHtmlFrameWnd() = default;

// The frame goes first, while this class still answers its messages.
CHtmlFrameWnd::~CHtmlFrameWnd() { DestroyWindow(); }

bool CHtmlFrameWnd::CreateAndNavigate(int id, plat::HWND parent)
{
    // The browser is made only when the frame was new and got created; the result is true also for
    // a frame that existed already.
    if (!GetSafeHwnd() && CreateFrame(id, parent))
        CreateBrowser();
    return GetSafeHwnd() != 0;
}

bool CHtmlFrameWnd::CreateFrame(int id, plat::HWND parent)
{
    return Create({kFrameText, plat::WS_CHILD | plat::WS_VISIBLE, 0, {}, parent, id});
}

bool CHtmlFrameWnd::CreateBrowser()
{
    if (browser_.GetSafeHwnd())
        return true;
    if (!browser_.CreateIn(GetSafeHwnd(), GetClientRect()))
        return false;
    Navigate();
    return true;
}

bool CHtmlFrameWnd::Navigate()
{
    if (!browser_.GetSafeHwnd())
        return false;
    return browser_.Navigate(homeUrl_);
}

bool CHtmlFrameWnd::SetUrl(std::string_view url)
{
    // Cleared even without a browser, so IsLoaded reads false after any call.
    loaded_ = false;
    if (!browser_.GetSafeHwnd())
        return false;
    // The new page comes fresh; a refresh that waited for the old one is void.
    KillTimer(kRefreshTimer);
    homeUrl_ = url;
    return Navigate();
}

bool CHtmlFrameWnd::Refresh()
{
    if (!GetSafeHwnd() || !browser_.GetSafeHwnd())
        return false;
    // Before a page has loaded, the timer stands in for the refresh; WM_TIMER fires every
    // kRefreshPeriod ms until loaded_ is set.
    if (loaded_)
        browser_.Refresh();
    else
        SetTimer(kRefreshTimer, kRefreshPeriod);
    return true;
}

std::string CHtmlFrameWnd::PageFilePath() { return plat::PerProcessTempFile(kPageFileName); }

bool CHtmlFrameWnd::SetHtml(std::string_view html)
{
    // Pages above the browser's limit are refused before any file is written.
    if (!browser_.GetSafeHwnd() || static_cast<long long>(html.size()) > plat::Browser::kMaxPageBytes)
        return false;
    const std::string path = PageFilePath();
    // Created with mode 0600; every call uses the same per-process path.
    auto file = plat::File::Create(path, 0600);
    if (!file || !file->WriteAll(html.data(), html.size()) || !file->Close())
        return false;
    // The file path becomes the home address, so Refresh loads the file again.
    return SetUrl(path);
}

void CHtmlFrameWnd::SetPinRect(bool pinned, const plat::Rect& rect)
{
    pinned_ = pinned;
    pinRect_ = rect;
}

int CHtmlFrameWnd::OnPageReady(CWebBrowser2Ex&, const std::string&) { return 0; }

void CHtmlFrameWnd::OnNewWindow(const std::string& url)
{
    // Any address containing about:blank is skipped, not only an exact match.
    if (!url.empty() && url.find(kBlankPage) == std::string::npos)
        plat::ShellOpen(url);
}

int CHtmlFrameWnd::OnNavigateError(const std::string&, std::int32_t) { return 0; }

bool CHtmlFrameWnd::OnBeforeNavigate(const std::string&) { return false; }

void CHtmlFrameWnd::ShowFrameAndBrowser(bool show)
{
    shown_ = show;
    // Restores the previous flag instead of clearing it, so a call from inside AfterMessage leaves
    // busy_ set until AfterMessage ends.
    const bool wasBusy = std::exchange(busy_, true);
    const int command = show ? plat::SW_SHOW : plat::SW_HIDE;
    ShowWindow(command);
    browser_.ShowWindow(command);
    busy_ = wasBusy;
}

plat::LRESULT CHtmlFrameWnd::WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam)
{
    bool handled = false;
    const plat::LRESULT result = HandleMessage(message, wParam, lParam, handled);
    // Runs for handled and unhandled messages alike, before default processing.
    AfterMessage(message);
    if (handled)
        return result;
    return plat::Window::WindowProc(message, wParam, lParam);
}

plat::LRESULT CHtmlFrameWnd::HandleMessage(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                                           bool& handled)
{
    switch (message) {
    case plat::WM_SIZE:
        // The browser has no border of its own, so it covers the frame exactly.
        if (browser_.GetSafeHwnd()) {
            // WM_SIZE carries the new client width in the low word of lParam and the height in the
            // high word.
            const auto size = static_cast<plat::WPARAM>(lParam);
            browser_.MoveWindow(plat::Rect::FromSize(0, 0, plat::LOWORD(size), plat::HIWORD(size)), true);
        }
        return 0;
    case plat::WM_ERASEBKGND:
        if (plat::DC* dc = plat::DC::FromWParam(wParam))
            PaintParentBackground(*this, *dc);
        return 0;
    case plat::WM_TIMER:
        // A refresh asked for before the page had loaded happens once it has.
        if (wParam == kRefreshTimer && loaded_) {
            KillTimer(kRefreshTimer);
            browser_.Refresh();
        }
        return 0;
    case plat::WM_NOTIFY:
        if (auto* header = reinterpret_cast<plat::NMHDR*>(lParam); header && browser_.IsEventOf(*header)) {
            handled = true;
            // Only notifications from this frame's browser are taken; others go on to default
            // processing.
            OnBrowserEvent(*reinterpret_cast<plat::NMBROWSER*>(lParam));
        }
        return 0;
    default:
        return 0;
    }
}

void CHtmlFrameWnd::OnBrowserEvent(plat::NMBROWSER& event)
{
    // A null address becomes an empty string for the handlers.
    const std::string url = event.url ? event.url : "";
    switch (event.hdr.code) {
    case plat::DISPID_BEFORENAVIGATE2:
        event.cancel = OnBeforeNavigate(url);
        break;
    case plat::DISPID_DOCUMENTCOMPLETE:
        OnDocumentComplete(url);
        break;
    case plat::DISPID_NAVIGATEERROR:
        // Nothing loaded that a waiting refresh could load again.
        KillTimer(kRefreshTimer);
        if (OnNavigateError(url, event.statusCode) == 0)
            ShowErrorPage();
        break;
    case plat::DISPID_NEWWINDOW2:
        // The frame never opens windows of its own.
        event.cancel = true;
        OnNewWindow(url);
        break;
    default:
        break;
    }
}

void CHtmlFrameWnd::OnDocumentComplete(const std::string& url)
{
    currentTitle_ = browser_.GetDocumentTitle();
    loaded_ = true;
    // The default OnPageReady returns 0, so only kinds that override it show the frame here.
    if (OnPageReady(browser_, url) != 0 && browser_.GetSafeHwnd())
        ShowFrameAndBrowser(true);
}

void CHtmlFrameWnd::AfterMessage(plat::UINT message)
{
    // Skipped while the window is being destroyed and while busy_ is set, since ShowWindow and
    // MoveWindow can send messages back into WindowProc.
    if (!browser_.GetSafeHwnd() || busy_ || message == plat::WM_DESTROY || message == plat::WM_NCDESTROY)
        return;
    busy_ = true;
    const bool frameShown = (GetStyle() & plat::WS_VISIBLE) != 0;
    const bool browserShown = (browser_.GetStyle() & plat::WS_VISIBLE) != 0;
    if (shown_ && (!frameShown || !browserShown))
        ShowFrameAndBrowser(true);
    // Moved without repainting, and only when the current place differs from pinRect_.
    if (pinned_ && !pinRect_.IsEmpty() && GetRectInParent() != pinRect_)
        MoveWindow(pinRect_, false);
    busy_ = false;
}
