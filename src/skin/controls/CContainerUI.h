#pragma once

#include "skin/controls/CControlUI.h"

// A logical group of controls (element `Container`). It owns no window: its own visibility
// and enabling do not reach its children, which are created by their own values. Radio
// boxes of one group find each other through their container.
class CContainerUI : public CControlUI {
public:
    explicit CContainerUI(std::weak_ptr<CIDialogBuilder> owner);

    int GetControlType() const override { return kControlContainer; }
    bool InitWindow() override { return true; }
    bool CreateControlWindow() override { return true; }
    // Moves every child window by the offset.
    int MoveBy(int dx, int dy) override;

    // Every descendant, depth-first in document order, gets ApplyState(message, value, extra).
    virtual void SendToDescendants(plat::UINT message, plat::WPARAM value, plat::LPARAM extra);

protected:
    virtual void SendToDescendantsOf(CControlUI& control, plat::UINT message, plat::WPARAM value,
                                     plat::LPARAM extra);
};
