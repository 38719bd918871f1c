/*
 * Runs the skin's tab strip. Skin attributes fill three picture sets and two tip texts, and AddTab
 * gives each tab a width measured from its text. LayoutRow then cuts the row into visibleRects_,
 * starting at firstVisible_ and ending in front of the arrows. WindowProc sends mouse, key and
 * accessibility messages through HitTest to the scroll steps or to SelectTab, which shows one page
 * window and hides the rest. Paint draws into an off-screen DC and copies the result in one step,
 * and InitWindow and WM_SIZE redo both layouts because both depend on the client size.
 */
#include "skin/controls/CVirtualTabCtrl.h"

#include <algorithm>

#include "plat/ui/Accessibility.h"
#include "plat/ui/Bitmap.h"
#include "plat/ui/DC.h"
#include "skin/SkinValues.h"
#include "skin/controls/AttributeTable.h"
#include "skin/controls/ControlFactory.h"
#include "skin/controls/FocusMark.h"
#include "skin/controls/ParentBackground.h"
#include "skin/controls/PointerState.h"
#include "skin/resources/CImageManager.h"
#include "skin/tooltip/CPPToolTip.h"

// Registers the strip under the element name TabCtrl; the factory matches the name whatever its
// case.
TALVEN_REGISTER_CONTROL("TabCtrl", CVirtualTabCtrl)

namespace {

// The drawing states the pictures of a list stand for, in list order.
constexpr std::array<int, 3> kTabStates{kStateNormal, kStatePressed, kStateHover};
// The i-th name of a skin list goes to the i-th state here: for the arrows "a,b,c,d" gives a as
// normal, b as focused, c as hover and d as disabled.
constexpr std::array<int, 4> kArrowStates{kStateNormal, kStateFocused, kStateHover, kStateDisabled};

// Fills `pictures` from a list of exactly as many names as `states`, caching each picture
// at once; a list of another length changes nothing.
template <std::size_t N>
skin::Note ApplyPictureList(CVirtualTabCtrl::PictureSet& pictures, std::string_view value,
                            const std::array<int, N>& states)
{
    const auto names = skin::SplitList(value);
    // A list of the wrong length returns before any slot is written, so a full list set earlier
    // stays as it was.
    if (names.size() != N)
        return "needs " + std::to_string(N) + " picture names, not " + std::to_string(names.size()) + "; ignored";
    skin::Note note;
    for (std::size_t i = 0; i < N; ++i) {
        std::string name(names[i]);
        // An empty name is stored without loading and leaves that state undrawn; a name that fails
        // to load is still stored and only adds a note.
        if (!name.empty() && !CImageManager::Instance().LoadImage(name))
            note = skin::JoinNotes(std::move(note), CImageManager::MissingPictureNote(name));
        // Slots are indexed by the state value, so any PictureSet slot not named in `states` stays
        // empty.
        pictures[static_cast<std::size_t>(states[i])] = std::move(name);
    }
    return note;
}

// Stretches the cached picture `name` over `target`; nothing when it is not cached.
void DrawPicture(plat::DC& dc, const std::string& name, const plat::Rect& target)
{
    if (name.empty() || target.IsEmpty())
        return;
    const auto picture = CImageManager::Instance().GetImage(name);
    if (!picture)
        return;
    const plat::Bitmap& bitmap = picture->bitmap;
    // The whole bitmap is the source, so the picture is stretched to any size of `target`.
    CImageManager::DrawImage(&bitmap, &dc, target, {0, 0, bitmap.Width(), bitmap.Height()});
}

// Anchor for the tooltip: for a rectangle spanning x 10 to 34 with bottom 24, this gives (22, 24).
plat::Point BottomCentre(const plat::Rect& r) { return {(r.left + r.right) / 2, r.bottom}; }

}  // namespace

CVirtualTabCtrl::CVirtualTabCtrl(std::weak_ptr<CIDialogBuilder> owner) : CWindowControl(std::move(owner), kControlTabCtrl)
{
}

CVirtualTabCtrl::~CVirtualTabCtrl() = default;

skin::Note CVirtualTabCtrl::SetAttribute(std::string_view name, std::string_view value)
{
    static const AttributeTable<CVirtualTabCtrl> table(NameMatch::kIgnoreCase, {
        {"TabCtrlBtnPic", &CVirtualTabCtrl::SetTabPictures},
        {"LeftMovePic", &CVirtualTabCtrl::SetLeftArrowPictures},
        {"RightMovePic", &CVirtualTabCtrl::SetRightArrowPictures},
        {"LeftBtnTips", &CVirtualTabCtrl::SetLeftTip},
        {"RightBtnTips", &CVirtualTabCtrl::SetRightTip},
    });
    if (auto note = table.Apply(*this, name, value))
        return *note;
    // Names not in the table, matched ignoring case, fall through to the common control
    // attributes.
    return CControlUI::SetAttribute(name, value);
}

skin::Note CVirtualTabCtrl::SetTabPictures(std::string_view value)
{
    return ApplyPictureList(tabPictures_, value, kTabStates);
}

skin::Note CVirtualTabCtrl::SetLeftArrowPictures(std::string_view value)
{
    return ApplyPictureList(leftArrowPictures_, value, kArrowStates);
}

skin::Note CVirtualTabCtrl::SetRightArrowPictures(std::string_view value)
{
    return ApplyPictureList(rightArrowPictures_, value, kArrowStates);
}

skin::Note CVirtualTabCtrl::SetLeftTip(std::string_view value)
{
    // Stored as given; an empty tip makes ShowTip pass empty text, so hovering that arrow shows
    // nothing.
    leftTip_ = value;
    return {};
}

skin::Note CVirtualTabCtrl::SetRightTip(std::string_view value)
{
    rightTip_ = value;
    return {};
}

bool CVirtualTabCtrl::CreateControlWindow()
{
    const plat::HWND dialog = DialogHwnd();
    if (!dialog)
        return false;
    // Always shown, whatever bVisable says: the dialog hides the strip when it has no use for it.
    return Create({"VitualTab", plat::WS_CHILD | plat::WS_VISIBLE | plat::WS_CLIPCHILDREN | plat::WS_TABSTOP, 0, sizeRect_,
                   dialog, controlId_});
}

bool CVirtualTabCtrl::InitWindow()
{
    // The arrows are placed from the current client area, and the window is moved to pos_ at its
    // current size; LayoutRow runs last so the row uses the final size.
    LayoutArrows();
    plat::Window::SetFont(font_.Get(), true);
    const plat::Rect now = GetRectInParent();
    MoveWindow(plat::Rect::FromSize(pos_.x, pos_.y, now.Width(), now.Height()), true);
    LayoutRow();
    return true;
}

// Before the window exists, the size rectangle stands in for the client area, so AddTab can run
// before creation.
plat::Rect CVirtualTabCtrl::ClientArea() const
{
    if (GetSafeHwnd())
        return GetClientRect();
    return {0, 0, sizeRect_.Width(), sizeRect_.Height()};
}

// With a client width of 500, the row gets 500 - 48 - 4 = 448 pixels.
int CVirtualTabCtrl::RowWidth() const { return ClientArea().Width() - 2 * kArrowSize - kArrowMargin; }

int CVirtualTabCtrl::TextWidth(std::string_view text) const
{
    // Measuring on a 1x1 bitmap DC with the control's font works whether or not the window exists
    // yet.
    plat::Bitmap scratch(1, 1);
    plat::DC dc(scratch);
    dc.SelectFont(font_.Get());
    return dc.GetTextExtent(text).cx;
}

bool CVirtualTabCtrl::AddTab(std::string_view text, plat::HWND page, std::string_view extraText)
{
    // A page that already has a tab is refused, so each page window has at most one tab.
    if (std::any_of(tabs_.begin(), tabs_.end(), [page](const CTabItem& tab) { return tab.page == page; }))
        return false;
    CTabItem tab;
    tab.text = text;
    tab.extraText = extraText;
    tab.page = page;
    tab.height = ClientArea().Height();
    // A text 150 pixels wide gives 150 + 20 = 170; a 20-pixel text gives 40, which is raised to
    // 98; with fixed width every tab is 98.
    tab.width = fixedWidth_ ? kMinTabWidth
                            : std::clamp(TextWidth(text) + 2 * kTabPadding, kMinTabWidth, kMaxTabWidth);
    // totalWidth_ only grows. Scrolling turns on once the sum passes the strip width less both
    // arrows and is never turned off here: at a width of 400 the limit is 352, and four 98-wide
    // tabs (392) pass it.
    totalWidth_ += tab.width;
    if (sizeRect_.Width() - 2 * kArrowSize < totalWidth_)
        scrollEnabled_ = true;
    tabs_.push_back(std::move(tab));
    LayoutRow();
    Invalidate();
    return true;
}

bool CVirtualTabCtrl::SelectTab(int index)
{
    if (index < 0 || index >= GetTabCount())
        return false;
    // No input reaches the dialog while its pages change. A dialog that was disabled
    // already (a modal window above it) stays so.
    plat::Window* dialog = plat::Window::FromHandle(DialogHwnd());
    // The result of EnableWindow is taken as whether the dialog was already disabled; with no
    // dialog, the dialog counts as disabled, so nothing enables it again below.
    const bool wasDisabled = dialog ? dialog->EnableWindow(false) : true;
    // Page handles that map to no window are skipped without failing the selection.
    if (plat::Window* page = plat::Window::FromHandle(tabs_[static_cast<std::size_t>(index)].page))
        page->ShowWindow(plat::SW_SHOW);
    for (int i = 0; i < GetTabCount(); ++i) {
        if (i == index)
            continue;
        if (plat::Window* page = plat::Window::FromHandle(tabs_[static_cast<std::size_t>(i)].page))
            page->ShowWindow(plat::SW_HIDE);
    }
    if (dialog && !wasDisabled)
        dialog->EnableWindow(true);
    const bool changed = selected_ != index;
    selected_ = index;
    // The hot tab follows the selection, so the highlight moves with the keys.
    hot_ = index;
    Invalidate();
    // Assistive technology hears only of a real change, and only once the window exists.
    if (changed && GetSafeHwnd())
        plat::NotifyAccessible(GetSafeHwnd(), plat::AccessibleChange::Selection, index);
    return true;
}

void CVirtualTabCtrl::SelectByKey(int index)
{
    // An index outside the tabs, such as -1 from the left key on the first tab, returns without
    // scrolling.
    if (!SelectTab(index))
        return;
    // The row scrolls until the tab shows whole; each step changes the row, so this ends.
    while (index < firstVisible_ && scrollEnabled_)
        ScrollLeft();
    // The loop is capped at the tab count and stops when the target lies before the last shown tab
    // or is shown whole. For example, with tabs 0 to 3 shown and tab 3 cut, moving to 3 scrolls
    // one step to the right.
    for (int steps = GetTabCount(); steps > 0 && !visibleRects_.empty(); --steps) {
        const int lastShown = firstVisible_ + static_cast<int>(visibleRects_.size()) - 1;
        if (index < lastShown || (index == lastShown && visibleRects_.back().Width() >= GetTab(index).width))
            break;
        ScrollRight();
    }
    Invalidate();
}

void CVirtualTabCtrl::Describe(plat::AccessibleDescription& d) const
{
    d.role = plat::AccessibleRole::PageTabList;
    d.name.clear();  // the window's text is its class name, nothing to read out
    for (int i = 0; i < GetTabCount(); ++i) {
        plat::AccessibleItem item{plat::AccessibleRole::PageTab, GetTab(i).text, {}, i == selected_};
        // Only tabs on the row get a rectangle; scrolled-off tabs keep an empty one.
        const int shown = i - firstVisible_;
        if (shown >= 0 && shown < static_cast<int>(visibleRects_.size()))
            item.rect = visibleRects_[static_cast<std::size_t>(shown)];
        d.items.push_back(std::move(item));
    }
}

void CVirtualTabCtrl::LayoutArrows()
{
    const plat::Rect client = ClientArea();
    // The arrows are centred vertically: a client height of 30 puts their top at (30 - 24) / 2 =
    // 3.
    const int top = (client.Height() - kArrowSize) / 2;
    // With a client right edge of 500, the right arrow spans 472 to 496 and the left arrow sits
    // just before it, from 448 to 472.
    rightArrowRect_ = {client.right - kArrowMargin - kArrowSize, top, client.right - kArrowMargin, top + kArrowSize};
    leftArrowRect_ = rightArrowRect_.Offset(-kArrowSize, 0);
}

void CVirtualTabCtrl::LayoutRow()
{
    // Tabs are laid side by side from firstVisible_, and the one reaching RowWidth is cut there.
    // Widths 170, 170, 170 with 448 available give 0-170, 170-340 and 340-448, so the third tab
    // shows only 108 pixels.
    visibleRects_.clear();
    const plat::Rect client = ClientArea();
    const int available = RowWidth();
    int x = client.left;
    for (std::size_t i = static_cast<std::size_t>(firstVisible_); i < tabs_.size() && x < available; ++i) {
        const int right = std::min(x + tabs_[i].width, available);
        visibleRects_.push_back({x, client.top, right, client.bottom});
        x = right;
    }
}

int CVirtualTabCtrl::HitTest(plat::Point p) const
{
    // The arrows are tested before the tab rectangles.
    if (rightArrowRect_.Contains(p))
        return kHotRightArrow;
    if (leftArrowRect_.Contains(p))
        return kHotLeftArrow;
    for (std::size_t i = 0; i < visibleRects_.size(); ++i) {
        if (visibleRects_[i].Contains(p))
            return firstVisible_ + static_cast<int>(i);
    }
    // Gaps, such as the space after the last tab or the arrow margin, are reported as kHotNothing.
    return kHotNothing;
}

void CVirtualTabCtrl::ScrollLeft()
{
    // Does nothing at the first tab or while scrolling is off.
    if (firstVisible_ > 0 && scrollEnabled_) {
        --firstVisible_;
        LayoutRow();
    }
}

void CVirtualTabCtrl::ScrollRight()
{
    if (!scrollEnabled_ || visibleRects_.empty())
        return;
    // Only while something is hidden at the right (tabs after the row, or the last tab cut
    // at the arrows), and never so far that the row would be empty.
    const int lastShown = firstVisible_ + static_cast<int>(visibleRects_.size()) - 1;
    const bool moreFollow = lastShown + 1 < GetTabCount();
    const bool lastCut = visibleRects_.back().Width() < GetTab(lastShown).width;
    // When a single cut tab fills the row, lastShown equals firstVisible_ and the row does not
    // move, so it never becomes empty.
    if (moreFollow || (lastCut && lastShown > firstVisible_)) {
        ++firstVisible_;
        LayoutRow();
    }
}

void CVirtualTabCtrl::OnTabClick(int index)
{
    // lastShown is taken before selecting. A click on the last shown tab, often the cut one, then
    // moves the row one step; kHotNothing is negative, so SelectTab rejects it.
    const int lastShown = firstVisible_ + static_cast<int>(visibleRects_.size()) - 1;
    if (SelectTab(index) && index == lastShown)
        ScrollRight();
}

void CVirtualTabCtrl::ShowTip(int hot)
{
    // Leaving the strip hides an existing tip and does not create one.
    if (hot == kHotOutside) {
        if (richTip_)
            richTip_->Hide();
        return;
    }
    std::string_view text;
    plat::Point anchor;
    if (hot == kHotLeftArrow) {
        text = leftTip_;
        anchor = BottomCentre(leftArrowRect_);
    } else if (hot == kHotRightArrow) {
        text = rightTip_;
        anchor = BottomCentre(rightArrowRect_);
    } else if (hot >= firstVisible_ && hot - firstVisible_ < static_cast<int>(visibleRects_.size())) {
        text = GetTab(hot).text;
        anchor = BottomCentre(visibleRects_[static_cast<std::size_t>(hot - firstVisible_)]);
    }
    // The tooltip is created on the first hover. If creation fails, the tooltip is dropped so the
    // next hover tries again; the initial delay is set only at creation.
    if (!richTip_) {
        richTip_ = std::make_unique<CPPToolTip>();
        if (!richTip_->Create(GetSafeHwnd())) {
            richTip_.reset();
            return;
        }
        richTip_->SetDelayTime(CPPToolTip::kDelayInitial, kTipInitialDelay);
    }
    // An empty text hides the tip.
    richTip_->ShowHelpTooltip(anchor, text);
}

void CVirtualTabCtrl::OnMouseMove(plat::Point p, bool entering)
{
    // Entering counts as a change: the tab under the mouse may have been hot already (the
    // selected one), and it still gets its tip.
    const int hot = HitTest(p);
    // A move that stays on the same spot, without entering, skips the repaint and the tip.
    if (hot == hot_ && !entering)
        return;
    hot_ = hot;
    Invalidate();
    ShowTip(hot_);
}

void CVirtualTabCtrl::OnButtonDown(plat::Point p)
{
    // The press acts on what is under it, also when no move came before.
    hot_ = HitTest(p);
    // The arrows scroll; anything else, a gap included, goes to OnTabClick.
    if (hot_ == kHotLeftArrow)
        ScrollLeft();
    else if (hot_ == kHotRightArrow)
        ScrollRight();
    else
        OnTabClick(hot_);
    Invalidate();
}

plat::LRESULT CVirtualTabCtrl::WindowProc(plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam)
{
    // The point is decoded for every message but read only by the mouse cases.
    const plat::Point p{plat::GET_X_LPARAM(lParam), plat::GET_Y_LPARAM(lParam)};
    switch (message) {
    case plat::WM_SIZE:
        LayoutArrows();
        LayoutRow();
        break;
    case plat::WM_PAINT: {
        plat::PaintDC dc(GetSafeHwnd());
        Paint(*dc);
        return 0;
    }
    // Background erasing is skipped because Paint covers the whole client with the parent's
    // background, and erasing first would show as flicker.
    case plat::WM_ERASEBKGND:
        return 1;
    case plat::WM_MOUSEMOVE:
        // TrackPointer's result tells whether the pointer state changed with this move.
        OnMouseMove(p, TrackPointer(*this, *this, message, wParam, lParam));
        return 0;
    case plat::WM_LBUTTONDOWN:
        TrackPointer(*this, *this, message, wParam, lParam);
        OnButtonDown(p);
        return 0;
    case plat::WM_LBUTTONUP:
        TrackPointer(*this, *this, message, wParam, lParam);
        Invalidate();
        return 0;
    case plat::WM_MOUSELEAVE:
        // A leave counts only when TrackPointer reports a change in the pointer state.
        if (TrackPointer(*this, *this, message, wParam, lParam)) {
            hot_ = kHotOutside;
            ShowTip(hot_);
            Invalidate();
        }
        return 0;
    case plat::WM_GETDLGCODE:
        // Asking for arrow keys keeps the dialog from using them to move focus.
        return plat::DLGC_WANTARROWS;
    case plat::WM_KEYDOWN:
        if (wParam == plat::VK_LEFT || wParam == plat::VK_RIGHT) {
            plat::ShowKeyboardCues(GetSafeHwnd());
            // Moving past either end gives an index that SelectTab rejects, so the keys stop at
            // the first and last tab.
            SelectByKey(selected_ + (wParam == plat::VK_LEFT ? -1 : 1));
            return 0;
        }
        break;
    // A focus change repaints so that the focus mark appears or goes.
    case plat::WM_SETFOCUS:
    case plat::WM_KILLFOCUS:
        Invalidate();
        break;
    case plat::WM_GETACCESSIBLE:
        // The base fills the description first; Describe then sets the role, the name and one item
        // per tab.
        plat::Window::WindowProc(message, wParam, lParam);
        Describe(*reinterpret_cast<plat::AccessibleDescription*>(lParam));
        return 0;
    case plat::WM_ACCESSIBLEACTION:
        // wParam is taken as the index of the tab to select.
        SelectByKey(static_cast<int>(wParam));
        return 0;
    default:
        break;
    }
    return plat::Window::WindowProc(message, wParam, lParam);
}

int CVirtualTabCtrl::Paint(plat::DC& target)
{
    const plat::Rect client = GetClientRect();
    // An empty client area draws nothing and returns 0.
    if (client.IsEmpty())
        return 0;
    // Drawn off screen first and copied in one go, so the strip never shows half painted.
    plat::DC dc(target, {client.Width(), client.Height()});
    dc.SelectFont(font_.Get());
    dc.SetBkMode(plat::TRANSPARENT);
    PaintParentBackground(*this, dc);

    // The normal tab picture, stretched over the whole client, is the strip's background.
    DrawPicture(dc, tabPictures_[kStateNormal], client);
    DrawPicture(dc, rightArrowPictures_[kStateNormal], rightArrowRect_);
    // The hover picture is drawn over the normal one, not in its place.
    if (hot_ == kHotRightArrow)
        DrawPicture(dc, rightArrowPictures_[kStateHover], rightArrowRect_);
    DrawPicture(dc, leftArrowPictures_[kStateNormal], leftArrowRect_);
    if (hot_ == kHotLeftArrow)
        DrawPicture(dc, leftArrowPictures_[kStateHover], leftArrowRect_);

    // All tab texts share the normal colour.
    dc.SetTextColor(textColors_[kStateNormal]);
    for (std::size_t i = 0; i < visibleRects_.size(); ++i) {
        const plat::Rect& place = visibleRects_[i];
        // A slice narrower than the padding, which can only be a cut end, gets neither picture nor
        // text.
        if (place.Width() < kTabPadding)
            continue;
        const int index = firstVisible_ + static_cast<int>(i);
        if (index == selected_)
            DrawPicture(dc, tabPictures_[kStatePressed], place);
        else if (index == hot_)
            DrawPicture(dc, tabPictures_[kStateHover], place);
        // The last tab's text keeps clear of where the row is cut.
        const bool last = i + 1 == visibleRects_.size() && i != 0;
        plat::Rect textPlace = last ? place.Deflate(kTabPadding, 0) : place;
        dc.DrawText(GetTab(index).text, textPlace,
                    plat::DT_CENTER | plat::DT_VCENTER | plat::DT_SINGLELINE | plat::DT_END_ELLIPSIS | plat::DT_NOPREFIX);
    }
    // The focus mark needs keyboard focus, visible keyboard cues and the selected tab on the row.
    const int shownSelected = selected_ - firstVisible_;
    if (plat::GetFocus() == GetSafeHwnd() && plat::KeyboardCuesShown(GetSafeHwnd()) && shownSelected >= 0 &&
        shownSelected < static_cast<int>(visibleRects_.size()))
        DrawFocusMark(dc, visibleRects_[static_cast<std::size_t>(shownSelected)], textColors_[kStateNormal]);
    target.BitBlt(0, 0, client.Width(), client.Height(), dc, 0, 0);
    return 1;
}
