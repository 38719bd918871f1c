/*
 * Implements the web page control by creating the HTML frame in the dialog and then placing,
 * showing and enabling it from the control's state. Enable and show requests reach the frame only
 * once its window exists; before that they go to the shared control state. A page-ready callback,
 * when set, decides whether the control becomes visible.
 */
#include "skin/controls/CUIHtmlFrame.h"

#include "skin/controls/ControlFactory.h"

TALVEN_REGISTER_CONTROL("WebBrowser", CUIHtmlFrame)

CUIHtmlFrame::CUIHtmlFrame(std::weak_ptr<CIDialogBuilder> owner) : CWindowControl(std::move(owner), kControlHtmlFrame)
{
}

bool CUIHtmlFrame::CreateControlWindow()
{
    // Without a live owning builder, no window is made.
    if (!GetOwner())
        return false;
    if (!CreateAndNavigate(controlId_, DialogHwnd()))
        return false;
    MoveWindow(sizeRect_, true);
    return true;
}

bool CUIHtmlFrame::InitWindow()
{
    MoveWindow(GetPlacedRect(), true);
    if (GetBrowser().GetSafeHwnd())
        ShowFrameAndBrowser(visible_ != 0);
    EnableWindow(enabled_ != 0);
    return true;
}

void CUIHtmlFrame::SetVisible(bool visible)
{
    CControlUI::SetVisible(visible);
    if (!GetBrowser().GetSafeHwnd())
        return;
    // A pinned frame is pinned again with an empty rectangle before it is shown or hidden.
    if (IsPinned())
        SetPinRect(true, {});
    ShowFrameAndBrowser(visible);
}

int CUIHtmlFrame::ApplyState(plat::UINT message, plat::WPARAM value, plat::LPARAM extra)
{
    if (!GetSafeHwnd())
        return CControlUI::ApplyState(message, value, extra);
    if (message == plat::WM_ENABLE)
        EnableWindow(value != 0);
    else if (message == plat::WM_SHOWWINDOW)
        ShowFrameAndBrowser(value != 0);
    return 0;
}

int CUIHtmlFrame::OnPageReady(CWebBrowser2Ex& document, const std::string& url)
{
    if (!readyCallback_)
        return 0;
    const int shown = readyCallback_(GetOwner(), document, url);
    // Only a non-zero answer changes visible_; zero leaves it as it was.
    if (shown != 0)
        visible_ = 1;
    return shown;
}

plat::LRESULT CUIHtmlFrame::WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam)
{
    // The ready callback may close the dialog, which releases its controls.
    const auto self = weak_from_this().lock();
    return CWindowControl::WindowProc(message, wParam, lParam);
}
