/*
 * Implements the label as a notify-style static that sizes itself to its text. SizeToText measures
 * with the static's own layout, wraps with BreakLine when given a maximum width, and moves the
 * window while keeping its alignment. SetText, SetTextSized and SetTextOnOneLine all end there
 * once the window exists. WM_ERASEBKGND paints the parent's background and then a picture or icon.
 * The colour request answers with the text colour and a solid or null brush. Pointer messages feed
 * the tracker for hover and press colours, and a click notifies the dialog.
 */
#include "skin/controls/CUILabel.h"

#include <algorithm>
#include <vector>

#include "plat/ui/Bitmap.h"
#include "skin/SkinValues.h"
#include "skin/controls/AttributeTable.h"
#include "skin/controls/ControlFactory.h"
#include "skin/controls/ParentBackground.h"
#include "skin/controls/PointerState.h"
#include "skin/resources/CImageManager.h"

TALVEN_REGISTER_CONTROL("Label", CUILabel)

namespace {

// A disabled text colour of 0 is replaced by this grey when first asked for.
constexpr plat::COLORREF kDefaultDisabledText = plat::RGB(140, 140, 140);
// Text smaller than this either way takes the size of the `ControlSize` rectangle.
constexpr int kMinimumTextExtent = 5;
constexpr int kIconSize = 16;

std::vector<std::string_view> SplitLines(std::string_view text)
{
    std::vector<std::string_view> lines;
    std::size_t start = 0;
    // Splits at each line feed and drops a carriage return before it. The text after the last feed
    // is always added, so empty text gives one empty line and "a\n" gives "a" and "".
    for (std::size_t feed = text.find('\n'); feed != std::string_view::npos; feed = text.find('\n', start)) {
        std::string_view line = text.substr(start, feed - start);
        if (line.ends_with('\r'))
            line.remove_suffix(1);
        lines.push_back(line);
        start = feed + 1;
    }
    lines.push_back(text.substr(start));
    return lines;
}

// The length of the UTF-8 sequence that starts with `lead` (1 for stray bytes).
std::size_t SequenceLength(char lead)
{
    const auto byte = static_cast<unsigned char>(lead);
    // Lead bytes from 0xF0 start four-byte sequences, from 0xE0 three and from 0xC0 two; ASCII and
    // continuation bytes count as one.
    if (byte >= 0xF0)
        return 4;
    if (byte >= 0xE0)
        return 3;
    if (byte >= 0xC0)
        return 2;
    return 1;
}

// `line` with line feeds inserted wherever it would grow wider than `maxWidth`: at the last
// space of the line when it has one (the space gives way to the feed), else between
// characters, as Chinese breaks. Characters are measured one by one, so long texts cost
// linear time.
std::string BreakLine(const plat::DC& dc, std::string_view line, int maxWidth)
{
    std::string broken;
    int width = 0;
    // The current line's last space in `broken`, and the width of what follows it.
    std::size_t space = std::string::npos;
    int afterSpace = 0;
    for (std::size_t i = 0; i < line.size();) {
        // The min keeps a sequence cut short at the end of the text inside the string.
        const std::string_view character = line.substr(i, std::min(SequenceLength(line[i]), line.size() - i));
        i += character.size();
        const int advance = dc.GetTextExtent(character).cx;
        const bool isSpace = character == " ";
        // width > 0 lets the first character of a line overflow rather than leave an empty line.
        if (width > 0 && width + advance > maxWidth) {
            // A space at the break point becomes the line feed itself, so no line starts with that
            // space.
            if (isSpace) {
                broken += '\n';
                width = 0;
                space = std::string::npos;
                continue;
            }
            // Otherwise the last space becomes the feed and only what follows it stays on the
            // line. With 10-pixel characters and maxWidth 60, "abc defg" reaches 70 at f, so the
            // space becomes the feed, width becomes 20 for "de", and the result is "abc\ndefg".
            if (space != std::string::npos) {
                broken[space] = '\n';
                width = afterSpace;
                space = std::string::npos;
            }
            // A word wider than the whole line breaks between its characters.
            if (width > 0 && width + advance > maxWidth) {
                broken += '\n';
                width = 0;
            }
        }
        // afterSpace counts from the latest space, so after a break there the new line's width is
        // known without measuring again.
        if (isSpace) {
            space = broken.size();
            afterSpace = 0;
        } else {
            afterSpace += advance;
        }
        broken += character;
        width += advance;
    }
    return broken;
}

// The extent of one line as the static's own layout measures it, so that the text it wraps
// at words never breaks in a label sized to it.
plat::Size LineExtent(plat::DC& dc, std::string_view line)
{
    plat::Rect bounds;
    // DT_CALCRECT only measures, and DT_NOPREFIX keeps '&' counted as a character.
    dc.DrawText(line, bounds, plat::DT_CALCRECT | plat::DT_NOPREFIX);
    return {bounds.Width(), bounds.Height()};
}

}  // namespace

CUILabel::CUILabel(std::weak_ptr<CIDialogBuilder> owner, int type)
    : CWindowControl(std::move(owner), type), tooltip_(0)
{
}

skin::Note CUILabel::SetAttribute(std::string_view name, std::string_view value)
{
    static const AttributeTable<CUILabel> table(NameMatch::kExact, {
        {"LabelBackColor", &CUILabel::SetBackColorValue},
        {"LabelBackPicture", &CUILabel::SetBackPictureValue},
        {"LabelBackIco", &CUILabel::SetBackIconValue},
        {"ToolTipsText", &CUILabel::SetToolTipValue},
    });
    if (auto note = table.Apply(*this, name, value))
        return *note;
    return CWindowControl::SetAttribute(name, value);
}

skin::Note CUILabel::SetBackColorValue(std::string_view value)
{
    const auto color = skin::ReadColor(value);
    if (color.value) {
        backgroundColor_ = *color.value;
        // The brush is made once here and returned on each colour request.
        backgroundBrush_ = plat::Brush::Solid(*color.value);
    }
    return color.note;
}

skin::Note CUILabel::SetBackPictureValue(std::string_view value)
{
    auto picture = CImageManager::Instance().ReadPicture(value);
    backgroundPicture_ = std::move(*picture.value);
    return picture.note;
}

// The icon is a picture of the skin, drawn 16 x 16 in the top-left corner when the label
// has no background picture.
skin::Note CUILabel::SetBackIconValue(std::string_view value)
{
    auto picture = CImageManager::Instance().ReadPicture(value);
    icon_ = std::move(*picture.value);
    return picture.note;
}

bool CUILabel::CreateControlWindow()
{
    // SS_NOTIFY makes the static send STN_CLICKED, which arrives here reflected as OCM_COMMAND.
    return Create(text_, BaseStyle() | plat::SS_NOTIFY, sizeRect_, DialogHwnd(), controlId_);
}

bool CUILabel::InitWindow()
{
    plat::Static::SetFont(font_.Get(), true);
    tooltip_.Attach(GetSafeHwnd());
    // Placed first, so that sizing grows the label from its final top-left corner.
    PlaceWindow();
    // Zero limits mean no wrapping and no height cap.
    SizeToText(0, 0);
    return true;
}

void CUILabel::SetText(std::string_view text) { SetTextSized(text, 0, 0); }

void CUILabel::SetTextSized(std::string_view text, int maxWidth, int maxHeight)
{
    text_ = text;
    // Without a window only text_ is kept; CreateControlWindow later makes the window with it, and
    // InitWindow sizes it.
    if (!GetSafeHwnd())
        return;
    SetWindowText(text_);
    SizeToText(maxWidth, maxHeight);
    Invalidate();
}

void CUILabel::SetTextOnOneLine(std::string_view text, int maxWidth)
{
    // A 1 x 1 scratch bitmap gives a DC that carries the label's font, with or without a window.
    plat::Bitmap scratch(1, 1);
    plat::DC dc(scratch);
    dc.SelectFont(font_.Get());
    // As high as one line, never the room of a second.
    SetTextSized(dc.ElidedText(text, maxWidth), 0, LineExtent(dc, "…").cy);
}

void CUILabel::SetToolTipText(std::string_view text) { tooltip_.SetText(GetSafeHwnd(), text); }

void CUILabel::SizeToText(int maxWidth, int maxHeight)
{
    if (!GetSafeHwnd())
        return;
    plat::ClientDC dc(GetSafeHwnd());
    dc->SelectFont(font_.Get());
    std::string text = GetWindowText();
    bool broken = false;
    // With no width limit the text is not wrapped.
    if (maxWidth > 0) {
        std::string wrapped;
        const auto lines = SplitLines(text);
        for (std::size_t i = 0; i < lines.size(); ++i) {
            const std::string_view line = lines[i];
            if (i > 0)
                wrapped += '\n';
            // Only lines wider than the limit are rewrapped; shorter ones are copied as they are.
            if (LineExtent(*dc, line).cx > maxWidth) {
                wrapped += BreakLine(*dc, line, maxWidth);
                broken = true;
            } else {
                wrapped += line;
            }
        }
        // The window text is replaced only when something was wrapped.
        if (broken) {
            text = std::move(wrapped);
            SetWindowText(text);
        }
    }
    const auto lines = SplitLines(text);
    int width = 0;
    for (const std::string_view line : lines)
        width = std::max(width, LineExtent(*dc, line).cx);
    // A wrapped label takes the whole limit as its width.
    if (broken)
        width = maxWidth;
    // The first line's height stands for every line's.
    int height = LineExtent(*dc, lines.front()).cy;
    // Text narrower or lower than 5 pixels, as empty text is in width, takes the ControlSize
    // rectangle's size instead.
    if (width < kMinimumTextExtent || height < kMinimumTextExtent) {
        width = sizeRect_.Width();
        height = sizeRect_.Height();
    }
    // The height is one line's height times the line count plus one: three 16-pixel lines give 64.
    // A positive maxHeight then caps it.
    height *= static_cast<int>(lines.size()) + 1;
    if (maxHeight > 0)
        height = std::min(height, maxHeight);

    const plat::Rect current = GetRectInParent();
    const std::uint32_t style = GetStyle();
    plat::Rect rect = current;
    // SS_CENTERIMAGE keeps the vertical centre: a 40-high label shrinking to 16 moves its top down
    // by 12.
    if (style & plat::SS_CENTERIMAGE)
        rect.top = current.top + (current.Height() - height) / 2;
    rect.bottom = rect.top + height;
    // Centred labels keep their centre and right-aligned ones their right edge; left-aligned ones
    // keep their left edge.
    if (style & plat::SS_CENTER)
        rect.left = current.left + (current.Width() - width) / 2;
    else if (style & plat::SS_RIGHT)
        rect.left = current.right - width;
    rect.right = rect.left + width;
    // sizeRect_ is stored back relative to pos_, so the size rectangle follows the sized label.
    sizeRect_ = rect.Offset(-pos_.x, -pos_.y);
    SetWindowPos(0, rect.left, rect.top, rect.Width(), rect.Height(), plat::SWP_NOZORDER);
}

plat::COLORREF CUILabel::CurrentTextColor()
{
    if (!IsWindowEnabled()) {
        if (GetTextColor(kStateDisabled) == 0)
            SetTextColor(kStateDisabled, kDefaultDisabledText);
        return GetTextColor(kStateDisabled);
    }
    // Checked wins over hover and press and shows in the focused state's colour.
    if (IsChecked())
        return GetTextColor(kStateFocused);
    if (IsHover())
        return GetTextColor(kStateHover);
    if (IsPressed())
        return GetTextColor(kStatePressed);
    return GetTextColor(kStateNormal);
}

plat::LRESULT CUILabel::WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam)
{
    switch (message) {
    case plat::WM_MOUSEMOVE:
    case plat::WM_MOUSELEAVE:
    case plat::WM_LBUTTONDOWN:
    case plat::WM_LBUTTONDBLCLK:
    case plat::WM_LBUTTONUP:
        // Disabled labels skip tracking; enabled ones repaint when the tracker reports a change,
        // and every one of these messages still reaches the base.
        if (IsWindowEnabled() && TrackPointer(*this, *this, message, wParam, lParam))
            Invalidate();
        break;
    case plat::WM_ERASEBKGND:
        if (plat::DC* dc = plat::DC::FromWParam(wParam)) {
            PaintBackground(*dc);
            // Returning 1 marks the background as erased, so the static does not erase over what
            // was drawn.
            return 1;
        }
        break;
    case plat::OCM_CTLCOLORSTATIC:
        if (plat::DC* dc = plat::DC::FromWParam(wParam))
            return AnswerColorRequest(*dc);
        break;
    case plat::OCM_COMMAND:
        if (plat::HIWORD(wParam) == plat::STN_CLICKED) {
            Clicked();
            return 0;
        }
        break;
    default:
        break;
    }
    return CWindowControl::WindowProc(message, wParam, lParam);
}

void CUILabel::PaintBackground(plat::DC& dc)
{
    PaintParentBackground(*this, dc);
    CImageManager& images = CImageManager::Instance();
    if (const auto picture = images.GetImage(backgroundPicture_)) {
        // A background picture is drawn from its full size into the whole client rectangle, and
        // the icon is then skipped.
        CImageManager::DrawImage(&picture->bitmap, &dc, GetClientRect(), {0, 0, picture->width, picture->height});
        return;
    }
    if (const auto icon = images.GetImage(icon_))
        CImageManager::DrawImage(&icon->bitmap, &dc, {0, 0, kIconSize, kIconSize}, {0, 0, icon->width, icon->height});
}

plat::LRESULT CUILabel::AnswerColorRequest(plat::DC& dc)
{
    dc.SetTextColor(CurrentTextColor());
    // Without a LabelBackColor the text draws transparent over the erased background, and a null
    // brush is returned.
    if (!backgroundColor_) {
        dc.SetBkMode(plat::TRANSPARENT);
        return plat::Brush::Null().ToResult();
    }
    dc.SetBkColor(*backgroundColor_);
    return backgroundBrush_.ToResult();
}

void CUILabel::Clicked()
{
    if (!IsWindowEnabled())
        return;
    // The dialog may drop its controls while it handles the click.
    const auto self = GetSelf();
    OnClicked();
    // The press is cleared after the handler, so the label repaints in its unpressed colour.
    ClearPressed();
    Invalidate();
}

void CUILabel::OnClicked() { NotifyOwner(0); }
