#pragma once

#include <functional>
#include <memory>
#include <string>

#include "skin/controls/CHtmlFrameWnd.h"
#include "skin/controls/CWindowControl.h"

// What the dialog is told when its web page has loaded: the dialog's builder, the browser
// holding the document, and the page's address. Non-zero shows the control.
using HtmlReadyCallback =
    std::function<int(std::shared_ptr<CIDialogBuilder> owner, CWebBrowser2Ex& document, const std::string& url)>;

// The web page control (element `WebBrowser`): an HTML frame placed in the dialog by the
// common attributes. It starts on "about:blank"; dialog code sends it to a page (SetUrl,
// SetHtml) and may pin it to a place. A hidden control stays hidden until it is shown
// (SetVisible, or a ready callback that answers non-zero).
class CUIHtmlFrame : public CWindowControl<CHtmlFrameWnd> {
public:
    explicit CUIHtmlFrame(std::weak_ptr<CIDialogBuilder> owner);

    bool CreateControlWindow() override;
    bool InitWindow() override;
    // Shows or hides the frame and the browser; a pinned frame stays pinned but forgets its
    // place.
    void SetVisible(bool visible) override;
    // WM_ENABLE enables the frame only; WM_SHOWWINDOW shows or hides the frame and the browser.
    int ApplyState(plat::UINT message, plat::WPARAM value, plat::LPARAM extra) override;

    virtual void SetReadyCallback(HtmlReadyCallback callback) { readyCallback_ = std::move(callback); }

protected:
    int OnPageReady(CWebBrowser2Ex& document, const std::string& url) override;
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    HtmlReadyCallback readyCallback_;
};
