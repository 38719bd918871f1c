/*
 * Builds an owner-drawn skin button from its element's attributes and paints it. SetAttribute
 * routes each attribute through a case-insensitive table to a setter, and any other name to the
 * base control. The window is created with BS_OWNERDRAW, so the dialog's draw request returns as
 * OCM_DRAWITEM to Draw. Mouse messages go through TrackPointer, whose hover and pressed state Draw
 * reads to pick the face state. Draw then composes the parent background, face, caption and focus
 * mark in a memory DC and copies it out once. A click clears the pointer state before the owner is
 * notified.
 */
#include "skin/controls/CUIButton.h"

#include <optional>
#include <utility>
#include <vector>

#include "plat/ui/Accessibility.h"
#include "plat/ui/Bitmap.h"
#include "plat/ui/DC.h"
#include "plat/ui/ToolTip.h"
#include "skin/SkinValues.h"
#include "skin/controls/AttributeTable.h"
#include "skin/controls/ControlFactory.h"
#include "skin/controls/FocusMark.h"
#include "skin/controls/ParentBackground.h"
#include "skin/controls/PointerState.h"
#include "skin/resources/CImageManager.h"

// Registers the class under the element name Button, so the control factory can build it.
TALVEN_REGISTER_CONTROL("Button", CUIButton)

namespace {

constexpr plat::COLORREF kFaceFrame = plat::RGB(170, 170, 170);
constexpr plat::COLORREF kWhite = plat::RGB(255, 255, 255);

// The gradient face of a button without pictures, lighter at the top. A focused button
// wears the hover face, as picture buttons without a focus picture do.
struct Gradient {
    plat::COLORREF top;
    plat::COLORREF bottom;
};

// States outside this switch get no gradient, and their no-picture face is only the frame.
std::optional<Gradient> FaceGradient(int state)
{
    switch (state) {
    case kStateNormal:
        return Gradient{kWhite, plat::RGB(218, 218, 218)};
    case kStateDisabled:
        // Disabled is a flat grey, with top and bottom alike.
        return Gradient{plat::RGB(102, 102, 102), plat::RGB(102, 102, 102)};
    case kStateFocused:
    case kStateHover:
        return Gradient{kWhite, plat::RGB(255, 245, 217)};
    case kStatePressed:
        return Gradient{plat::RGB(250, 225, 190), plat::RGB(250, 249, 219)};
    default:
        return std::nullopt;
    }
}

// The caption's parts between "&" signs.
std::vector<std::string_view> CaptionLines(std::string_view caption)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // Example: "Save&As" gives "Save" and "As", and "A&&B" gives "A", "" and "B". A caption
    // without "&", or an empty one, gives a single part.
    for (std::size_t amp = caption.find('&'); amp != std::string_view::npos; amp = caption.find('&', start)) {
        lines.push_back(caption.substr(start, amp - start));
        start = amp + 1;
    }
    lines.push_back(caption.substr(start));
    return lines;
}

std::string JoinedCaption(std::string_view caption)
{
    std::string joined;
    for (const std::string_view line : CaptionLines(caption)) {
        // Spaces go only between non-empty parts: "A&&B" joins to "A B", and "&A" joins to "A".
        if (!joined.empty() && !line.empty())
            joined += ' ';
        joined += line;
    }
    return joined;
}

}  // namespace

// The tooltip is made with TTS_ALWAYSTIP, so it shows even while the dialog is inactive.
CUIButton::CUIButton(std::weak_ptr<CIDialogBuilder> owner)
    : CWindowControl(std::move(owner), kControlButton), tooltip_(plat::TTS_ALWAYSTIP)
{
}

skin::Note CUIButton::SetAttribute(std::string_view name, std::string_view value)
{
    // Built once on first use; names match regardless of case.
    static const AttributeTable<CUIButton> table(NameMatch::kIgnoreCase, {
        {"ButtonNormalBG", &CUIButton::SetNormalPicture},
        {"ButtonDisabledBG", &CUIButton::SetDisabledPicture},
        {"ButtonFocusBG", &CUIButton::SetFocusPicture},
        {"ButtonHoverBG", &CUIButton::SetHoverPicture},
        {"ButtonPressedBG", &CUIButton::SetPressedPicture},
        {"ButtonNoPictureBG", &CUIButton::SetNoPictureValue},
        {"TextRt", &CUIButton::SetTextRectValue},
        {"ToolTipsText", &CUIButton::SetToolTipValue},
    });
    // A matched name returns its setter's note; any other name goes to the base control.
    if (auto note = table.Apply(*this, name, value))
        return *note;
    return CWindowControl::SetAttribute(name, value);
}

skin::Note CUIButton::SetPicture(int state, std::string_view name)
{
    auto picture = CImageManager::Instance().ReadPicture(name);
    pictures_[static_cast<std::size_t>(state)] = std::move(*picture.value);
    return picture.note;
}

skin::Note CUIButton::SetNoPictureValue(std::string_view value)
{
    return skin::ReadFlagInto(noPictureBackground_, value);
}

skin::Note CUIButton::SetTextRectValue(std::string_view value)
{
    const auto r = skin::ReadNumbers(value, 4, skin::NumberRange::kCoordinate);
    // The four numbers are left, top, right, bottom. On a bad value textRect_ keeps its old
    // rectangle, and only the note reports the problem.
    if (r.value)
        textRect_ = {(*r.value)[0], (*r.value)[1], (*r.value)[2], (*r.value)[3]};
    return r.note;
}

bool CUIButton::CreateControlWindow()
{
    // BS_OWNERDRAW makes the dialog ask for drawing, which comes back here as OCM_DRAWITEM.
    return Create(text_, BaseStyle() | plat::WS_TABSTOP | plat::BS_VCENTER | plat::BS_OWNERDRAW, sizeRect_, DialogHwnd(),
                  controlId_);
}

bool CUIButton::InitWindow()
{
    // Runs once the window exists; the font is set without a repaint.
    plat::Button::SetFont(font_.Get(), false);
    // Attaching to the window's handle is what later SetToolTipText calls address.
    tooltip_.Attach(GetSafeHwnd());
    SetWindowText(text_);
    PlaceWindow();
    return true;
}

void CUIButton::SetToolTipText(std::string_view text) { tooltip_.SetText(GetSafeHwnd(), text); }

void CUIButton::SetHighlighted(bool highlighted)
{
    highlighted_ = highlighted;
    // Repaints even when the flag is unchanged, unlike SetLatched.
    Invalidate();
}

void CUIButton::SetLatched(bool latched)
{
    if (latched_ == latched)
        return;
    latched_ = latched;
    Invalidate();
}

plat::LRESULT CUIButton::WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam)
{
    switch (message) {
    case plat::WM_MOUSEMOVE:
    case plat::WM_MOUSELEAVE:
    case plat::WM_LBUTTONDOWN:
    case plat::WM_LBUTTONDBLCLK:
    case plat::WM_LBUTTONUP:
    case plat::WM_CAPTURECHANGED:
        // TrackPointer keeps the hover and pressed state, and only a change triggers a repaint,
        // without erasing. The message still reaches the base.
        if (TrackPointer(*this, *this, message, wParam, lParam))
            InvalidateRect(nullptr, false);
        break;
    case plat::WM_ERASEBKGND:
        // The face is drawn whole, background included.
        return 1;
    case plat::WM_GETDLGCODE:
        // Enter presses the focused button, as it does a push button.
        return CWindowControl::WindowProc(message, wParam, lParam) | plat::DLGC_UNDEFPUSHBUTTON;
    case plat::WM_GETACCESSIBLE: {
        // The base fills the description first; only its name is replaced afterwards.
        CWindowControl::WindowProc(message, wParam, lParam);
        // The caption's lines are one name.
        auto& name = reinterpret_cast<plat::AccessibleDescription*>(lParam)->name;
        if (!GetWindowText().empty())
            name = JoinedCaption(GetWindowText());
        return 0;
    }
    case plat::OCM_DRAWITEM:
        // Only a button item with a DC is drawn; anything else returns 0.
        if (const auto* item = reinterpret_cast<const plat::DRAWITEMSTRUCT*>(lParam);
            item && item->CtlType == plat::ODT_BUTTON && item->hDC) {
            Draw(*item);
            return 1;
        }
        return 0;
    case plat::OCM_COMMAND:
        // A click is handled here and not passed on.
        if (plat::HIWORD(wParam) == plat::BN_CLICKED) {
            Clicked();
            return 0;
        }
        break;
    default:
        break;
    }
    return CWindowControl::WindowProc(message, wParam, lParam);
}

void CUIButton::Clicked()
{
    // The dialog may drop its controls while it handles the click.
    const auto self = GetSelf();
    // The pressed and hover state are dropped before the owner hears of the click, so the next
    // paint shows the plain face.
    ClearPressed();
    ClearHover();
    InvalidateRect(nullptr, false);
    NotifyOwner(0);
}

void CUIButton::Draw(const plat::DRAWITEMSTRUCT& item)
{
    const plat::Rect whole{0, 0, item.rcItem.Width(), item.rcItem.Height()};
    if (whole.IsEmpty())
        return;
    const bool enabled = (item.itemState & plat::ODS_DISABLED) == 0;
    const bool selected = (item.itemState & plat::ODS_SELECTED) != 0 || latched_;
    const bool focused = (item.itemState & plat::ODS_FOCUS) != 0;
    // highlighted_ overrides every real state, and latched_ counts as pressed.
    const int state = highlighted_ ? kStateFocused : ButtonDrawState(enabled, selected, IsHover(), focused);

    // Drawn off screen and copied at once, so the face never flickers.
    plat::DC dc(*item.hDC, {whole.Width(), whole.Height()});
    dc.SelectFont(font_.Get());
    dc.SetBkMode(plat::TRANSPARENT);
    // The parent background goes in first, so a picture with transparent parts, or no picture,
    // shows the dialog behind it.
    PaintParentBackground(*this, dc);
    DrawFace(dc, whole, state);
    // The same state chooses the caption's colour and the focus mark's colour.
    dc.SetTextColor(GetTextColor(state));
    DrawCaption(dc, whole, selected);
    if (WantsFocusMark(item.itemState))
        DrawFocusMark(dc, whole, GetTextColor(state));
    // Copied to the item's own position on the real DC.
    item.hDC->BitBlt(item.rcItem.left, item.rcItem.top, whole.Width(), whole.Height(), dc, 0, 0);
}

void CUIButton::DrawFace(plat::DC& dc, const plat::Rect& item, int state) const
{
    // The gradient is inset by one pixel to leave the frame visible.
    if (noPictureBackground_) {
        dc.FrameRect(item, kFaceFrame);
        if (const auto gradient = FaceGradient(state))
            dc.GradientFill(item.Deflate(1, 1), gradient->top, gradient->bottom, true);
        return;
    }
    if (state == kStateUnused)
        return;
    const std::string* name = &pictures_[static_cast<std::size_t>(state)];
    // The focused and pressed states borrow the hover picture when they have none of their own.
    if (name->empty() && (state == kStateFocused || state == kStatePressed))
        name = &pictures_[kStateHover];
    // With no picture, only the parent's background remains.
    if (name->empty())
        return;
    if (const auto image = CImageManager::Instance().GetImage(*name))
        CImageManager::DrawImage(&image->bitmap, &dc, item, {0, 0, image->width, image->height});
}

void CUIButton::DrawCaption(plat::DC& dc, const plat::Rect& item, bool pressed)
{
    // An unset text rectangle becomes the whole item and stays so for later paints.
    if (textRect_.IsEmpty())
        textRect_ = item;
    // While the button shows pressed, the caption sinks by a pixel.
    const int sink = pressed ? 1 : 0;
    plat::Rect rect = textRect_.Offset(sink, sink);
    constexpr plat::UINT kFormat = plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE;
    const std::string caption = GetWindowText();
    const auto lines = CaptionLines(caption);
    if (lines.size() == 1) {
        dc.DrawText(lines[0], rect, kFormat);
    } else if (lines.size() == 2) {
        // Two parts split the item at its middle. For example, height 40 gives the first line
        // rect.top + 2 .. 20 and the second 20 .. 40, each one pixel lower while pressed.
        const int middle = item.top + item.Height() / 2;
        plat::Rect first{rect.left, rect.top + 2, rect.right, middle + sink};
        plat::Rect second{rect.left, middle + sink, rect.right, item.bottom + sink};
        dc.DrawText(lines[0], first, kFormat);
        dc.DrawText(lines[1], second, kFormat);
    }
}
