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

    skin::Note SetAttribute(std::string_view name, std::string_view value) override;
    bool CreateControlWindow() override;
    bool InitWindow() override;
    void SetToolTipText(std::string_view text) override;

    // While set, the button is drawn focused (state 3 and the focus colour), whatever its
    // real state.
    virtual void SetHighlighted(bool highlighted);
    // While set, the button is drawn pressed (a switch that is on), until it is disabled.
    void SetLatched(bool latched);
    bool IsLatched() const { return latched_; }

protected:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    skin::Note SetPicture(int state, std::string_view name);
    skin::Note SetNormalPicture(std::string_view value) { return SetPicture(kStateNormal, value); }
    skin::Note SetDisabledPicture(std::string_view value) { return SetPicture(kStateDisabled, value); }
    skin::Note SetFocusPicture(std::string_view value) { return SetPicture(kStateFocused, value); }
    skin::Note SetHoverPicture(std::string_view value) { return SetPicture(kStateHover, value); }
    skin::Note SetPressedPicture(std::string_view value) { return SetPicture(kStatePressed, value); }
    skin::Note SetNoPictureValue(std::string_view value);
    skin::Note SetTextRectValue(std::string_view value);
    skin::Note SetToolTipValue(std::string_view value) { return tooltip_.SetTextValue(value); }

    void Draw(const plat::DRAWITEMSTRUCT& item);
    // The face of `state` over the item: a gradient, or the state's picture.
    void DrawFace(plat::DC& dc, const plat::Rect& item, int state) const;
    void DrawCaption(plat::DC& dc, const plat::Rect& item, bool pressed);
    void Clicked();

    std::array<std::string, kStateCount> pictures_;
    bool noPictureBackground_ = false;
    plat::Rect textRect_;
    bool highlighted_ = false;
    bool latched_ = false;
    ControlToolTip tooltip_;
};
