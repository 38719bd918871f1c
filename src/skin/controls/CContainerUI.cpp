/*
 * Passes offsets and state messages down the control tree; a container has no window, so all of
 * its work reaches only its children, and a child container recurses in turn.
 */
#include "skin/controls/CContainerUI.h"

#include "skin/controls/ControlFactory.h"

TALVEN_REGISTER_CONTROL("Container", CContainerUI)

CContainerUI::CContainerUI(std::weak_ptr<CIDialogBuilder> owner) : CControlUI(std::move(owner), kControlContainer) {}

int CContainerUI::MoveBy(int dx, int dy)
{
    for (const auto& child : GetChildren())
        child->MoveBy(dx, dy);
    return 0;
}

void CContainerUI::SendToDescendants(plat::UINT message, plat::WPARAM value, plat::LPARAM extra)
{
    SendToDescendantsOf(*this, message, value, extra);
}

void CContainerUI::SendToDescendantsOf(CControlUI& control, plat::UINT message, plat::WPARAM value,
                                       plat::LPARAM extra)
{
    // Each child gets the message before its own subtree does, so a parent control always reacts
    // before its descendants.
    for (const auto& child : control.GetChildren()) {
        child->ApplyState(message, value, extra);
        SendToDescendantsOf(*child, message, value, extra);
    }
}
