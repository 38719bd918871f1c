/*
 * A label with black normal and blue hover text that keeps an address from `LinkUrl`. It shows the
 * hand cursor over its client area. On a click it hands the address to the shell instead of
 * notifying the dialog.
 */
#include "skin/controls/CUILink.h"

#include "plat/ui/Shell.h"
#include "skin/controls/AttributeTable.h"
#include "skin/controls/ControlFactory.h"

TALVEN_REGISTER_CONTROL("Link", CUILink)

CUILink::CUILink(std::weak_ptr<CIDialogBuilder> owner) : CUILabel(std::move(owner), kControlLabel)
{
    SetTextColor(kStateNormal, plat::RGB(0, 0, 0));
    SetTextColor(kStateHover, plat::RGB(0, 0, 255));
}

skin::Note CUILink::SetAttribute(std::string_view name, std::string_view value)
{
    static const AttributeTable<CUILink> table(NameMatch::kIgnoreCase, {
        {"LinkUrl", &CUILink::SetUrlValue},
    });
    if (auto note = table.Apply(*this, name, value))
        return *note;
    return CUILabel::SetAttribute(name, value);
}

plat::LRESULT CUILink::WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam)
{
    // Only the client-area hit test gets the hand; returning 1 tells the system the cursor is
    // already set, and other hit codes keep the default handling.
    if (message == plat::WM_SETCURSOR && plat::LOWORD(static_cast<std::uintptr_t>(lParam)) == plat::HTCLIENT) {
        plat::SetCursor(plat::CursorId::Hand);
        return 1;
    }
    return CUILabel::WindowProc(message, wParam, lParam);
}

void CUILink::OnClicked()
{
    // An empty address makes a click do nothing.
    if (!url_.empty())
        plat::ShellOpen(url_);
}
