/*
 * Registers the password edit box element, whose behaviour comes entirely from its base types.
 */
#include "skin/controls/CUIPassWordEdit.h"

#include "skin/controls/ControlFactory.h"

TALVEN_REGISTER_CONTROL("PassWordEditBox", CUIPassWordEdit)

CUIPassWordEdit::CUIPassWordEdit(std::weak_ptr<CIDialogBuilder> owner)
    : CUIEditBox(std::move(owner), kControlPassWordEdit)
{
}
