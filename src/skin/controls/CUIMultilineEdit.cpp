/*
 * A several-line edit box element that reads three yes/no attributes and adds their window styles
 * to the style of `CMultiLineEditEx`.
 */
#include "skin/controls/CUIMultilineEdit.h"

#include "skin/controls/ControlFactory.h"

TALVEN_REGISTER_CONTROL("MultilineEditBox", CUIMultilineEdit)

CUIMultilineEdit::CUIMultilineEdit(std::weak_ptr<CIDialogBuilder> owner)
    : CUIEditBox(std::move(owner), kControlMultilineEdit)
{
}

skin::Note CUIMultilineEdit::SetAttribute(std::string_view name, std::string_view value)
{
    static const AttributeTable<CUIMultilineEdit> table(NameMatch::kIgnoreCase, {
        {"ReadOnly", &CUIMultilineEdit::SetReadOnlyValue},
        {"WsVscroll", &CUIMultilineEdit::SetVScrollValue},
        {"WsHscroll", &CUIMultilineEdit::SetHScrollValue},
    });
    if (auto note = table.Apply(*this, name, value))
        return *note;
    return CUIEditBox::SetAttribute(name, value);
}

std::uint32_t CUIMultilineEdit::EditStyle() const
{
    // All three flags start false, so without these attributes the style is exactly the base edit
    // style.
    return CMultiLineEditEx::EditStyle() | (readOnly_ ? plat::ES_READONLY : 0u) | (vScroll_ ? plat::WS_VSCROLL : 0u) |
           (hScroll_ ? plat::WS_HSCROLL : 0u);
}
