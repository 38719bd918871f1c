/*
 * A slider element that reads its left, right and thumb pictures and its tick labels from
 * attributes. It creates a trackbar with automatic ticks. `InitWindow` sets the font, places the
 * window and then calls `ApplyLabelRange`.
 */
#include "skin/controls/CUISliderCtrl.h"

#include "skin/SkinValues.h"
#include "skin/controls/AttributeTable.h"
#include "skin/controls/ControlFactory.h"

TALVEN_REGISTER_CONTROL("SliderCtrl", CUISliderCtrl)

CUISliderCtrl::CUISliderCtrl(std::weak_ptr<CIDialogBuilder> owner) : CWindowControl(std::move(owner), kControlSlider) {}

skin::Note CUISliderCtrl::SetAttribute(std::string_view name, std::string_view value)
{
    static const AttributeTable<CUISliderCtrl> table(NameMatch::kIgnoreCase, {
        {"LeftPic", &CUISliderCtrl::SetLeftPicture},
        {"RightPic", &CUISliderCtrl::SetRightPicture},
        {"ThumbPic", &CUISliderCtrl::SetThumbPicture},
        {"TicksText", &CUISliderCtrl::AddTickLabels},
    });
    if (auto note = table.Apply(*this, name, value))
        return *note;
    return CWindowControl::SetAttribute(name, value);
}

skin::Note CUISliderCtrl::AddTickLabels(std::string_view value)
{
    // An empty value leaves the labels as they are.
    if (value.empty())
        return {};
    std::vector<std::string> labels = GetTickLabels();
    // Labels are appended to the current ones, so `TicksText` "a,b" followed by "c" gives a, b, c.
    for (const std::string_view label : skin::SplitList(value))
        labels.emplace_back(label);
    SetTickLabels(std::move(labels));
    return {};
}

bool CUISliderCtrl::CreateControlWindow()
{
    // `TBS_AUTOTICKS` gives a tick for every value in the range.
    return Create(BaseStyle() | plat::WS_TABSTOP | plat::TBS_TOP | plat::TBS_AUTOTICKS, sizeRect_, DialogHwnd(),
                  controlId_);
}

bool CUISliderCtrl::InitWindow()
{
    // Passing true redraws the slider with the new font at once.
    SetFont(font_.Get(), true);
    PlaceWindow();
    ApplyLabelRange();
    return true;
}
