/*
 * Turns each `LabelExText` attribute into a coloured text segment and replaces the label's
 * painting with one that draws the segments side by side. Attributes arrive before the window
 * exists and only fill `segments_`. `InitWindow` then writes the joined texts as the window text
 * before the label's own initialisation runs. `SetSegment` changes a segment at run time and
 * re-sizes and redraws when the window exists. Every `WM_PAINT` is answered by `PaintSegments`,
 * which reads the same `segments_` and the label's state colours.
 */
#include "skin/controls/CUILabelEx.h"

#include "plat/ui/DC.h"
#include "skin/SkinValues.h"
#include "skin/controls/AttributeTable.h"
#include "skin/controls/ControlFactory.h"
#include "skin/controls/PointerState.h"

TALVEN_REGISTER_CONTROL("LabelEx", CUILabelEx)

namespace {

// Caps how many state/colour groups one segment reads; groups past this are dropped and named in
// the returned note.
constexpr std::size_t kMaxColorGroups = 6;

bool IsState(int state) { return state >= 0 && state < kStateCount; }

}  // namespace

CUILabelEx::CUILabelEx(std::weak_ptr<CIDialogBuilder> owner) : CUILabel(std::move(owner), kControlLabelEx) {}

skin::Note CUILabelEx::SetAttribute(std::string_view name, std::string_view value)
{
    static const AttributeTable<CUILabelEx> table(NameMatch::kIgnoreCase, {
        {"LabelExText", &CUILabelEx::AddSegmentValue},
    });
    if (auto note = table.Apply(*this, name, value))
        return *note;
    return CUILabel::SetAttribute(name, value);
}

skin::Note CUILabelEx::AddSegmentValue(std::string_view value)
{
    const auto parts = skin::SplitList(value);
    // The value must be one text plus whole groups of four. For example, "Hi,0,255,0,0" has 5
    // parts and (5-1)%4 is 0, so it is accepted; "Hi,0,255" has 3 parts and is rejected with no
    // segment added.
    if ((parts.size() - 1) % 4 != 0)
        return "needs a text and groups of state,red,green,blue, not " + std::to_string(parts.size()) +
               " parts; ignored";
    LabelSegment segment;
    segment.text = parts[0];
    skin::Note note;
    // With 29 parts there are 7 groups; only 6 are read, and the note says so.
    const std::size_t groups = std::min((parts.size() - 1) / 4, kMaxColorGroups);
    if (groups < (parts.size() - 1) / 4)
        note = "only the first " + std::to_string(kMaxColorGroups) + " colour groups are read";
    for (std::size_t group = 0; group < groups; ++group) {
        int numbers[4];
        for (std::size_t i = 0; i < 4; ++i) {
            // Group `group` starts after the text at part 1+group*4, so group 1's green (i = 2) is
            // parts[7].
            const auto number = skin::ReadNumber(parts[1 + group * 4 + i], skin::NumberRange::kAny);
            numbers[i] = *number.value;
            note = skin::JoinNotes(std::move(note), number.note);
        }
        // A group with a bad state is skipped alone; the segment is still added with its other
        // groups.
        if (!IsState(numbers[0])) {
            note = skin::JoinNotes(std::move(note), "state " + std::to_string(numbers[0]) + " is not 0 to 5; skipped");
            continue;
        }
        // A later group naming the same state overwrites the earlier colour.
        segment.colors[static_cast<std::size_t>(numbers[0])] = plat::RGB(numbers[1], numbers[2], numbers[3]);
    }
    // A segment is added even with no groups; its colours stay 0, so it paints in the label's
    // state colour.
    segments_.push_back(std::move(segment));
    return note;
}

bool CUILabelEx::InitWindow()
{
    // Without segments, the window text set by the label's own attributes is left alone.
    if (!segments_.empty())
        ShowJoinedText();
    return CUILabel::InitWindow();
}

void CUILabelEx::ShowJoinedText()
{
    // The text is rebuilt from scratch so an earlier join never lingers.
    text_.clear();
    for (const LabelSegment& segment : segments_)
        text_ += segment.text;
    SetWindowText(text_);
}

void CUILabelEx::SetSegment(std::size_t index, std::string_view text, int state, plat::COLORREF color)
{
    // Only an existing index or the next free one is accepted, so the vector never gets gaps.
    if (index > segments_.size())
        return;
    if (index == segments_.size())
        segments_.emplace_back();
    LabelSegment& segment = segments_[index];
    segment.text = text;
    // Colour 0 cannot be stored here, because 0 in `colors` means "use the control's colour" when
    // painting.
    if (IsState(state) && color != 0)
        segment.colors[static_cast<std::size_t>(state)] = color;
    // Before the window exists only the data changes; `InitWindow` shows it later.
    if (!GetSafeHwnd())
        return;
    ShowJoinedText();
    // 0, 0 means no width or height limit, so the label grows to the joined text on one line
    // unless it holds line breaks.
    SizeToText(0, 0);
    // Erases and repaints at once instead of waiting for the next paint cycle.
    InvalidateRect(nullptr, true);
    UpdateWindow();
}

plat::LRESULT CUILabelEx::WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam)
{
    // The base class never sees `WM_PAINT`, so only what `PaintSegments` draws appears.
    if (message == plat::WM_PAINT) {
        PaintSegments();
        return 0;
    }
    return CUILabel::WindowProc(message, wParam, lParam);
}

// The segments side by side from the left edge, each single-line and centred vertically in
// its colour for the label's state; without segments the window text in the label's colour.
void CUILabelEx::PaintSegments()
{
    plat::PaintDC dc(GetSafeHwnd());
    const plat::Rect client = GetClientRect();
    if (BackgroundColor())
        dc->FillSolidRect(client, *BackgroundColor());
    dc->SelectFont(font_.Get());
    dc->SetBkMode(plat::TRANSPARENT);
    constexpr plat::UINT kFormat = plat::DT_LEFT | plat::DT_VCENTER | plat::DT_SINGLELINE;
    const plat::COLORREF labelColor = CurrentTextColor();
    if (segments_.empty()) {
        plat::Rect rect = client;
        dc->SetTextColor(labelColor);
        dc->DrawText(GetWindowText(), rect, kFormat);
        return;
    }
    // The state index combines enabled, pressed, hover and focus, and also indexes each segment's
    // `colors`.
    const int state = ButtonDrawState(IsWindowEnabled(), ShowsPressed(*this), IsHover(), plat::GetFocus() == GetSafeHwnd());
    // A disabled label keeps the label's own disabled colour; other states use the control's
    // colour table.
    const plat::COLORREF stateColor = state == kStateDisabled ? labelColor : GetTextColor(state);
    int left = client.left;
    for (const LabelSegment& segment : segments_) {
        // Empty segments take no width and draw nothing.
        if (segment.text.empty())
            continue;
        // A segment colour of 0 falls back to the state colour.
        const plat::COLORREF own = segment.colors[static_cast<std::size_t>(state)];
        const int width = dc->GetTextExtent(segment.text).cx;
        // Each rectangle runs to the client's right edge and `left` moves by the measured width.
        // If "ab" is 14 pixels wide, "cd" starts 14 pixels to its right.
        plat::Rect rect{left, client.top, client.right, client.bottom};
        dc->SetTextColor(own != 0 ? own : stateColor);
        dc->DrawText(segment.text, rect, kFormat);
        left += width;
    }
}
