/*
 * A radio box that checks itself on every click. When checked, it broadcasts `BM_SETCHECK` with
 * its own address and group id through its parent container. Every other checked box of that group
 * then unchecks itself through the base class.
 */
#include "skin/controls/CUIRadioBox.h"

#include "skin/SkinValues.h"
#include "skin/controls/AttributeTable.h"
#include "skin/controls/CContainerUI.h"
#include "skin/controls/ControlFactory.h"

TALVEN_REGISTER_CONTROL("RadioBox", CUIRadioBox)

namespace {

// The box's own address identifies the sender, so a box can tell its own broadcast from another's.
plat::WPARAM SenderValue(const CControlUI& sender) { return reinterpret_cast<plat::WPARAM>(&sender); }

}  // namespace

CUIRadioBox::CUIRadioBox(std::weak_ptr<CIDialogBuilder> owner) : CUIChoiceBox(std::move(owner), kControlRadioBox) {}

skin::Note CUIRadioBox::SetAttribute(std::string_view name, std::string_view value)
{
    // Unlike most controls, these names must match in case exactly.
    static const AttributeTable<CUIRadioBox> table(NameMatch::kExact, {
        {"RadioBoxPic", &CUIRadioBox::SetPicture},
        {"RadioGroupID", &CUIRadioBox::SetGroupValue},
    });
    if (auto note = table.Apply(*this, name, value))
        return *note;
    return CUIChoiceBox::SetAttribute(name, value);
}

skin::Note CUIRadioBox::SetGroupValue(std::string_view value)
{
    return skin::ReadNumberInto(groupId_, value, skin::NumberRange::kAny);
}

// Only checking reaches the group: unchecking one box leaves the others as they are, so
// code that sets every box of a group in turn ends with the one it checked.
void CUIRadioBox::ApplyCheck(bool checked)
{
    CUIChoiceBox::ApplyCheck(checked);
    if (!checked)
        return;
    if (const auto container = std::dynamic_pointer_cast<CContainerUI>(GetParentControl()))
        container->SendToDescendants(plat::BM_SETCHECK, SenderValue(*this), groupId_);
}

int CUIRadioBox::ApplyState(plat::UINT message, plat::WPARAM value, plat::LPARAM extra)
{
    if (message != plat::BM_SETCHECK)
        return CUIChoiceBox::ApplyState(message, value, extra);
    if (extra == groupId_ && value != SenderValue(*this) && checked_)
        CUIChoiceBox::ApplyCheck(false);
    return 0;
}
