/*
 * Registers the check box under the element name CheckBox and gives it one attribute of its own,
 * the strip picture. Every other attribute name falls through to the shared choice-box handling.
 */
#include "skin/controls/CUICheckBox.h"

#include "skin/controls/AttributeTable.h"
#include "skin/controls/ControlFactory.h"

TALVEN_REGISTER_CONTROL("CheckBox", CUICheckBox)

CUICheckBox::CUICheckBox(std::weak_ptr<CIDialogBuilder> owner) : CUIChoiceBox(std::move(owner), kControlCheckBox) {}

skin::Note CUICheckBox::SetAttribute(std::string_view name, std::string_view value)
{
    static const AttributeTable<CUICheckBox> table(NameMatch::kExact, {
        {"CheckBoxPic", &CUICheckBox::SetPicture},
    });
    if (auto note = table.Apply(*this, name, value))
        return *note;
    return CUIChoiceBox::SetAttribute(name, value);
}
