/*
 * Registers the one-line edit box element; its behaviour comes entirely from its base types.
 */
#include "skin/controls/CUISingleEdit.h"

#include "skin/controls/ControlFactory.h"

TALVEN_REGISTER_CONTROL("SingleEditBox", CUISingleEdit)

CUISingleEdit::CUISingleEdit(std::weak_ptr<CIDialogBuilder> owner) : CUIEditBox(std::move(owner), kControlSingleEdit) {}
