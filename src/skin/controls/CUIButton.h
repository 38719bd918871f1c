#pragma once

#include <array>
#include <string>

#include "plat/ui/Button.h"
#include "skin/controls/CWindowControl.h"
#include "skin/controls/ControlToolTip.h"

namespace plat {
struct DRAWITEMSTRUCT;
}

// An owner-drawn push button (element `Button`): one picture of the skin per state, or a
// built-in gradient face, with its caption in the state's text colour. A click notifies the
// dialog with code 0.
class CUIButton : public CWindowControl<plat::Button> {
public:
    explicit CUIButton(std::weak_ptr<CIDialogBuilder> owner);

    void SetAttribute(std::string_view name, std::string_view value) override;
    bool CreateControlWindow() override;
    bool InitWindow() override;
    void SetToolTipText(std::string_view text) override;

    // While set, the button is drawn focused (state 3 and the focus colour), whatever its
    // real state.
    virtual void SetHighlighted(bool highlighted);

protected:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    void SetPicture(int state, std::string_view name);
    void SetNormalPicture(std::string_view value) { SetPicture(kStateNormal, value); }
    void SetDisabledPicture(std::string_view value) { SetPicture(kStateDisabled, value); }
    void SetFocusPicture(std::string_view value) { SetPicture(kStateFocused, value); }
    void SetHoverPicture(std::string_view value) { SetPicture(kStateHover, value); }
    void SetPressedPicture(std::string_view value) { SetPicture(kStatePressed, value); }
    void SetNoPictureValue(std::string_view value);
    void SetTextRectValue(std::string_view value);
    void SetToolTipValue(std::string_view value);

    void Draw(const plat::DRAWITEMSTRUCT& item);
    // The face of `state` over the item: a gradient, or the state's picture.
    void DrawFace(plat::DC& dc, const plat::Rect& item, int state) const;
    void DrawCaption(plat::DC& dc, const plat::Rect& item);
    void Clicked();

    std::array<std::string, kStateCount> pictures_;
    bool noPictureBackground_ = false;
    plat::Rect textRect_;
    std::string tooltipText_;
    bool highlighted_ = false;
    ControlToolTip tooltip_;
};
