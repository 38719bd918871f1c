#pragma once

#include <string>
#include <string_view>

#include "plat/ui/Window.h"

namespace plat {

// Browser events, sent to the parent as WM_NOTIFY with an NMBROWSER; the codes are the
// dispatch ids of the browser events they stand for.
constexpr UINT DISPID_TITLECHANGE = 113;
constexpr UINT DISPID_BEFORENAVIGATE2 = 250;
constexpr UINT DISPID_NEWWINDOW2 = 251;
constexpr UINT DISPID_DOCUMENTCOMPLETE = 259;
constexpr UINT DISPID_NAVIGATEERROR = 271;

// Navigation error codes in NMBROWSER::statusCode.
constexpr std::int32_t INET_E_RESOURCE_NOT_FOUND = static_cast<std::int32_t>(0x800C0005);
constexpr std::int32_t INET_E_DOWNLOAD_FAILURE = static_cast<std::int32_t>(0x800C0008);
constexpr std::int32_t INET_E_UNKNOWN_PROTOCOL = static_cast<std::int32_t>(0x800C000D);

struct NMBROWSER {
    NMHDR hdr;
    const char* url = nullptr;    // UTF-8; the page or the address asked for
    const char* title = nullptr;  // DISPID_TITLECHANGE
    std::int32_t statusCode = 0;  // DISPID_NAVIGATEERROR
    // Set by the parent: refuses the navigation, the new window or the error page.
    bool cancel = false;
    // DISPID_NEWWINDOW2, set by the parent: the browser that loads the new window's page.
    HWND newWindow = 0;
};

// The web browser control over QTextBrowser: HTML and pictures from files, without scripts,
// border or scroll bars. A navigation first asks the parent (DISPID_BEFORENAVIGATE2, which
// may cancel it), then loads after the caller has returned, as the browser control does, and
// reports DISPID_TITLECHANGE and DISPID_DOCUMENTCOMPLETE, or DISPID_NAVIGATEERROR (then an
// error page is shown unless cancelled). Only local files and "about:blank" are loaded.
// A link whose target is another window asks DISPID_NEWWINDOW2: the parent may cancel it or
// name a browser to load it; otherwise the user's browser opens it. The context menu appears
// only over selected text.
class Browser : public Window {
public:
    bool Create(std::uint32_t style, const Rect& rect, HWND parent, int id);

    // Starts loading `url` (a file path, a file: address or "about:blank"). False without a window.
    bool Navigate(std::string_view url);
    // Loads the current page again, without events; a navigation under way goes on.
    bool Refresh();
    std::string GetLocationURL() const { return location_; }
    std::string GetDocumentTitle() const;
    // Whether a page is loaded and nothing is pending.
    bool IsReady() const { return !pending_ && !location_.empty(); }
    // Files larger than this are not loaded (DISPID_NAVIGATEERROR, INET_E_DOWNLOAD_FAILURE).
    static constexpr long long kMaxPageBytes = 8LL * 1024 * 1024;

protected:
    void CreateWidget() override;
    LRESULT ClassProc(UINT message, WPARAM wParam, LPARAM lParam) override;

private:
    LRESULT Fire(NMBROWSER& nm, UINT code);
    void OnLinkClicked(const std::string& url, bool newWindow);
    void Load(std::string url, bool withEvents);

    std::string location_;
    std::string pendingUrl_;
    bool pending_ = false;
};

}  // namespace plat
