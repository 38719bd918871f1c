#pragma once

#include "skin/SkinValues.h"
#include "skin/controls/AttributeTable.h"
#include "skin/controls/CWindowControl.h"
#include "skin/controls/ControlToolTip.h"

// The skin side of the edit boxes, over a flat edit class (CSingleEditEx or a kind of it):
// the colour attributes and the tooltip (names matched ignoring case), the window made in
// the dialog with the edit's style, and the text, font and tooltip set up. Edit boxes send
// the dialog nothing; the dialog reads their text when it needs it.
template <class EditBase>
class CUIEditBox : public CWindowControl<EditBase> {
public:
    CUIEditBox(std::weak_ptr<CIDialogBuilder> owner, int type)
        : CWindowControl<EditBase>(std::move(owner), type), tooltip_(0)
    {
    }

    skin::Note SetAttribute(std::string_view name, std::string_view value) override
    {
        static const AttributeTable<CUIEditBox> table(NameMatch::kIgnoreCase, {
            {"FrameColor", &CUIEditBox::SetFrameValue},
            {"BGColor", &CUIEditBox::SetFillValue},
            {"TextColor", &CUIEditBox::SetTextColorValue},
            {"ToolTipsText", &CUIEditBox::SetToolTipValue},
        });
        if (auto note = table.Apply(*this, name, value))
            return *note;
        return CWindowControl<EditBase>::SetAttribute(name, value);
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
        tooltip_.Attach(this->GetSafeHwnd());
        this->PlaceWindow();
        return true;
    }

    void SetToolTipText(std::string_view text) override { tooltip_.SetText(this->GetSafeHwnd(), text); }

private:
    skin::Note SetFrameValue(std::string_view value) { return ReadColorWith(&EditBase::SetFrameColor, value); }
    skin::Note SetFillValue(std::string_view value) { return ReadColorWith(&EditBase::SetFillColor, value); }
    skin::Note SetTextColorValue(std::string_view value) { return ReadColorWith(&EditBase::SetTextColor, value); }
    skin::Note SetToolTipValue(std::string_view value) { return tooltip_.SetTextValue(value); }

    // The edit keeps its colours behind setters.
    template <class Setter>
    skin::Note ReadColorWith(Setter set, std::string_view value)
    {
        const auto color = skin::ReadColor(value);
        if (color.value)
            (this->*set)(*color.value);
        return color.note;
    }

    ControlToolTip tooltip_;
};
