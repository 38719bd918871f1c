#include "skin/controls/CUILabelEx.h"

#include "plat/ui/DC.h"
#include "skin/SkinValues.h"
#include "skin/controls/AttributeTable.h"
#include "skin/controls/ControlFactory.h"
#include "skin/controls/PointerState.h"

TALVEN_REGISTER_CONTROL("LabelEx", CUILabelEx)

namespace {

constexpr std::size_t kMaxColorGroups = 6;

bool IsState(int state) { return state >= 0 && state < kStateCount; }

}  // namespace

CUILabelEx::CUILabelEx(std::weak_ptr<CIDialogBuilder> owner) : CUILabel(std::move(owner), kControlLabelEx) {}

void CUILabelEx::SetAttribute(std::string_view name, std::string_view value)
{
    static const AttributeTable<CUILabelEx> table(NameMatch::kIgnoreCase, {
        {"LabelExText", &CUILabelEx::AddSegmentValue},
    });
    if (!table.Apply(*this, name, value))
        CUILabel::SetAttribute(name, value);
}

void CUILabelEx::AddSegmentValue(std::string_view value)
{
    const auto parts = skin::SplitList(value);
    if ((parts.size() - 1) % 4 != 0)
        return;
    LabelSegment segment;
    segment.text = parts[0];
    const std::size_t groups = std::min((parts.size() - 1) / 4, kMaxColorGroups);
    for (std::size_t group = 0; group < groups; ++group) {
        const std::size_t at = 1 + group * 4;
        const int state = skin::ParseInt(parts[at]);
        if (!IsState(state))
            continue;
        segment.colors[static_cast<std::size_t>(state)] =
            plat::RGB(skin::ParseInt(parts[at + 1]), skin::ParseInt(parts[at + 2]), skin::ParseInt(parts[at + 3]));
    }
    segments_.push_back(std::move(segment));
}

bool CUILabelEx::InitWindow()
{
    if (!segments_.empty())
        ShowJoinedText();
    return CUILabel::InitWindow();
}

void CUILabelEx::ShowJoinedText()
{
    text_.clear();
    for (const LabelSegment& segment : segments_)
        text_ += segment.text;
    SetWindowText(text_);
}

void CUILabelEx::SetSegment(std::size_t index, std::string_view text, int state, plat::COLORREF color)
{
    if (index > segments_.size())
        return;
    if (index == segments_.size())
        segments_.emplace_back();
    LabelSegment& segment = segments_[index];
    segment.text = text;
    if (IsState(state) && color != 0)
        segment.colors[static_cast<std::size_t>(state)] = color;
    if (!GetSafeHwnd())
        return;
    ShowJoinedText();
    SizeToText(0, 0);
    InvalidateRect(nullptr, true);
    UpdateWindow();
}

plat::LRESULT CUILabelEx::WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam)
{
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
    const int state = ButtonDrawState(IsWindowEnabled(), IsPressed(), IsHover(), plat::GetFocus() == GetSafeHwnd());
    const plat::COLORREF stateColor = state == kStateDisabled ? labelColor : GetTextColor(state);
    int left = client.left;
    for (const LabelSegment& segment : segments_) {
        if (segment.text.empty())
            continue;
        const plat::COLORREF own = segment.colors[static_cast<std::size_t>(state)];
        const int width = dc->GetTextExtent(segment.text).cx;
        plat::Rect rect{left, client.top, client.right, client.bottom};
        dc->SetTextColor(own != 0 ? own : stateColor);
        dc->DrawText(segment.text, rect, kFormat);
        left += width;
    }
}
