/*
 * Implements the owner-drawn button shared by check and radio boxes. The window is created
 * owner-drawn, so each paint arrives as OCM_DRAWITEM and goes to Draw. Draw picks a strip frame
 * from the button's drawing state and the check state through FrameIndex. The check state lives in
 * checked_ as 0 or 1, and clicks, BM_SETCHECK and SetChecked all route through ApplyCheck, which
 * repaints. SetPicture must load the strip into the picture cache for Draw to find it there.
 */
#include "skin/controls/CUIChoiceBox.h"

#include "plat/ui/Accessibility.h"
#include "plat/ui/Bitmap.h"
#include "plat/ui/DC.h"
#include "skin/controls/FocusMark.h"
#include "skin/controls/ParentBackground.h"
#include "skin/controls/PointerState.h"
#include "skin/resources/CImageManager.h"

namespace {

// The strip's columns for unchecked boxes; checked ones are four further right.
constexpr int kColumnNormal = 0;
constexpr int kColumnHover = 1;
constexpr int kColumnPressed = 2;
constexpr int kColumnDisabled = 3;
constexpr int kCheckedColumns = 4;

// The mode the strip is recorded with in the picture cache.
constexpr int kStripFrameMode = 1;

}  // namespace

CUIChoiceBox::CUIChoiceBox(std::weak_ptr<CIDialogBuilder> owner, int type) : CWindowControl(std::move(owner), type) {}

bool CUIChoiceBox::CreateControlWindow()
{
    return Create(text_, BaseStyle() | plat::WS_TABSTOP | plat::BS_LEFT | plat::BS_OWNERDRAW, sizeRect_, DialogHwnd(),
                  controlId_);
}

bool CUIChoiceBox::InitWindow()
{
    SetWindowText(text_);
    SetFont(font_.Get(), false);
    PlaceWindow();
    return true;
}

void CUIChoiceBox::SetChecked(bool checked) { ApplyCheck(checked); }

void CUIChoiceBox::ApplyCheck(bool checked)
{
    // Compare before storing: with checked_ at 1 and checked true, changed is false, so a repeated
    // set only repaints and raises no accessibility event.
    const bool changed = (checked_ != 0) != checked;
    checked_ = checked ? 1 : 0;
    // Before the window exists the state is only stored; Draw reads checked_ when it first paints.
    if (!GetSafeHwnd())
        return;
    InvalidateRect(nullptr, false);
    if (changed)
        plat::NotifyAccessible(GetSafeHwnd(), plat::AccessibleChange::Checked);
}

int CUIChoiceBox::FrameIndex(int state, bool checked)
{
    // Normal, and any state not named below, uses the first column.
    int column = kColumnNormal;
    switch (state) {
    case kStateDisabled:
        column = kColumnDisabled;
        break;
    case kStateFocused:
    case kStateHover:
        column = kColumnHover;
        break;
    case kStatePressed:
        column = kColumnPressed;
        break;
    default:
        break;
    }
    // Checked frames sit four columns further right: a pressed checked box gives 2 + 4 = 6, the
    // seventh of the eight frames.
    return checked ? column + kCheckedColumns : column;
}

skin::Note CUIChoiceBox::SetPicture(std::string_view name)
{
    picture_ = name;
    plat::Rect placement;
    // An empty name succeeds and leaves no picture. Otherwise the strip must load as eight frames
    // in strip mode, or the name is cleared so Draw finds no image and draws the text alone.
    if (picture_.empty() || CImageManager::Instance().LoadImageRect(picture_, placement, kFrameCount, kStripFrameMode))
        return {};
    picture_.clear();
    return CImageManager::MissingPictureNote(name);
}

plat::LRESULT CUIChoiceBox::WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam)
{
    switch (message) {
    case plat::OCM_DRAWITEM:
        if (lParam)
            Draw(*reinterpret_cast<const plat::DRAWITEMSTRUCT*>(lParam));
        return 1;
    case plat::OCM_COMMAND:
        if (plat::HIWORD(wParam) == plat::BN_CLICKED) {
            // The kind decides the new state: CUICheckBox's CheckedAfterClick returns true when
            // checked_ is 0, so a click toggles. Then the dialog hears code 0.
            ApplyCheck(CheckedAfterClick());
            NotifyOwner(0);
        }
        return 0;
    case plat::BM_GETCHECK:
        return checked_ ? plat::BST_CHECKED : plat::BST_UNCHECKED;
    case plat::BM_SETCHECK:
        // Any value other than BST_UNCHECKED counts as checked, since checked_ holds only 0 or 1.
        ApplyCheck(wParam != plat::BST_UNCHECKED);
        return 0;
    case plat::WM_GETACCESSIBLE: {
        // The base fills the description first; the role and check fields are then overwritten
        // from the control type and checked_.
        CWindowControl::WindowProc(message, wParam, lParam);
        auto& d = *reinterpret_cast<plat::AccessibleDescription*>(lParam);
        d.role = GetControlType() == kControlRadioBox ? plat::AccessibleRole::RadioButton : plat::AccessibleRole::CheckBox;
        d.checkable = true;
        d.checked = checked_ != 0;
        return 0;
    }
    default:
        break;
    }
    // Every other message passes through the pointer tracker, which repaints when it reports a
    // change, and then goes to the base.
    if (TrackPointer(*this, *this, message, wParam, lParam))
        InvalidateRect(nullptr, false);
    return CWindowControl::WindowProc(message, wParam, lParam);
}

void CUIChoiceBox::Draw(const plat::DRAWITEMSTRUCT& item)
{
    const plat::Rect& area = item.rcItem;
    // Nothing is drawn for a zero-size item or a missing device context.
    if (area.IsEmpty() || !item.hDC)
        return;
    const int state = ButtonDrawState(!(item.itemState & plat::ODS_DISABLED), (item.itemState & plat::ODS_SELECTED) != 0,
                                      IsHover(), (item.itemState & plat::ODS_FOCUS) != 0);
    // Drawing goes to an off-screen DC the size of the item, which is copied to the item's place
    // in one BitBlt at the end.
    plat::DC dc(*item.hDC, {area.Width(), area.Height()});
    dc.SelectFont(font_.Get());
    PaintParentBackground(*this, dc);

    // Without a strip the text starts at 10 pixels. With one it also skips a frame width: a
    // 128-pixel strip gives 16-pixel frames and text at 26.
    int textLeft = 2 * kBoxMargin;
    if (const auto strip = CImageManager::Instance().GetImage(picture_)) {
        const int frameWidth = strip->bitmap.Width() / kFrameCount;
        const int frameHeight = strip->bitmap.Height();
        // The +2 sets the frame one pixel lower than plain centring: a 20-high item and a 13-high
        // frame give a top of (20 - 13 + 2) / 2 = 4 rather than 3.
        const int top = (area.Height() - frameHeight + 2) / 2;
        const int column = FrameIndex(state, checked_ != 0);
        CImageManager::DrawImage(&strip->bitmap, &dc, plat::Rect::FromSize(kBoxMargin, top, frameWidth, frameHeight),
                                 plat::Rect::FromSize(column * frameWidth, 0, frameWidth, frameHeight));
        textLeft += frameWidth;
    }

    const std::string text = GetWindowText();
    if (!text.empty()) {
        dc.SetBkMode(plat::TRANSPARENT);
        dc.SetTextColor(GetTextColor(state));
        plat::Rect textRect{textLeft, 0, area.Width(), area.Height()};
        dc.DrawText(text, textRect, plat::DT_LEFT | plat::DT_SINGLELINE | plat::DT_VCENTER | plat::DT_END_ELLIPSIS);
    }
    // The focus mark spans the whole item, in the current state's text colour.
    if (WantsFocusMark(item.itemState))
        DrawFocusMark(dc, {0, 0, area.Width(), area.Height()}, GetTextColor(state));
    item.hDC->BitBlt(area.left, area.top, area.Width(), area.Height(), dc, 0, 0);
}
