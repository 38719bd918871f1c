/*
 * Drives a skinned tab strip (CVirtualTabCtrl) inside a real dialog and checks what it reads from
 * its skin attributes, how it sizes, scrolls and selects tabs, what it paints and what it tells
 * tooltips and screen readers. The TabStrip fixture writes a dialog skin holding one TabCtrl with
 * id 2001, opens it and finds the strip. It then creates one child page window per tab, so
 * selection can be seen through which pages are visible. Each test must call Open before any other
 * fixture helper, since every helper goes through dialog_ or strip_. Pixel checks capture the
 * whole dialog and shift by one, because the strip sits at 1,1.
 */
#include "skin/controls/CVirtualTabCtrl.h"

#include <gtest/gtest.h>

#include "plat/ui/Accessibility.h"
#include "plat/ui/DC.h"
#include "plat/ui/Edit.h"
#include "plat/ui/TestInput.h"
#include "skin/SkinShots.h"
#include "skin/SkinTestDialog.h"
#include "skin/resources/CImageManager.h"
#include "skin/tooltip/CPPToolTip.h"

namespace {

using test::Rgb;

// Solid pictures, so that each one shows as its own colour.
constexpr std::uint32_t kStripColor = 0x204060;
constexpr std::uint32_t kSelectedColor = 0x00C800;
constexpr std::uint32_t kHoverColor = 0xFFC800;
constexpr std::uint32_t kArrowColor = 0xC80000;
constexpr std::uint32_t kArrowHoverColor = 0x0000C8;
// Matches the dialog's BackGroundColor 10,142,216 in Open (0x0A, 0x8E, 0xD8), so pixels outside
// the strip can be told apart from every picture.
constexpr std::uint32_t kDialogColor = 0x0A8ED8;
// Height of every tab picture and of the strip at its default size; tests expect each tab's height
// to follow the strip's height (28 here, 0 in a strip sized 0 high).
constexpr int kStripHeight = 28;

// Text is drawn white and anti-aliased; no picture here is light in all three channels.
bool IsText(std::uint32_t rgb) { return ((rgb >> 16) & 0xFF) > 0xC0 && ((rgb >> 8) & 0xFF) > 0xC0 && (rgb & 0xFF) > 0xC0; }

// Built once on first call and shared by every test. ArrowOther.png is mid grey, so IsText never
// counts it as text, and it fills the arrow slots that no test expects to see drawn.
const test::SkinPictures& Pictures()
{
    static const test::SkinPictures pictures = {
        {"Tab.png", test::SolidPng(8, kStripHeight, 0xFF000000 | kStripColor)},
        {"TabSel.png", test::SolidPng(8, kStripHeight, 0xFF000000 | kSelectedColor)},
        {"TabHot.png", test::SolidPng(8, kStripHeight, 0xFF000000 | kHoverColor)},
        {"Arrow.png", test::SolidPng(24, 24, 0xFF000000 | kArrowColor)},
        {"ArrowHot.png", test::SolidPng(24, 24, 0xFF000000 | kArrowHoverColor)},
        {"ArrowOther.png", test::SolidPng(24, 24, 0xFF808080)},
    };
    return pictures;
}

// Starts with a space so it can follow the closing quote of ControlSize in Open. Tab lists give
// normal, pressed and hover pictures in that order; arrow lists give four, which the attributes
// test reads as normal, focused, hover and disabled.
constexpr char kPictureAttributes[] =
    R"( TabCtrlBtnPic="Tab.png,TabSel.png,TabHot.png" LeftMovePic="Arrow.png,ArrowOther.png,ArrowHot.png,ArrowOther.png"
        RightMovePic="Arrow.png,ArrowOther.png,ArrowHot.png,ArrowOther.png" LeftBtnTips="Previous" RightBtnTips="Next"
        ControlTextNormalColor="255,255,255")";

// A dialog with one tab strip (id 2001) at 1,1 and pages below it.
class TabStrip : public testing::Test {
protected:
    // Splices size and attributes into the skin's XML as raw text, so a size string can close its
    // own quote and add further attributes, as the visibility test does.
    void Open(const std::string& size = "0,0,638,28", const std::string& attributes = kPictureAttributes)
    {
        test::UseDialogSkin(R"(<Dialog Size="640,200" BackGroundColor="10,142,216"><Container>
                                 <TabCtrl ControlId="2001" Pos="1,1" ControlSize=")" +
                                size + "\"" + attributes + "/></Container></Dialog>",
                            Pictures());
        dialog_ = test::OpenDialog();
        strip_ = std::dynamic_pointer_cast<CVirtualTabCtrl>(dialog_->FindControl(2001));
        ASSERT_NE(strip_, nullptr);
    }

    // Each page is a visible child of the dialog covering 1,30 to 639,199, just under the strip.
    // pages_ owns it, so the window lives for the whole test, and its index in pages_ matches its
    // tab's index when tabs are added in order.
    plat::HWND NewPage()
    {
        auto page = std::make_unique<plat::Window>();
        EXPECT_TRUE(page->Create({"page", plat::WS_CHILD | plat::WS_VISIBLE, 0, {1, 30, 639, 199},
                                  dialog_->GetSafeHwnd(), 0}));
        pages_.push_back(std::move(page));
        return pages_.back()->GetSafeHwnd();
    }

    // Adds `count` tabs, each with a page of its own.
    void AddTabs(int count, const std::string& text = "Tab")
    {
        for (int i = 0; i < count; ++i)
            ASSERT_TRUE(strip_->AddTab(text + " " + std::to_string(i), NewPage()));
    }

    // Visibility of each page in creation order, so with AddTabs the vector reads as one flag per
    // tab index.
    std::vector<bool> PagesShown() const
    {
        std::vector<bool> shown;
        for (const auto& page : pages_)
            shown.push_back(page->IsWindowVisible());
        return shown;
    }

    plat::HWND StripHwnd() const { return strip_->GetSafeHwnd(); }

    // Integer midpoint, used as a click or hover point inside a tab or arrow rectangle.
    plat::Point CentreOf(const plat::Rect& r) const { return {(r.left + r.right) / 2, (r.top + r.bottom) / 2}; }

    // The strip as drawn in the dialog (the strip sits at 1,1).
    plat::Bitmap Shot(const std::string& name)
    {
        // Lets queued painting run before the capture, so the shot reflects the last hover or
        // selection change.
        plat::test::Pump(20);
        plat::Bitmap shot = test::Capture(dialog_->GetSafeHwnd());
        test::SaveShot(shot, name);
        return shot;
    }

    std::shared_ptr<test::SkinDialog> dialog_;
    std::shared_ptr<CVirtualTabCtrl> strip_;
    std::vector<std::unique_ptr<plat::Window>> pages_;
};

TEST_F(TabStrip, AttributesIgnoreCaseAndPictureListsNeedTheirLength)
{
    // Empties the shared image cache first, so the GetImage checks below see only what this Open
    // loaded.
    CImageManager::Instance().Clear();
    // Attribute names in lower, upper and mixed case. The left list has four names, one of them a
    // file that is not among the pictures; the right list has only three.
    Open("0,0,638,28", R"( tabctrlbtnpic="Tab.png,TabSel.png,TabHot.png" LEFTMOVEPIC="Arrow.png,ArrowOther.png,ArrowHot.png,Missing.png"
                          RightMovePic="Arrow.png,ArrowHot.png,ArrowOther.png" leftbtntips="Back" RightBtnTips="")");
    EXPECT_EQ(strip_->GetControlType(), kControlTabCtrl);
    EXPECT_EQ(strip_->GetControlId(), 2001);
    const auto& tab = strip_->GetTabPictures();
    EXPECT_EQ(tab[kStateNormal], "Tab.png");
    EXPECT_EQ(tab[kStatePressed], "TabSel.png");
    EXPECT_EQ(tab[kStateHover], "TabHot.png");
    const auto& left = strip_->GetLeftArrowPictures();
    EXPECT_EQ(left[kStateNormal], "Arrow.png");
    EXPECT_EQ(left[kStateFocused], "ArrowOther.png");
    EXPECT_EQ(left[kStateHover], "ArrowHot.png");
    EXPECT_EQ(left[kStateDisabled], "Missing.png");
    // Three names for an arrow: the list is ignored.
    EXPECT_EQ(strip_->GetRightArrowPictures(), CVirtualTabCtrl::PictureSet{});
    EXPECT_EQ(strip_->GetLeftTip(), "Back");
    // The pictures went into the cache as the attributes were read; a missing one did not.
    EXPECT_NE(CImageManager::Instance().GetImage("TabHot.png"), nullptr);
    EXPECT_NE(CImageManager::Instance().GetImage("ArrowOther.png"), nullptr);
    EXPECT_EQ(CImageManager::Instance().GetImage("Missing.png"), nullptr);
}

TEST_F(TabStrip, TheWindowIsAlwaysShownAtItsPosition)
{
    // The quote inside the size string ends ControlSize and appends bVisable="0"; the strip is
    // shown anyway.
    Open("0,0,638,28\" bVisable=\"0");
    EXPECT_TRUE(strip_->IsWindowVisible());
    // Pos 1,1 plus the 638 by 28 size.
    EXPECT_EQ(strip_->GetRectInParent(), (plat::Rect{1, 1, 639, 29}));
    // Arrows centred vertically at the right end, 4 pixels from it.
    EXPECT_EQ(strip_->GetRightArrowRect(), (plat::Rect{610, 2, 634, 26}));
    // Worked: the right arrow ends at 638 - 4 = 634 and starts at 634 - 24 = 610, with its top at
    // (28 - 24) / 2 = 2. The left arrow sits directly beside it, at 610 - 24 = 586.
    EXPECT_EQ(strip_->GetLeftArrowRect(), (plat::Rect{586, 2, 610, 26}));
}

TEST_F(TabStrip, TabWidthsFollowTheirTextWithinLimits)
{
    Open();
    // Measures the texts with the strip's own font on a scratch bitmap, so the expected widths
    // match what AddTab computes.
    plat::Bitmap scratch(1, 1);
    plat::DC dc(scratch);
    dc.SelectFont(strip_->GetFontData().Get());
    const std::string shortText = "Go";
    const std::string middleText = "A middling tab title";
    const std::string longText = "A tab title so long that no tab could ever be wide enough for all of it";
    const int shortWidth = dc.GetTextExtent(shortText).cx;
    const int middleWidth = dc.GetTextExtent(middleText).cx;
    // Pins the three texts to the three cases of the width rule the results show: text width plus
    // 20, raised to at least 98 and cut to at most 295.
    ASSERT_LT(shortWidth + 20, 98);
    ASSERT_GT(middleWidth + 20, 98);
    ASSERT_LT(middleWidth + 20, 295);
    ASSERT_GT(dc.GetTextExtent(longText).cx + 20, 295);

    ASSERT_TRUE(strip_->AddTab(shortText, NewPage()));
    ASSERT_TRUE(strip_->AddTab(middleText, NewPage(), "extra"));
    ASSERT_TRUE(strip_->AddTab(longText, NewPage()));
    // Fixed width applies only from here on. Tab 3 gets 98 despite its long text, while tabs 0 to
    // 2 keep the widths they already had.
    strip_->SetFixedWidth(true);
    ASSERT_TRUE(strip_->AddTab(longText, NewPage()));
    EXPECT_EQ(strip_->GetTab(0).width, 98);
    EXPECT_EQ(strip_->GetTab(1).width, middleWidth + 20);
    EXPECT_EQ(strip_->GetTab(2).width, 295);
    EXPECT_EQ(strip_->GetTab(3).width, 98);
    EXPECT_EQ(strip_->GetTab(1).extraText, "extra");
    EXPECT_EQ(strip_->GetTab(1).height, kStripHeight);
    // The total is the plain sum of the tab widths, with no gaps.
    EXPECT_EQ(strip_->GetTotalWidth(), 98 + middleWidth + 20 + 295 + 98);
}

TEST_F(TabStrip, ScrollingStartsWhenTheTabsOutgrowTheStrip)
{
    // The shipped main window's strip: 638 wide, no height.
    Open("0,0,638,0");
    strip_->SetFixedWidth(true);
    AddTabs(5);
    EXPECT_FALSE(strip_->IsScrollEnabled());  // 490 <= 638 - 48
    AddTabs(1);
    EXPECT_FALSE(strip_->IsScrollEnabled());  // 588
    // Without scrolling the sixth tab is cut where the arrows begin.
    ASSERT_EQ(strip_->GetVisibleRects().size(), 6u);
    // The cut tab ends at the left arrow's edge, 586, not at 588, and takes the strip's zero
    // height.
    EXPECT_EQ(strip_->GetVisibleRects().back(), (plat::Rect{490, 0, 586, 0}));
    ASSERT_TRUE(strip_->AddTab("seventh", NewPage()));
    EXPECT_TRUE(strip_->IsScrollEnabled());  // 686
    EXPECT_EQ(strip_->GetTab(6).height, 0);
}

TEST_F(TabStrip, AddingASecondTabForAPageFails)
{
    Open();
    const plat::HWND page = NewPage();
    ASSERT_TRUE(strip_->AddTab("one", page));
    // A page window can back only one tab; the failed add leaves the count and total width
    // unchanged.
    EXPECT_FALSE(strip_->AddTab("again", page));
    EXPECT_EQ(strip_->GetTabCount(), 1);
    EXPECT_EQ(strip_->GetTotalWidth(), 98);
}

TEST_F(TabStrip, SelectingShowsOnePageAndHidesTheOthers)
{
    Open();
    AddTabs(3);
    ASSERT_TRUE(strip_->SelectTab(1));
    EXPECT_EQ(PagesShown(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(strip_->GetSelected(), 1);
    // Selecting also makes the selected tab the hot one.
    EXPECT_EQ(strip_->GetHot(), 1);
    EXPECT_TRUE(dialog_->IsWindowEnabled());

    // Indexes past the last tab or below zero are refused and change neither the selection nor any
    // page.
    EXPECT_FALSE(strip_->SelectTab(3));
    EXPECT_FALSE(strip_->SelectTab(-1));
    EXPECT_EQ(PagesShown(), (std::vector<bool>{false, true, false}));
    EXPECT_EQ(strip_->GetSelected(), 1);
}

TEST_F(TabStrip, SelectingLeavesADisabledDialogDisabled)
{
    // A modal window above the dialog disables it; switching pages must not wake it.
    Open();
    AddTabs(2);
    // Disables the dialog directly, as a modal window above it would.
    dialog_->EnableWindow(false);
    ASSERT_TRUE(strip_->SelectTab(1));
    EXPECT_FALSE(dialog_->IsWindowEnabled());
    EXPECT_EQ(PagesShown(), (std::vector<bool>{false, true}));
}

TEST_F(TabStrip, ClicksOnTabsSwitchPages)
{
    Open();
    AddTabs(3);
    ASSERT_TRUE(strip_->SelectTab(0));
    // Visible rectangles are in the strip's client coordinates, which Click takes.
    plat::test::Click(StripHwnd(), CentreOf(strip_->GetVisibleRects()[2]));
    EXPECT_EQ(strip_->GetSelected(), 2);
    EXPECT_EQ(PagesShown(), (std::vector<bool>{false, false, true}));
    plat::test::Click(StripHwnd(), CentreOf(strip_->GetVisibleRects()[1]));
    EXPECT_EQ(PagesShown(), (std::vector<bool>{false, true, false}));
    // A click beside the tabs changes nothing.
    plat::test::Click(StripHwnd(), {500, 10});
    EXPECT_EQ(strip_->GetSelected(), 1);
    EXPECT_EQ(PagesShown(), (std::vector<bool>{false, true, false}));
}

TEST_F(TabStrip, ArrowsDoNothingWithoutScrolling)
{
    Open();
    strip_->SetFixedWidth(true);
    AddTabs(6);
    ASSERT_FALSE(strip_->IsScrollEnabled());
    plat::test::Click(StripHwnd(), CentreOf(strip_->GetRightArrowRect()));
    EXPECT_EQ(strip_->GetFirstVisible(), 0);
    plat::test::Click(StripHwnd(), CentreOf(strip_->GetLeftArrowRect()));
    EXPECT_EQ(strip_->GetFirstVisible(), 0);
    // Clicking the last (cut) tab selects it and does not scroll either.
    plat::test::Click(StripHwnd(), CentreOf(strip_->GetVisibleRects().back()));
    EXPECT_EQ(strip_->GetSelected(), 5);
    EXPECT_EQ(strip_->GetFirstVisible(), 0);
}

TEST_F(TabStrip, ArrowsScrollTheRowUntilTheLastTabShows)
{
    Open();
    strip_->SetFixedWidth(true);
    AddTabs(8);  // 784 wide in a row of 586
    ASSERT_TRUE(strip_->IsScrollEnabled());
    const plat::Point right = CentreOf(strip_->GetRightArrowRect());
    const plat::Point left = CentreOf(strip_->GetLeftArrowRect());
    // Left at the start of the row does nothing.
    plat::test::Click(StripHwnd(), left);
    EXPECT_EQ(strip_->GetFirstVisible(), 0);
    // One click moves the row by one tab. Rectangles are laid out from the row's left edge again,
    // so the first shown tab starts at 0.
    plat::test::Click(StripHwnd(), right);
    EXPECT_EQ(strip_->GetFirstVisible(), 1);
    EXPECT_EQ(strip_->GetVisibleRects().front(), (plat::Rect{0, 0, 98, kStripHeight}));
    // Extra clicks past the end have no effect.
    for (int i = 0; i < 10; ++i)
        plat::test::Click(StripHwnd(), right);
    // Tabs 3 to 7 (490 pixels) fit whole: no further.
    EXPECT_EQ(strip_->GetFirstVisible(), 3);
    EXPECT_EQ(strip_->GetVisibleRects().size(), 5u);
    EXPECT_EQ(strip_->GetVisibleRects().back().right, 490);
    plat::test::Click(StripHwnd(), left);
    EXPECT_EQ(strip_->GetFirstVisible(), 2);
    // Scrolling chose no page.
    EXPECT_EQ(strip_->GetSelected(), 0);
}

// With the keyboard the strip is one stop: the arrows move the selection (which pages
// follow), scrolling the row until the selected tab shows whole, and stop at the ends.
TEST_F(TabStrip, ArrowKeysSelectTheNeighbourAndScrollItIntoView)
{
    Open();
    strip_->SetFixedWidth(true);
    AddTabs(8);  // 784 wide in a row of 586
    EXPECT_NE(strip_->GetStyle() & plat::WS_TABSTOP, 0u);
    // The strip is a tab stop and asks the dialog for arrow keys, so VK_LEFT and VK_RIGHT reach
    // it.
    EXPECT_NE(strip_->SendMessage(plat::WM_GETDLGCODE) & plat::DLGC_WANTARROWS, 0);
    strip_->SetFocus();
    ASSERT_TRUE(strip_->SelectTab(0));
    // A tab shows whole when its visible rectangle has the full fixed width, 98; a cut last tab is
    // narrower.
    const auto selectedShowsWhole = [&] {
        const int shown = strip_->GetSelected() - strip_->GetFirstVisible();
        const auto& rects = strip_->GetVisibleRects();
        return shown >= 0 && shown < static_cast<int>(rects.size()) &&
               rects[static_cast<std::size_t>(shown)].Width() == CVirtualTabCtrl::kMinTabWidth;
    };
    for (int expected = 1; expected <= 7; ++expected) {
        plat::test::Key(StripHwnd(), plat::VK_RIGHT);
        EXPECT_EQ(strip_->GetSelected(), expected);
        EXPECT_TRUE(selectedShowsWhole()) << "tab " << expected;
    }
    EXPECT_EQ(PagesShown(), (std::vector<bool>{false, false, false, false, false, false, false, true}));
    // At the last tab, Right changes nothing.
    plat::test::Key(StripHwnd(), plat::VK_RIGHT);
    EXPECT_EQ(strip_->GetSelected(), 7);
    for (int expected = 6; expected >= 0; --expected) {
        plat::test::Key(StripHwnd(), plat::VK_LEFT);
        EXPECT_EQ(strip_->GetSelected(), expected);
        EXPECT_TRUE(selectedShowsWhole()) << "tab " << expected;
    }
    plat::test::Key(StripHwnd(), plat::VK_LEFT);
    EXPECT_EQ(strip_->GetSelected(), 0);
    EXPECT_EQ(strip_->GetFirstVisible(), 0);
}

// A screen reader sees a list of page tabs: their texts, which one is selected, where the
// shown ones are; its action on a tab selects it.
TEST_F(TabStrip, TellsAssistiveTechnologyItsTabs)
{
    Open();
    strip_->SetFixedWidth(true);
    AddTabs(8);
    ASSERT_TRUE(strip_->SelectTab(1));
    // Gives the strip's role and one item per tab, including tabs scrolled out of the row.
    auto d = plat::DescribeAccessible(StripHwnd());
    EXPECT_EQ(d.role, plat::AccessibleRole::PageTabList);
    ASSERT_EQ(d.items.size(), 8u);
    for (std::size_t i = 0; i < d.items.size(); ++i) {
        EXPECT_EQ(d.items[i].role, plat::AccessibleRole::PageTab);
        EXPECT_EQ(d.items[i].name, "Tab " + std::to_string(i));
        EXPECT_EQ(d.items[i].selected, i == 1) << i;
    }
    EXPECT_EQ(d.items[0].rect, strip_->GetVisibleRects()[0]);
    // With tab 1 selected and the row at its start, tab 7 lies past the 586 pixel row, so it
    // reports an empty rectangle.
    EXPECT_TRUE(d.items[7].rect.IsEmpty()) << "scrolled out of the row";

    // The action's argument is the tab index.
    strip_->SendMessage(plat::WM_ACCESSIBLEACTION, 7);
    EXPECT_EQ(strip_->GetSelected(), 7);
    EXPECT_EQ(PagesShown().back(), true);
    d = plat::DescribeAccessible(StripHwnd());
    EXPECT_TRUE(d.items[7].selected);
    EXPECT_FALSE(d.items[7].rect.IsEmpty()) << "the action brings the tab into view";
    // An action on no tab does nothing.
    strip_->SendMessage(plat::WM_ACCESSIBLEACTION, 8);
    EXPECT_EQ(strip_->GetSelected(), 7);
}

TEST_F(TabStrip, ClickingTheLastVisibleTabScrollsItIntoView)
{
    Open();
    strip_->SetFixedWidth(true);
    AddTabs(8);
    // Eight tabs of 98 in the 586 row: five show whole and the sixth is cut to 490..586.
    ASSERT_EQ(strip_->GetVisibleRects().size(), 6u);  // the sixth is cut
    plat::test::Click(StripHwnd(), CentreOf(strip_->GetVisibleRects()[5]));
    EXPECT_EQ(strip_->GetSelected(), 5);
    // Selecting the cut tab scrolls by one, so tabs 1 to 5 (490 pixels) show whole. The six-tab
    // strip in the earlier test has no scrolling and stays put.
    EXPECT_EQ(strip_->GetFirstVisible(), 1);
    EXPECT_TRUE(pages_[5]->IsWindowVisible());
}

TEST_F(TabStrip, ScrollingNeverEmptiesTheRow)
{
    // Two wide tabs in a narrow strip: each fills the row on its own.
    Open("0,0,300,28");
    // Eighty W's are wider than 295, so each tab is clamped to 295. A 300 wide strip puts its
    // arrows at 272..296 and 248..272, leaving a 248 pixel row.
    AddTabs(2, std::string(80, 'W'));
    ASSERT_EQ(strip_->GetTab(0).width, 295);
    // Scrolling is on because 590 pixels of tabs exceed 300 - 48.
    ASSERT_TRUE(strip_->IsScrollEnabled());
    const plat::Point right = CentreOf(strip_->GetRightArrowRect());
    for (int i = 0; i < 3; ++i)
        plat::test::Click(StripHwnd(), right);
    // Scrolling stops at the last tab, so the row always holds one.
    EXPECT_EQ(strip_->GetFirstVisible(), 1);
    ASSERT_EQ(strip_->GetVisibleRects().size(), 1u);
    // The only shown tab is cut to the row's 248 pixels.
    EXPECT_EQ(strip_->GetVisibleRects()[0], (plat::Rect{0, 0, 248, kStripHeight}));
}

TEST_F(TabStrip, PaintsPicturesTextAndHover)
{
    Open();
    AddTabs(3);
    ASSERT_TRUE(strip_->SelectTab(1));
    // Hovering tab 2 while tab 1 is selected puts the three tabs in three different states.
    plat::test::MouseMove(StripHwnd(), CentreOf(strip_->GetVisibleRects()[2]));
    const plat::Bitmap shot = Shot("tabstrip-pictures.png");
    // The shot covers the whole dialog, so the strip's point x,y is at x+1,y+1.
    const auto at = [&](int x, int y) { return Rgb(shot, x + 1, y + 1); };
    const auto& rects = strip_->GetVisibleRects();
    // The normal picture fills the strip: behind unselected tabs and the empty part.
    EXPECT_EQ(at(rects[0].left + 2, 2), kStripColor);
    // x = 400 is past the three 98 pixel tabs (294) and before the arrows.
    EXPECT_EQ(at(400, 25), kStripColor);
    EXPECT_EQ(at(rects[1].left + 2, 2), kSelectedColor);
    EXPECT_EQ(at(rects[1].right - 2, kStripHeight - 2), kSelectedColor);
    EXPECT_EQ(at(rects[2].left + 2, 2), kHoverColor);
    EXPECT_EQ(at(strip_->GetLeftArrowRect().left + 2, 12), kArrowColor);
    EXPECT_EQ(at(strip_->GetRightArrowRect().left + 2, 12), kArrowColor);
    // Above and below the arrows the strip shows.
    EXPECT_EQ(at(strip_->GetLeftArrowRect().left + 2, 0), kStripColor);
    // The dialog around the strip is untouched.
    EXPECT_EQ(Rgb(shot, 320, 40), kDialogColor);

    // Text in the middle of each tab, none at its edges.
    const auto textIn = [&](const plat::Rect& r) {
        int count = 0;
        for (int y = r.top; y < r.bottom; ++y)
            for (int x = r.left; x < r.right; ++x)
                count += IsText(at(x, y)) ? 1 : 0;
        return count;
    };
    for (const plat::Rect& r : rects) {
        // The inner rectangle, 20 in from each side and 4 from top and bottom, must hold some
        // text; the outer 15 pixels at each end must hold none.
        EXPECT_GT(textIn(r.Deflate(20, 4)), 10);
        EXPECT_EQ(textIn({r.left, r.top, r.left + 15, r.bottom}), 0);
        EXPECT_EQ(textIn({r.right - 15, r.top, r.right, r.bottom}), 0);
    }

    plat::test::MouseMove(StripHwnd(), CentreOf(strip_->GetRightArrowRect()));
    const plat::Bitmap hovered = Shot("tabstrip-arrow-hover.png");
    // Raw Rgb here, so +3 and 13 are the strip's +2 and 12.
    EXPECT_EQ(Rgb(hovered, strip_->GetRightArrowRect().left + 3, 13), kArrowHoverColor);
    EXPECT_EQ(Rgb(hovered, strip_->GetLeftArrowRect().left + 3, 13), kArrowColor);
    EXPECT_EQ(Rgb(hovered, rects[2].left + 3, 3), kStripColor);  // the tab is no longer hot
}

TEST_F(TabStrip, TheLastVisibleTabKeepsItsTextClearOfTheCut)
{
    Open();
    // Five tabs with long texts overflow the 586 row, so the last one shown is cut.
    AddTabs(3, "Long title number");
    AddTabs(2, "Another long tab title");
    const auto& rects = strip_->GetVisibleRects();
    ASSERT_GE(rects.size(), 2u);
    const plat::Rect last = rects.back();
    // The index assumes the row starts at tab 0; the cut rectangle must be narrower than that
    // tab's own width.
    ASSERT_LT(last.Width(), strip_->GetTab(static_cast<int>(rects.size()) - 1).width);
    const plat::Bitmap shot = Shot("tabstrip-cut.png");
    int nearCut = 0;
    int inside = 0;
    // Scans the cut tab with the one pixel dialog offset, splitting its pixels into a 10 pixel
    // band at each edge and the rest.
    for (int y = 0; y < kStripHeight; ++y) {
        for (int x = last.left; x < last.right; ++x) {
            const bool text = IsText(Rgb(shot, x + 1, y + 1));
            (x >= last.right - 10 || x < last.left + 10 ? nearCut : inside) += text ? 1 : 0;
        }
    }
    EXPECT_EQ(nearCut, 0);
    EXPECT_GT(inside, 10);
}

TEST_F(TabStrip, TheTipFollowsTheMouseFromTabsToArrows)
{
    Open();
    // Tab texts become "Script 0" to "Script 2"; the tip shows the hovered tab's text.
    AddTabs(3, "Script");
    plat::test::MouseMove(StripHwnd(), CentreOf(strip_->GetVisibleRects()[1]));
    const CPPToolTip* tip = strip_->GetToolTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->IsWindowVisible());
    EXPECT_EQ(tip->GetText(), "Script 1");
    // The tip's initial delay is 3000.
    EXPECT_EQ(tip->GetDelayTime(CPPToolTip::kDelayInitial), 3000);
    // Anchored at the middle of the tab's bottom edge.
    const plat::Rect tab = strip_->GetVisibleRects()[1];
    const plat::Point anchor = strip_->ClientToScreen({(tab.left + tab.right) / 2, tab.bottom});
    const plat::Rect balloon = tip->GetWindowRect();
    // The balloon's top sits on the anchor, and the balloon spans it horizontally.
    EXPECT_EQ(balloon.top, anchor.y);
    EXPECT_LT(balloon.left, anchor.x);
    EXPECT_GT(balloon.right, anchor.x);

    plat::test::MouseMove(StripHwnd(), CentreOf(strip_->GetLeftArrowRect()));
    EXPECT_EQ(strip_->GetHot(), CVirtualTabCtrl::kHotLeftArrow);
    EXPECT_EQ(tip->GetText(), "Previous");
    plat::test::MouseMove(StripHwnd(), CentreOf(strip_->GetRightArrowRect()));
    EXPECT_EQ(tip->GetText(), "Next");
    EXPECT_TRUE(tip->IsWindowVisible());

    plat::test::MouseAway();
    // Leaving the strip is noticed later, so the test waits until the strip drops its hot item
    // before checking the tip.
    plat::test::WaitUntil([&] { return strip_->GetHot() == CVirtualTabCtrl::kHotOutside; });
    EXPECT_EQ(strip_->GetHot(), CVirtualTabCtrl::kHotOutside);
    EXPECT_FALSE(tip->IsWindowVisible());
}

TEST_F(TabStrip, ArrowsWithoutATipTextShowNone)
{
    // Only LeftBtnTips is set, and it is empty; no pictures are given.
    Open("0,0,638,28", R"( LeftBtnTips="")");
    AddTabs(1);
    ASSERT_TRUE(strip_->SelectTab(0));
    // Entering the strip straight onto the selected tab shows its tip too.
    plat::test::MouseMove(StripHwnd(), CentreOf(strip_->GetVisibleRects()[0]));
    const CPPToolTip* tip = strip_->GetToolTip();
    ASSERT_NE(tip, nullptr);
    EXPECT_TRUE(tip->IsWindowVisible());
    // The left arrow has empty tip text, so the tip hides instead of showing blank.
    plat::test::MouseMove(StripHwnd(), CentreOf(strip_->GetLeftArrowRect()));
    EXPECT_FALSE(tip->IsWindowVisible());
}

TEST_F(TabStrip, SwitchingPagesLeavesTheOtherControlsAlone)
{
    // The dialog is disabled while its pages change: its controls keep their own state, so
    // the control with the keyboard keeps it and nothing greys for the moment.
    Open();
    AddTabs(2);
    plat::Edit edit;
    // An edit box with id 7, placed in the dialog below the strip.
    ASSERT_TRUE(edit.Create("typed", plat::WS_CHILD | plat::WS_VISIBLE, {10, 150, 200, 175}, dialog_->GetSafeHwnd(), 7));
    // Focus needs the dialog in the foreground; the pump lets it settle before the precondition is
    // asserted.
    dialog_->SetForegroundWindow();
    edit.SetFocus();
    plat::test::Pump(20);
    ASSERT_EQ(plat::GetFocus(), edit.GetSafeHwnd());
    ASSERT_TRUE(strip_->SelectTab(1));
    EXPECT_EQ(plat::GetFocus(), edit.GetSafeHwnd());
    EXPECT_TRUE(edit.IsWindowEnabled());
    EXPECT_TRUE(dialog_->IsWindowEnabled());
}

}  // namespace
