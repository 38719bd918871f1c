#pragma once

#include "skin/controls/CSingleEditEx.h"
#include "skin/controls/CUIEditBox.h"

// A one-line edit box (element `SingleEditBox`).
class CUISingleEdit : public CUIEditBox<CSingleEditEx> {
public:
    explicit CUISingleEdit(std::weak_ptr<CIDialogBuilder> owner);
};
