#pragma once

#include "skin/controls/CUIChoiceBox.h"

// A radio box (element `RadioBox`): a click checks it. Checking one unchecks the radio boxes
// of the same `RadioGroupID` below the same parent container (so a group is the boxes of
// one container); boxes without a container parent form no group. Its strip is `RadioBoxPic`.
class CUIRadioBox : public CUIChoiceBox {
public:
    explicit CUIRadioBox(std::weak_ptr<CIDialogBuilder> owner);

    skin::Note SetAttribute(std::string_view name, std::string_view value) override;
    // BM_SETCHECK from a checked member of the group: (message, sender, group id).
    int ApplyState(plat::UINT message, plat::WPARAM value, plat::LPARAM extra) override;
    int GetGroupId() const { return groupId_; }

protected:
    bool CheckedAfterClick() const override { return true; }
    void ApplyCheck(bool checked) override;

private:
    skin::Note SetGroupValue(std::string_view value);

    int groupId_ = 0;
};
