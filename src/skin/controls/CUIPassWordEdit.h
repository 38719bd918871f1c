#pragma once

#include "skin/controls/CPassWordEditEx.h"
#include "skin/controls/CUIEditBox.h"

// A password box (element `PassWordEditBox`): a one-line edit box that masks what is typed.
class CUIPassWordEdit : public CUIEditBox<CPassWordEditEx> {
public:
    explicit CUIPassWordEdit(std::weak_ptr<CIDialogBuilder> owner);
};
