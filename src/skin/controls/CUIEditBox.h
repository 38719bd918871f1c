#pragma once

#include "skin/SkinValues.h"
#include "skin/controls/AttributeTable.h"
#include "skin/controls/CWindowControl.h"

// The skin side of the edit boxes, over a flat edit class (CSingleEditEx or a kind of it):
// the colour attributes (names matched ignoring case), the window made in the dialog with
// the edit's style, and the text and font set up. Edit boxes send the dialog nothing; the
// dialog reads their text when it needs it.
template <class EditBase>
class CUIEditBox : public CWindowControl<EditBase> {
public:
    CUIEditBox(std::weak_ptr<CIDialogBuilder> owner, int type) : CWindowControl<EditBase>(std::move(owner), type) {}

    void SetAttribute(std::string_view name, std::string_view value) override
    {
        static const AttributeTable<CUIEditBox> table(NameMatch::kIgnoreCase, {
            {"FrameColor", &CUIEditBox::SetFrameValue},
            {"BGColor", &CUIEditBox::SetFillValue},
            {"TextColor", &CUIEditBox::SetTextColorValue},
        });
        if (!table.Apply(*this, name, value))
            CWindowControl<EditBase>::SetAttribute(name, value);
    }

    bool CreateControlWindow() override
    {
        return this->Create(this->text_, this->BaseStyle() | this->EditStyle(), this->sizeRect_, this->DialogHwnd(),
                            this->controlId_);
    }

    bool InitWindow() override
    {
        this->SetWindowText(this->text_);
        this->SetFont(this->font_.Get(), false);
        this->PlaceWindow();
        return true;
    }

private:
    void SetFrameValue(std::string_view value)
    {
        if (const auto color = skin::ParseColor(value))
            this->SetFrameColor(*color);
    }
    void SetFillValue(std::string_view value)
    {
        if (const auto color = skin::ParseColor(value))
            this->SetFillColor(*color);
    }
    void SetTextColorValue(std::string_view value)
    {
        if (const auto color = skin::ParseColor(value))
            EditBase::SetTextColor(*color);
    }
};
