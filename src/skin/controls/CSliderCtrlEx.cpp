/*
 * Draws a trackbar with one label per position from skin pictures, and drives it by mouse and
 * keys. Each paint runs through the trackbar's custom-draw stages. The prepaint stage makes a
 * memory canvas and fills it with the parent's background. Each item stage draws the ticks, the
 * channel or the thumb into that canvas. The postpaint stage adds the focus mark and copies the
 * canvas to the screen. The thumb rectangle stored by the thumb stage is what a later press is
 * tested against. Presses, drags and keys all end in MoveTo, which clamps to the labelled
 * positions and reports WM_HSCROLL to the parent.
 */
#include "skin/controls/CSliderCtrlEx.h"

#include <algorithm>

#include "plat/ui/Accessibility.h"
#include "plat/ui/Bitmap.h"
#include "plat/ui/DC.h"
#include "skin/controls/FocusMark.h"
#include "skin/controls/ParentBackground.h"
#include "skin/resources/CImageManager.h"

namespace {

// Pixels kept free between a tick label and the control's edge.
constexpr int kLabelSlack = 2;

// How strongly a disabled slider's thumb shows.
constexpr std::uint8_t kDisabledThumbAlpha = 110;

// The cached picture `name`, or null.
const plat::Bitmap* Picture(const std::string& name)
{
    // Null when the manager has no image of that name or its bitmap is null; the drawing code then
    // skips that part.
    const auto image = CImageManager::Instance().GetImage(name);
    return image && !image->bitmap.IsNull() ? &image->bitmap : nullptr;
}

// Keeps the name of a picture that can be had, else nothing.
skin::Note KeepPicture(std::string& field, std::string_view name)
{
    auto picture = CImageManager::Instance().ReadPicture(name);
    field = std::move(*picture.value);
    return picture.note;
}

}  // namespace

// The memory picture a paint draws into, copied to the screen after the last part.
struct CSliderCtrlEx::Canvas {
    // The memory DC is made from the screen DC at the client size, so the final BitBlt copies it
    // one to one.
    Canvas(const plat::DC& screen, plat::Size size) : size(size), dc(screen, size) {}
    plat::Size size;
    plat::DC dc;
};

// Defaulted here, where Canvas is complete, because unique_ptr needs the full type to destroy it.
CSliderCtrlEx::CSliderCtrlEx() = default;

CSliderCtrlEx::~CSliderCtrlEx() = default;

void CSliderCtrlEx::SetTickLabels(std::vector<std::string> labels)
{
    labels_ = std::move(labels);
    // Without a window only the labels are kept; the next prepaint applies their range anyway.
    if (!GetSafeHwnd())
        return;
    ApplyLabelRange();
    InvalidateRect(nullptr, true);
}

void CSliderCtrlEx::ApplyLabelRange()
{
    const int count = static_cast<int>(labels_.size());
    // The top of the range is the label count, one past the last labelled position: 5 labels give
    // 0 .. 5, while moves and drawing stop at 4.
    SendMessage(plat::TBM_SETRANGE, 0, plat::MAKELPARAM(0, count));
    // A page is a fifth of the range, as on any trackbar, and at least one position.
    SendMessage(plat::TBM_SETPAGESIZE, 0, std::max(1, count / 5));
}

const plat::Font* CSliderCtrlEx::GetLabelFont() const { return GetFont(); }

skin::Note CSliderCtrlEx::SetLeftPicture(std::string_view name) { return KeepPicture(leftPicture_, name); }

skin::Note CSliderCtrlEx::SetRightPicture(std::string_view name) { return KeepPicture(rightPicture_, name); }

skin::Note CSliderCtrlEx::SetThumbPicture(std::string_view name) { return KeepPicture(thumbPicture_, name); }

int CSliderCtrlEx::Position() const { return static_cast<int>(plat::SendMessage(GetSafeHwnd(), plat::TBM_GETPOS)); }

// Both zero labels and one label give 0, so the code that divides by this checks last > 0 first.
int CSliderCtrlEx::LastPosition() const { return std::max(0, static_cast<int>(labels_.size()) - 1); }

// A position beyond the labels, such as the range top set by code, is drawn as the last label.
int CSliderCtrlEx::DrawnPosition() const { return std::clamp(Position(), 0, LastPosition()); }

int CSliderCtrlEx::LabelX(int index) const
{
    const int last = LastPosition();
    // Labels are spread evenly between the margins. For example, width 200 and 5 labels give step
    // (200 − 40) / 4 = 40, so LabelX(2) = 100. With one label or none, every x is kMarginX.
    const int step = last > 0 ? (GetClientRect().Width() - 2 * kMarginX) / last : 0;
    return kMarginX + index * step;
}

int CSliderCtrlEx::SplitX() const
{
    const int last = LastPosition();
    const plat::Rect channel = ChannelArea();
    // Same example: the channel runs 15 .. 185, and position 2 of 4 gives 15 + 170 · 2 / 4 = 100,
    // on label 2's tick.
    return last > 0 ? channel.left + channel.Width() * DrawnPosition() / last : channel.left;
}

plat::Rect CSliderCtrlEx::ChannelArea() const
{
    const plat::Bitmap* left = Picture(leftPicture_);
    const plat::Bitmap* right = Picture(rightPicture_);
    // With no picture the height is 0, so the area is empty and DrawChannel draws nothing.
    const int height = left ? left->Height() : right ? right->Height() : 0;
    const int top = kTickTop + kChannelOffsetY;
    // The area reaches 5 pixels beyond the outer labels on each side.
    return {kMarginX - 5, top, GetClientRect().Width() + 5 - kMarginX, top + height};
}

int CSliderCtrlEx::NearestPosition(int x) const
{
    const int last = LastPosition();
    const int step = last > 0 ? (GetClientRect().Width() - 2 * kMarginX) / last : 0;
    // With one label, or a control too narrow for a step, every x maps to position 0.
    if (step <= 0)
        return 0;
    const int offset = std::clamp(x - kMarginX, 0, last * step);
    // Rounds to the nearest label. With step 40, x = 125 gives offset 105 and (105 + 20) / 40 = 3,
    // since 125 is nearer 140 than 100.
    return (offset + step / 2) / step;
}

void CSliderCtrlEx::MoveTo(int position, plat::UINT code)
{
    position = std::clamp(position, 0, LastPosition());
    // The position is set, with a redraw, only when it changes. The parent is told every time,
    // even when a step at an end is clamped away.
    if (position != Position())
        SendMessage(plat::TBM_SETPOS, 1, position);
    NotifyScroll(code, position);
}

void CSliderCtrlEx::NotifyScroll(plat::UINT code, int position)
{
    // Shaped like a trackbar's own notification: the code and position go in wParam, and the
    // slider's handle goes in lParam.
    plat::SendMessage(GetParent(), plat::WM_HSCROLL, plat::MAKEWPARAM(code, static_cast<unsigned>(position)),
                      static_cast<plat::LPARAM>(GetSafeHwnd()));
}

plat::LRESULT CSliderCtrlEx::WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam)
{
    // Read for every message but used only by the mouse cases.
    const plat::Point at{plat::GET_X_LPARAM(lParam), plat::GET_Y_LPARAM(lParam)};
    switch (message) {
    case plat::OCM_NOTIFY: {
        const auto* header = reinterpret_cast<const plat::NMHDR*>(lParam);
        if (header && header->code == plat::NM_CUSTOMDRAW)
            return CustomDraw(*reinterpret_cast<const plat::NMCUSTOMDRAW*>(lParam));
        return 0;
    }
    case plat::WM_LBUTTONDOWN:
    case plat::WM_LBUTTONDBLCLK:
        // Returns without the trackbar's own handling, so only this class moves the thumb on a
        // press.
        OnButtonDown(at);
        return 0;
    case plat::WM_MOUSEMOVE:
        // Only a drag started on the thumb moves it, and only when the nearest label changes; the
        // message still reaches the trackbar.
        if (const int nearest = NearestPosition(at.x); dragging_ && nearest != Position())
            MoveTo(nearest, plat::TB_THUMBTRACK);
        break;
    case plat::WM_LBUTTONUP:
        // A release without a drag is swallowed.
        if (!dragging_)
            return 0;
        dragging_ = false;
        // Releasing capture also sends WM_CAPTURECHANGED, which finds dragging_ already cleared.
        plat::ReleaseCapture();
        // The final position goes out as TB_THUMBPOSITION, then TB_ENDTRACK closes the move.
        MoveTo(NearestPosition(at.x), plat::TB_THUMBPOSITION);
        NotifyScroll(plat::TB_ENDTRACK, Position());
        return 0;
    case plat::WM_CAPTURECHANGED:
        // Capture taken away elsewhere ends the drag without reporting a final position.
        dragging_ = false;
        break;
    case plat::WM_KEYDOWN:
        // Handled keys skip the trackbar's own key handling, so the position does not move twice.
        if (OnKeyDown(wParam))
            return 0;
        break;
    case plat::WM_SETFOCUS:
    case plat::WM_KILLFOCUS:
        // The focus mark comes and goes with the focus.
        InvalidateRect(nullptr, false);
        break;
    default:
        break;
    }
    return plat::Slider::WindowProc(message, wParam, lParam);
}

void CSliderCtrlEx::OnButtonDown(plat::Point at)
{
    // Takes the focus, so keys and the focus mark follow the press.
    SetFocus();
    // thumbRect_ comes from the last paint; without a thumb picture it is empty and no drag can
    // start.
    if (thumbRect_.Contains(at)) {
        dragging_ = true;
        SetCapture();
        return;
    }
    // One step toward the press, seen from the thumb's middle.
    const bool down = at.x < LabelX(DrawnPosition());
    // For example, with the thumb at label 2 (x 100), a press at x 60 steps to 1 with TB_LINEUP.
    // At label 0 the step clamps back to 0 but is still reported.
    MoveTo(DrawnPosition() + (down ? -1 : 1), down ? plat::TB_LINEUP : plat::TB_LINEDOWN);
    NotifyScroll(plat::TB_ENDTRACK, Position());
}

bool CSliderCtrlEx::OnKeyDown(plat::WPARAM key)
{
    // Steps start from the drawn position, so a position beyond the labels first falls back to the
    // last one.
    const int position = DrawnPosition();
    const int line = static_cast<int>(SendMessage(plat::TBM_GETLINESIZE));
    // This is the page ApplyLabelRange set; for example, 12 labels give 2.
    const int page = static_cast<int>(SendMessage(plat::TBM_GETPAGESIZE));
    switch (key) {
    case plat::VK_LEFT:
    case plat::VK_UP:
        MoveTo(position - line, plat::TB_LINEUP);
        break;
    case plat::VK_RIGHT:
    case plat::VK_DOWN:
        MoveTo(position + line, plat::TB_LINEDOWN);
        break;
    case plat::VK_PRIOR:
        MoveTo(position - page, plat::TB_PAGEUP);
        break;
    case plat::VK_NEXT:
        MoveTo(position + page, plat::TB_PAGEDOWN);
        break;
    case plat::VK_HOME:
        MoveTo(0, plat::TB_TOP);
        break;
    case plat::VK_END:
        MoveTo(LastPosition(), plat::TB_BOTTOM);
        break;
    default:
        // Other keys go on to the trackbar.
        return false;
    }
    // Every handled key ends with TB_ENDTRACK after its move.
    NotifyScroll(plat::TB_ENDTRACK, Position());
    return true;
}

plat::LRESULT CSliderCtrlEx::CustomDraw(const plat::NMCUSTOMDRAW& draw)
{
    switch (draw.dwDrawStage) {
    case plat::CDDS_PREPAINT: {
        // Applied again before each paint, so labels stored before the window existed get their
        // range.
        ApplyLabelRange();
        const plat::Rect client = GetClientRect();
        // When there is nothing to draw into, the trackbar's default painting is skipped as well.
        if (client.IsEmpty() || !draw.hdc)
            return plat::CDRF_SKIPDEFAULT;
        canvas_ = std::make_unique<Canvas>(*draw.hdc, plat::Size{client.Width(), client.Height()});
        // The parent's background goes in first, so transparent parts of the pictures show it.
        PaintParentBackground(*this, canvas_->dc);
        // Asks for the item stages, where the parts are drawn, and for the postpaint stage, where
        // the canvas is copied out.
        return plat::CDRF_NOTIFYITEMDRAW | plat::CDRF_NOTIFYPOSTPAINT;
    }
    case plat::CDDS_ITEMPREPAINT:
        // Without a canvas, the trackbar draws the part itself.
        if (!canvas_)
            return plat::CDRF_DODEFAULT;
        if (draw.dwItemSpec == plat::TBCD_TICS)
            DrawTicks(canvas_->dc);
        else if (draw.dwItemSpec == plat::TBCD_CHANNEL)
            DrawChannel(canvas_->dc);
        else if (draw.dwItemSpec == plat::TBCD_THUMB)
            DrawThumb(canvas_->dc);
        // Every part, whether drawn here or not, skips the trackbar's own drawing.
        return plat::CDRF_SKIPDEFAULT;
    case plat::CDDS_POSTPAINT:
        // The focus mark shows only while the slider has focus and keyboard cues are on.
        if (canvas_ && plat::GetFocus() == GetSafeHwnd() && plat::KeyboardCuesShown(GetSafeHwnd()))
            DrawFocusMark(canvas_->dc, {0, 0, canvas_->size.cx, canvas_->size.cy}, kLabelColor);
        if (canvas_ && draw.hdc)
            draw.hdc->BitBlt(0, 0, canvas_->size.cx, canvas_->size.cy, canvas_->dc, 0, 0);
        // The canvas lives for one paint only.
        canvas_.reset();
        return plat::CDRF_DODEFAULT;
    default:
        return plat::CDRF_DODEFAULT;
    }
}

void CSliderCtrlEx::DrawTicks(plat::DC& dc) const
{
    const bool enabled = IsWindowEnabled();
    dc.SelectFont(GetLabelFont());
    dc.SetBkMode(plat::TRANSPARENT);
    dc.SetTextColor(enabled ? kLabelColor : kDisabledColor);
    for (std::size_t i = 0; i < labels_.size(); ++i) {
        const int x = LabelX(static_cast<int>(i));
        const plat::Size text = dc.GetTextExtent(labels_[i]);
        // Centred over its tick, but kept inside the control: the end ticks sit near its edges.
        // The box is wider than the text, which a scaled screen may draw a pixel wider than
        // measured.
        const int left = std::max(0, std::min(x - text.cx / 2, GetClientRect().Width() - text.cx - kLabelSlack));
        // The left edge above is clamped into the control. With width 200, a 30-pixel label at x
        // 180 starts at min(165, 168) = 165, and a 50-pixel label at x 20 would start at −5 and is
        // held at 0. The box ends 5 pixels above the tick line and is half again as wide as the
        // text.
        plat::Rect box{left, kTickTop - text.cy - 5, left + text.cx + text.cx / 2, kTickTop - 5};
        dc.DrawText(labels_[i], box, plat::DT_LEFT | plat::DT_SINGLELINE | plat::DT_VCENTER | plat::DT_END_ELLIPSIS);
        dc.DrawLine({x, kTickTop}, {x, kTickTop + kTickLength}, enabled ? kTickColor : kDisabledColor);
    }
}

// Left of the split the reached part of the channel, right of it the rest, each the matching
// share of its picture stretched over its segment. A disabled slider shows no reached part.
void CSliderCtrlEx::DrawChannel(plat::DC& dc)
{
    const plat::Bitmap* left = Picture(leftPicture_);
    const plat::Bitmap* right = Picture(rightPicture_);
    // Stored even when empty, for GetChannelRect.
    channelRect_ = ChannelArea();
    if (channelRect_.IsEmpty())
        return;
    const int top = channelRect_.top;
    const int height = channelRect_.Height();
    const int last = LastPosition();
    const bool enabled = IsWindowEnabled();
    const int reached = enabled ? DrawnPosition() : 0;
    // When disabled, the split sits at the channel's left, so the whole channel shows the right
    // picture.
    const int split = enabled ? SplitX() : channelRect_.left;
    if (left && split > channelRect_.left && last > 0) {
        // Example: with 5 labels, position 2 and a 100-pixel left picture, its first 100 · 2 / 4 =
        // 50 pixels stretch over 15 .. 100.
        const int sourceWidth = left->Width() * reached / last;
        CImageManager::DrawImage(left, &dc, {channelRect_.left, top, split, top + height},
                                 {0, 0, sourceWidth, left->Height()});
    }
    if (right && split < channelRect_.right) {
        // The right picture continues from the same share, 50 .. 100 in the example, stretched
        // over 100 .. 185.
        const int sourceLeft = last > 0 ? right->Width() * reached / last : 0;
        CImageManager::DrawImage(right, &dc, {split, top, channelRect_.right, top + height},
                                 {sourceLeft, 0, right->Width(), right->Height()});
    }
}

// The thumb sits on the drawn position's label, centred on the channel.
void CSliderCtrlEx::DrawThumb(plat::DC& dc)
{
    const plat::Bitmap* thumb = Picture(thumbPicture_);
    if (!thumb) {
        // Left empty, so a press never starts a drag.
        thumbRect_ = {};
        return;
    }
    const plat::Rect channel = ChannelArea();
    const int channelMiddle = channel.top + channel.Height() / 2;
    // Centred on the label's x and on the channel's middle.
    thumbRect_ = plat::Rect::FromSize(LabelX(DrawnPosition()) - thumb->Width() / 2, channelMiddle - thumb->Height() / 2,
                                      thumb->Width(), thumb->Height());
    const std::uint8_t alpha = IsWindowEnabled() ? 255 : kDisabledThumbAlpha;
    // Blended with the bitmap's own per-pixel alpha, scaled by the constant alpha, so a disabled
    // thumb shows faded.
    dc.DrawBitmap(thumbRect_, *thumb, {0, 0, thumb->Width(), thumb->Height()},
                  {plat::AC_SRC_OVER, 0, alpha, plat::AC_SRC_ALPHA});
}
