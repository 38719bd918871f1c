#pragma once

#include <cstdint>
#include <string>
#include <string_view>

#include "plat/ui/Window.h"
#include "skin/controls/CWebBrowser2Ex.h"

// A plain child window that hosts a browser over its whole client area: it creates and
// navigates the browser, keeps it sized to itself, can be pinned to a fixed place, reports
// loaded pages (OnPageReady) and hands every page that asks for a new window to the user's
// own browser.
class CHtmlFrameWnd : public plat::Window {
public:
    static constexpr char kBlankPage[] = "about:blank";
    static constexpr char kFrameText[] = "HtmlWebFrame";
    static constexpr std::uintptr_t kRefreshTimer = 1;
    static constexpr unsigned kRefreshPeriod = 1000;
    // The page file's name after the process id (see PageFilePath).
    static constexpr char kPageFileName[] = "talven.htm";

    CHtmlFrameWnd();
    ~CHtmlFrameWnd() override;

    // Creates the frame (child `id` of `parent`) and its browser, which goes to the home
    // address, unless the frame exists already. Whether the frame exists.
    virtual bool CreateAndNavigate(int id, plat::HWND parent);
    // Sends the browser to `url`, which becomes the home address; false (address unchanged)
    // without a browser window.
    virtual bool SetUrl(std::string_view url);
    // Loads the current page again. Before a page has loaded, the refresh waits for it (timer
    // kRefreshTimer checks every kRefreshPeriod ms). False without the frame or the browser.
    virtual bool Refresh();
    CWebBrowser2Ex& GetBrowser() { return browser_; }
    // Shows `html` (UTF-8) in the browser through the process's page file; false when the
    // browser window is missing, the text is too large for the browser, or the file cannot
    // be written.
    bool SetHtml(std::string_view html);
    // The process's page file: the temporary folder, the process id in lowercase hexadecimal,
    // then kPageFileName. The main window deletes it when it ends.
    static std::string PageFilePath();

    // While pinned with a non-empty rectangle (in the parent's client coordinates), the frame
    // goes back there after every message, so moves and sizes from outside do not last.
    void SetPinRect(bool pinned, const plat::Rect& rect);
    bool IsPinned() const { return pinned_; }
    const plat::Rect& GetPinRect() const { return pinRect_; }

    const std::string& GetHomeUrl() const { return homeUrl_; }
    // The title of the last page that finished loading.
    const std::string& GetTitle() const { return currentTitle_; }
    // Whether a page has finished loading since the last SetUrl.
    bool IsLoaded() const { return loaded_; }

protected:
    virtual bool CreateFrame(int id, plat::HWND parent);
    virtual bool CreateBrowser();
    // A page has finished loading; non-zero shows the frame and the browser.
    virtual int OnPageReady(CWebBrowser2Ex& document, const std::string& url);
    // A page asks for a new window for `url`: the user's browser opens it (blank pages are
    // no address to open).
    virtual void OnNewWindow(const std::string& url);
    // A navigation failed; 0 lets ShowErrorPage run.
    virtual int OnNavigateError(const std::string& url, std::int32_t statusCode);
    // The browser is about to go to `url`; true cancels.
    virtual bool OnBeforeNavigate(const std::string& url);
    // The browser's own error page names the address that failed; it stays.
    virtual bool ShowErrorPage() { return true; }
    // Sends the browser to the home address; false without a browser window.
    virtual bool Navigate();

    // Shows or hides the frame and then the browser. A frame hidden here stays hidden until
    // it is shown here again.
    void ShowFrameAndBrowser(bool show);

    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    // The frame's handling of `message`; sets `handled` when it takes the message.
    plat::LRESULT HandleMessage(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam, bool& handled);
    // What runs after every message: a frame meant to be visible is shown with its browser,
    // a pinned frame goes back to its place.
    void AfterMessage(plat::UINT message);
    void OnBrowserEvent(plat::NMBROWSER& event);
    void OnDocumentComplete(const std::string& url);

    std::string homeUrl_ = kBlankPage;
    std::string currentTitle_;
    bool shown_ = true;
    bool pinned_ = false;
    plat::Rect pinRect_;
    bool loaded_ = false;
    // Set while the frame changes its own visibility or place.
    bool busy_ = false;
    CWebBrowser2Ex browser_;
};
