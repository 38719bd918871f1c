#pragma once

#include <optional>
#include <string>

#include "plat/ui/DC.h"
#include "plat/ui/Static.h"
#include "skin/controls/CWindowControl.h"
#include "skin/controls/ControlToolTip.h"

// A transparent static text (element `Label`) that sizes itself to its text, may show a
// background colour, picture or icon, takes its text colour from the mouse, and notifies the
// dialog with code 0 when it is clicked.
class CUILabel : public CWindowControl<plat::Static> {
public:
    explicit CUILabel(std::weak_ptr<CIDialogBuilder> owner, int type = kControlLabel);

    skin::Note SetAttribute(std::string_view name, std::string_view value) override;
    bool CreateControlWindow() override;
    bool InitWindow() override;
    // Sets the text and sizes the label to it.
    void SetText(std::string_view text) override;
    void SetToolTipText(std::string_view text) override;

    // Sets the text and sizes the label to it within a maximum width (longer lines are
    // broken) and height; 0 means no limit.
    virtual void SetTextSized(std::string_view text, int maxWidth, int maxHeight);
    // Sets the text as one line of at most `maxWidth` pixels, cut between characters and
    // ended with "…" when it is wider; the label is one line high.
    void SetTextOnOneLine(std::string_view text, int maxWidth);
    // A click while enabled: notifies the dialog.
    virtual void OnClicked();

protected:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

    // Sizes the window to its text: lines measured in the control's font, a line wider than
    // `maxWidth` broken, the rectangle grown from the window's place by its alignment styles.
    void SizeToText(int maxWidth, int maxHeight);
    // The text colour of the label's state: disabled, checked, hovered, pressed or normal.
    plat::COLORREF CurrentTextColor();
    const std::optional<plat::COLORREF>& BackgroundColor() const { return backgroundColor_; }

private:
    skin::Note SetBackColorValue(std::string_view value);
    skin::Note SetBackPictureValue(std::string_view value);
    skin::Note SetBackIconValue(std::string_view value);
    skin::Note SetToolTipValue(std::string_view value) { return tooltip_.SetTextValue(value); }

    void PaintBackground(plat::DC& dc);
    plat::LRESULT AnswerColorRequest(plat::DC& dc);
    void Clicked();

    std::optional<plat::COLORREF> backgroundColor_;
    plat::Brush backgroundBrush_ = plat::Brush::Null();
    std::string backgroundPicture_;
    std::string icon_;
    ControlToolTip tooltip_;
};
