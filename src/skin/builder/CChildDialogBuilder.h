#pragma once

#include "skin/builder/CIDialogBuilder.h"

// The builder of a page that lives inside another dialog: its window becomes a child of the
// parent at the `ChildDialogOffest` of its description, it has no border and no rounded
// corners, and no caption band drags it.
class CChildDialogBuilder : public CIDialogBuilder {
public:
    CChildDialogBuilder(int skinId, int templateId, plat::HWND parentWindow);

    void ApplySize() override;
    skin::Note OnDialogAttribute(std::string_view name, std::string_view value) override;
    virtual plat::Point GetChildOffset() const { return childOffset_; }

    int GetTemplateId() const { return templateId_; }
    plat::HWND GetParentWindow() const { return parentWindow_; }

protected:
    plat::LRESULT HandleInitDialog(plat::WPARAM wParam, plat::LPARAM lParam, bool& handled) override;
    plat::LRESULT HandleNcHitTest(plat::WPARAM wParam, plat::LPARAM lParam, bool& handled) override;

private:
    int templateId_;
    plat::HWND parentWindow_;
    plat::Point childOffset_;
};
