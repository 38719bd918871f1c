#pragma once

#include <string>
#include <string_view>

#include "plat/ui/Button.h"
#include "skin/controls/CWindowControl.h"

namespace plat {
struct DRAWITEMSTRUCT;
}

// What check boxes and radio boxes share: an owner-drawn button whose box is one frame of a
// picture strip of eight (unchecked normal, hover or focused, pressed, disabled, then the
// same four checked), with the window text beside it. BM_GETCHECK and BM_SETCHECK read and
// set the check state; a click changes it as the kind says and notifies the dialog (code 0).
class CUIChoiceBox : public CWindowControl<plat::Button> {
public:
    static constexpr int kFrameCount = 8;
    // Room left of the box, and between the box and the text (twice).
    static constexpr int kBoxMargin = 5;

    CUIChoiceBox(std::weak_ptr<CIDialogBuilder> owner, int type);

    bool CreateControlWindow() override;
    bool InitWindow() override;
    // As BM_SETCHECK.
    void SetChecked(bool checked) override;

    // The strip frame that shows drawing state `state` (ControlState).
    static int FrameIndex(int state, bool checked);
    // The strip's name; empty when none was given or it could not be loaded.
    const std::string& GetPicture() const { return picture_; }

protected:
    // The check state a click leaves.
    virtual bool CheckedAfterClick() const = 0;
    // Stores the check state and repaints (BM_SETCHECK).
    virtual void ApplyCheck(bool checked);
    // Loads the strip into the picture cache; a strip that cannot be loaded draws no box.
    skin::Note SetPicture(std::string_view name);
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    void Draw(const plat::DRAWITEMSTRUCT& item);

    std::string picture_;
};
