#pragma once

#include "plat/ui/ComboBox.h"
#include "plat/ui/DC.h"
#include "skin/controls/CWindowControl.h"

namespace plat {
struct DRAWITEMSTRUCT;
struct MEASUREITEMSTRUCT;
}  // namespace plat

// A combo box painted flat (element `ComboBox`): an outlined face, the selection's text, a
// small triangle whose area lights up under the mouse, and list items with the selected one
// in a rounded box. Disabled, everything but the text is one grey. `DropDownType` 0 makes
// a list to choose from, anything else an editable box, whose edit part sits in the middle
// of the face in the face's colours. The face is as high as the size rectangle; the list
// opens below it. The dialog hears code 9 when a choice from the list is confirmed and
// code 5 when the text is edited.
class CUIComboBox : public CWindowControl<plat::ComboBox> {
public:
    static constexpr plat::COLORREF kDisabledColor = plat::RGB(175, 175, 175);
    // The arrow area: the rightmost pixels of the face.
    static constexpr int kArrowWidth = 20;

    explicit CUIComboBox(std::weak_ptr<CIDialogBuilder> owner);

    skin::Note SetAttribute(std::string_view name, std::string_view value) override;
    bool CreateControlWindow() override;
    bool InitWindow() override;

    bool IsEditable() const { return dropDownType_ != 0; }
    // Where the triangle's area is, in client coordinates.
    plat::Rect ArrowRect() const;
    // The height of the window with its list open: the face, eight lines of the font and a
    // margin.
    int DropDownHeight() const;

protected:
    plat::LRESULT WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam) override;

private:
    skin::Note SetDropDownValue(std::string_view value);
    skin::Note SetBackgroundValue(std::string_view value);
    skin::Note SetFrameValue(std::string_view value);
    skin::Note SetTriangleValue(std::string_view value);
    skin::Note SetTriangleBackgroundValue(std::string_view value);

    void Paint();
    void DrawFace(plat::DC& dc, const plat::Rect& client);
    void DrawListItem(const plat::DRAWITEMSTRUCT& item);
    // The list's items and the face's selection field: 6 less than the size rectangle.
    int RowHeight() const;
    void MeasureItem(plat::MEASUREITEMSTRUCT& item) const;
    void PlaceEditPart();
    plat::LRESULT AnswerColorRequest(plat::DC& dc);
    void TrackArrow(plat::Point at);
    // The text of item `index`; empty when there is none.
    std::string ItemText(plat::WPARAM index);
    std::string SelectionText();

    int dropDownType_ = 1;
    plat::COLORREF backgroundColor_;
    plat::COLORREF frameColor_ = plat::RGB(127, 157, 185);
    plat::COLORREF triangleColor_ = plat::RGB(125, 125, 125);
    plat::COLORREF triangleBackgroundColor_ = plat::RGB(127, 157, 185);
    plat::Brush faceBrush_ = plat::Brush::Null();
    bool mouseOverArrow_ = false;
};
