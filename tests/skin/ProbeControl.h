#pragma once

#include "plat/ui/Window.h"
#include "skin/controls/CWindowControl.h"

namespace test {

// A plain window-backed control for exercising the builder and the common control model;
// the element `Probe` makes one (registered by the control tests), `BrokenProbe` one whose
// window cannot be made.
class ProbeControl : public CWindowControl<plat::Window> {
public:
    static constexpr int kType = 99;
    explicit ProbeControl(std::weak_ptr<CIDialogBuilder> owner, bool broken = false)
        : CWindowControl(std::move(owner), kType), broken_(broken)
    {
    }

    bool CreateControlWindow() override
    {
        return !broken_ && Create({text_, BaseStyle(), 0, sizeRect_, DialogHwnd(), controlId_});
    }
    bool InitWindow() override
    {
        SetWindowText(text_);
        PlaceWindow();
        return true;
    }

private:
    bool broken_;
};

class BrokenProbeControl : public ProbeControl {
public:
    explicit BrokenProbeControl(std::weak_ptr<CIDialogBuilder> owner) : ProbeControl(std::move(owner), true) {}
};

}  // namespace test
