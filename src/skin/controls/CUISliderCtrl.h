#pragma once

#include "skin/controls/CSliderCtrlEx.h"
#include "skin/controls/CWindowControl.h"

// The slider (element `SliderCtrl`): a picture-drawn trackbar whose labels come from
// `TicksText` and are drawn in the control's font. Its moves reach the dialog as the
// trackbar's WM_HSCROLL; the dialog reads the position when it needs it.
class CUISliderCtrl : public CWindowControl<CSliderCtrlEx> {
public:
    explicit CUISliderCtrl(std::weak_ptr<CIDialogBuilder> owner);

    skin::Note SetAttribute(std::string_view name, std::string_view value) override;
    bool CreateControlWindow() override;
    bool InitWindow() override;
    const plat::Font* GetLabelFont() const override { return font_.Get(); }

private:
    // Each occurrence appends its labels.
    skin::Note AddTickLabels(std::string_view value);
};
