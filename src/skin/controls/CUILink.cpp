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

void CUILink::SetAttribute(std::string_view name, std::string_view value)
{
    static const AttributeTable<CUILink> table(NameMatch::kIgnoreCase, {
        {"LinkUrl", &CUILink::SetUrlValue},
    });
    if (!table.Apply(*this, name, value))
        CUILabel::SetAttribute(name, value);
}

bool CUILink::InitWindow()
{
    if (!CUILabel::InitWindow())
        return false;
    SetClassCursor(plat::CursorId::Hand);
    return true;
}

void CUILink::OnClicked()
{
    if (!url_.empty())
        plat::ShellOpen(url_);
}
