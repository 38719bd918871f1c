/*
 * Implements the flat-painted combo box. It is created owner-draw fixed with strings, so list
 * items come back as OCM_MEASUREITEM and OCM_DRAWITEM. WM_PAINT draws the face itself through
 * Paint and DrawFace into an off-screen DC. Colours set by skin attributes are read at each paint.
 * For an editable box the edit part is moved and coloured each time it asks for colours. Mouse
 * movement keeps mouseOverArrow_ in step with ArrowRect to light the arrow area. Confirmed choices
 * and edits are passed on to the dialog.
 */
#include "skin/controls/CUIComboBox.h"

#include <array>
#include <cstdlib>
#include <vector>

#include "plat/ui/SystemMetrics.h"
#include "skin/SkinValues.h"
#include "skin/controls/AttributeTable.h"
#include "skin/controls/ControlFactory.h"
#include "skin/controls/PointerState.h"

TALVEN_REGISTER_CONTROL("ComboBox", CUIComboBox)

namespace {

// List items are filled white whatever the face's background colour is.
constexpr plat::COLORREF kListBackground = plat::RGB(255, 255, 255);

// Where text starts: twice the width of a system edge.
int TextLeft() { return 2 * plat::GetSystemMetrics(plat::SM_CXEDGE); }

}  // namespace

// The face background starts at the system button-highlight colour; the other colours take fixed
// defaults from the class.
CUIComboBox::CUIComboBox(std::weak_ptr<CIDialogBuilder> owner)
    : CWindowControl(std::move(owner), kControlComboBox), backgroundColor_(plat::GetSysColor(plat::COLOR_BTNHIGHLIGHT))
{
}

skin::Note CUIComboBox::SetAttribute(std::string_view name, std::string_view value)
{
    static const AttributeTable<CUIComboBox> table(NameMatch::kExact, {
        {"DropDownType", &CUIComboBox::SetDropDownValue},
        {"BGColor", &CUIComboBox::SetBackgroundValue},
        {"FrameColor", &CUIComboBox::SetFrameValue},
        {"TriangleColor", &CUIComboBox::SetTriangleValue},
        {"TriangleBGColor", &CUIComboBox::SetTriangleBackgroundValue},
    });
    if (auto note = table.Apply(*this, name, value))
        return *note;
    return CWindowControl::SetAttribute(name, value);
}

skin::Note CUIComboBox::SetDropDownValue(std::string_view value)
{
    // Any number is accepted; only zero against non-zero matters, since IsEditable tests
    // dropDownType_ != 0.
    return skin::ReadNumberInto(dropDownType_, value, skin::NumberRange::kAny);
}
skin::Note CUIComboBox::SetBackgroundValue(std::string_view value) { return skin::ReadColorInto(backgroundColor_, value); }
skin::Note CUIComboBox::SetFrameValue(std::string_view value) { return skin::ReadColorInto(frameColor_, value); }
skin::Note CUIComboBox::SetTriangleValue(std::string_view value) { return skin::ReadColorInto(triangleColor_, value); }
skin::Note CUIComboBox::SetTriangleBackgroundValue(std::string_view value)
{
    return skin::ReadColorInto(triangleBackgroundColor_, value);
}

bool CUIComboBox::CreateControlWindow()
{
    // A non-zero DropDownType gives an edit part (CBS_DROPDOWN), and zero gives a list-only box;
    // the default of 1 is editable.
    const std::uint32_t type = IsEditable() ? plat::CBS_DROPDOWN : plat::CBS_DROPDOWNLIST;
    // CBS_OWNERDRAWFIXED with CBS_HASSTRINGS makes the list ask once for a row height and ask to
    // draw each item, while the strings stay readable through CB_GETLBTEXT.
    return Create(BaseStyle() | plat::WS_BORDER | plat::WS_VSCROLL | plat::WS_TABSTOP | plat::CBS_OWNERDRAWFIXED |
                      plat::CBS_AUTOHSCROLL | plat::CBS_HASSTRINGS | type,
                  sizeRect_, DialogHwnd(), controlId_);
}

// The face keeps the height of the size rectangle (its field was measured as the items
// are); the window's height beyond it is the open list's.
bool CUIComboBox::InitWindow()
{
    SetWindowText(text_);
    SetFont(font_.Get(), false);
    PlaceWindow();
    const plat::Rect face = GetRectInParent();
    // Only the size changes; SWP_NOMOVE keeps the place that PlaceWindow set.
    SetWindowPos(0, 0, 0, face.Width(), DropDownHeight(), plat::SWP_NOMOVE | plat::SWP_NOZORDER | plat::SWP_NOACTIVATE);
    return true;
}

// Example: a 24-high size rectangle and a font height of -12 give 24 + 8 * 12 + 30 = 150 pixels.
// abs takes the font height's magnitude, as it may be stored negative.
int CUIComboBox::DropDownHeight() const { return sizeRect_.Height() + 8 * std::abs(font_.Height()) + 30; }

plat::Rect CUIComboBox::ArrowRect() const
{
    const plat::Rect client = GetClientRect();
    // The rightmost 20 client pixels, shrunk by one pixel on each side so they lie inside the
    // one-pixel frame. A client from 0 to 120 gives x from 101 to 119.
    return plat::Rect{client.right - kArrowWidth, client.top, client.right, client.bottom}.Deflate(1, 1);
}

std::string CUIComboBox::ItemText(plat::WPARAM index)
{
    const plat::LRESULT length = SendMessage(plat::CB_GETLBTEXTLEN, index);
    // A negative length (an error, as for an index with no item) and a zero length both give empty
    // text.
    if (length <= 0)
        return {};
    // One extra char for the terminating null that CB_GETLBTEXT writes.
    std::vector<char> text(static_cast<std::size_t>(length) + 1);
    SendMessage(plat::CB_GETLBTEXT, index, reinterpret_cast<plat::LPARAM>(text.data()));
    // Built from the buffer as a C string, so the text ends at the first null.
    return text.data();
}

std::string CUIComboBox::SelectionText()
{
    // With nothing selected CB_GETCURSEL returns an error value, and ItemText turns that into
    // empty text.
    return ItemText(static_cast<plat::WPARAM>(SendMessage(plat::CB_GETCURSEL)));
}

void CUIComboBox::Paint()
{
    plat::PaintDC screen(GetSafeHwnd());
    const plat::Rect client = GetClientRect();
    if (client.IsEmpty())
        return;
    // The face is drawn off-screen and copied in one BitBlt. WM_ERASEBKGND returns 1 below, so
    // this paint covers the whole client area.
    plat::DC dc(*screen, {client.Width(), client.Height()});
    DrawFace(dc, client);
    screen->BitBlt(0, 0, client.Width(), client.Height(), dc, 0, 0);
}

void CUIComboBox::DrawFace(plat::DC& dc, const plat::Rect& client)
{
    const bool enabled = IsWindowEnabled();
    // Disabled, every colour but the text's becomes kDisabledColor; the text uses the disabled
    // state's text colour.
    const auto lively = [enabled](plat::COLORREF color) { return enabled ? color : kDisabledColor; };
    dc.FillSolidRect(client, lively(backgroundColor_));
    dc.FrameRect(client, lively(frameColor_));

    const plat::Rect arrow = ArrowRect();
    // An editable box shows its text in its edit part.
    if (!IsEditable()) {
        // The selection's text runs from TextLeft to the arrow's left edge and is cut with an
        // ellipsis when it does not fit.
        if (const std::string text = SelectionText(); !text.empty()) {
            dc.SelectFont(font_.Get());
            dc.SetBkMode(plat::TRANSPARENT);
            dc.SetTextColor(GetTextColor(enabled ? kStateNormal : kStateDisabled));
            plat::Rect box{client.left + TextLeft(), client.top, arrow.left, client.bottom};
            dc.DrawText(text, box, plat::DT_LEFT | plat::DT_SINGLELINE | plat::DT_VCENTER | plat::DT_END_ELLIPSIS);
        }
    }
    if (mouseOverArrow_)
        dc.FillSolidRect(arrow, lively(triangleBackgroundColor_));
    // Pressed, the triangle moves one pixel right and one pixel down.
    const int shift = IsPressed() ? 1 : 0;
    // The triangle points down, 6 pixels wide and 3 high, with its left corner 13 pixels in from
    // the right. With a 120 x 24 client, not pressed: d = 107, c = 10, giving points (107,10),
    // (110,13) and (113,10).
    const int d = client.right - 13 + shift;
    const int c = (client.Height() - 4) / 2 + shift;
    const std::array<plat::Point, 3> triangle = {plat::Point{d, c}, plat::Point{d + 3, c + 3}, plat::Point{d + 6, c}};
    dc.Polygon(triangle, lively(triangleColor_), lively(triangleColor_));
}

// List items on white; the selected one in a rounded box of the face's colours.
void CUIComboBox::DrawListItem(const plat::DRAWITEMSTRUCT& item)
{
    if (!item.hDC || item.rcItem.IsEmpty())
        return;
    plat::DC& dc = *item.hDC;
    const plat::Rect& rect = item.rcItem;
    dc.FillSolidRect(rect, kListBackground);
    if (item.itemState & plat::ODS_SELECTED)
        dc.RoundRect(rect, 2, 2, frameColor_, backgroundColor_);
    const std::string text = ItemText(static_cast<plat::WPARAM>(item.itemID));
    if (text.empty())
        return;
    dc.SelectFont(font_.Get());
    dc.SetBkMode(plat::TRANSPARENT);
    dc.SetTextColor(GetTextColor(kStateNormal));
    plat::Rect box{rect.left + TextLeft(), rect.top, rect.right, rect.bottom};
    dc.DrawText(text, box, plat::DT_LEFT | plat::DT_SINGLELINE | plat::DT_VCENTER | plat::DT_END_ELLIPSIS);
}

// At least 1, so a size rectangle 6 or fewer pixels high still gives a valid row; a 24-high
// rectangle gives 18-pixel rows.
int CUIComboBox::RowHeight() const { return std::max(1, sizeRect_.Height() - 6); }

void CUIComboBox::MeasureItem(plat::MEASUREITEMSTRUCT& item) const
{
    item.itemHeight = static_cast<plat::UINT>(RowHeight());
}

// The edit part sits in the middle of the face, between the edges and the arrow.
void CUIComboBox::PlaceEditPart()
{
    plat::Window* edit = plat::Window::FromHandle(EditPart());
    // When the edit part has no window object, nothing is moved.
    if (!edit)
        return;
    const plat::Rect client = GetClientRect();
    const int edge = plat::GetSystemMetrics(plat::SM_CYEDGE);
    // The edit keeps its own height unless the face, minus its top and bottom edges, is lower.
    const int height = std::min(edit->GetClientRect().Height(), client.Height() - 2 * edge);
    const int top = (client.Height() - height) / 2;
    const plat::Rect place{TextLeft(), top, ArrowRect().left - plat::GetSystemMetrics(plat::SM_CXEDGE), top + height};
    // This runs on each colour request, so the edit is moved only when its place differs.
    if (edit->GetRectInParent() != place)
        edit->MoveWindow(place, true);
}

plat::LRESULT CUIComboBox::AnswerColorRequest(plat::DC& dc)
{
    const bool enabled = IsWindowEnabled();
    const plat::COLORREF face = enabled ? backgroundColor_ : kDisabledColor;
    // The brush is held in a member so the handle returned stays alive after this call; the next
    // request replaces it.
    faceBrush_ = plat::Brush::Solid(face);
    dc.SetTextColor(GetTextColor(enabled ? kStateNormal : kStateDisabled));
    dc.SetBkColor(face);
    return faceBrush_.ToResult();
}

void CUIComboBox::TrackArrow(plat::Point at)
{
    // Repaints only when the pointer crosses the arrow area's edge, not on every move.
    const bool over = ArrowRect().Contains(at);
    if (over == mouseOverArrow_)
        return;
    mouseOverArrow_ = over;
    InvalidateRect(nullptr, false);
}

plat::LRESULT CUIComboBox::WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam)
{
    switch (message) {
    case plat::WM_PAINT:
        Paint();
        return 0;
    case plat::WM_ERASEBKGND:
        // Paint covers the whole client area, so erasing is skipped.
        return 1;
    case plat::OCM_DRAWITEM:
        // Only combo-box item drawing is handled; either way 1 is returned.
        if (const auto* item = reinterpret_cast<const plat::DRAWITEMSTRUCT*>(lParam); item && item->CtlType == plat::ODT_COMBOBOX)
            DrawListItem(*item);
        return 1;
    case plat::OCM_MEASUREITEM:
        if (auto* item = reinterpret_cast<plat::MEASUREITEMSTRUCT*>(lParam))
            MeasureItem(*item);
        return 1;
    case plat::WM_CTLCOLOREDIT:
    case plat::WM_CTLCOLORSTATIC:
        // The edit part asks before it paints.
        if (plat::DC* dc = plat::DC::FromWParam(wParam); dc && static_cast<plat::HWND>(lParam) == EditPart()) {
            PlaceEditPart();
            return AnswerColorRequest(*dc);
        }
        break;
    case plat::OCM_COMMAND:
        switch (plat::HIWORD(wParam)) {
        // A confirmed list choice changes the face's text, so the face repaints before the code is
        // passed on.
        case plat::CBN_SELENDOK:
            InvalidateRect(nullptr, false);
            NotifyOwner(plat::CBN_SELENDOK);
            break;
        case plat::CBN_EDITCHANGE:
            InvalidateRect(nullptr, false);
            NotifyOwner(plat::CBN_EDITCHANGE);
            break;
        case plat::CBN_CLOSEUP:
            // The list took the button's release.
            ClearPressed();
            InvalidateRect(nullptr, false);
            break;
        default:
            break;
        }
        return 0;
    case plat::WM_MOUSEMOVE:
        // After the arrow highlight is updated, the move still falls through to the pointer
        // tracker and the base.
        TrackArrow({plat::GET_X_LPARAM(lParam), plat::GET_Y_LPARAM(lParam)});
        break;
    case plat::WM_MOUSELEAVE:
        // Cleared with no repaint of its own; the tracker call below decides whether to repaint.
        mouseOverArrow_ = false;
        break;
    default:
        break;
    }
    if (TrackPointer(*this, *this, message, wParam, lParam))
        InvalidateRect(nullptr, false);
    const plat::LRESULT result = CWindowControl::WindowProc(message, wParam, lParam);
    // Enabling and focus change the face's look, so a repaint is queued once the base has handled
    // them.
    if (message == plat::WM_ENABLE || message == plat::WM_SETFOCUS || message == plat::WM_KILLFOCUS)
        InvalidateRect(nullptr, false);
    return result;
}
