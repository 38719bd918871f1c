#pragma once

#include "skin/controls/CUIChoiceBox.h"

// A check box (element `CheckBox`): a click turns it over. Its strip is `CheckBoxPic`.
class CUICheckBox : public CUIChoiceBox {
public:
    explicit CUICheckBox(std::weak_ptr<CIDialogBuilder> owner);

    skin::Note SetAttribute(std::string_view name, std::string_view value) override;

protected:
    bool CheckedAfterClick() const override { return checked_ == 0; }
};
