// The skin the program ships, as the build packed it: the main window, the script page and
// the instructions page laid out the way the program lays them out, checked and rendered
// into <build>/skin-shots/ for people to look at.
#include <gtest/gtest.h>

#include "app/HotkeyText.h"
#include "plat/ui/Bitmap.h"
#include "plat/ui/DC.h"
#include "plat/ui/TestInput.h"
#include "skin/SkinLog.h"
#include "skin/SkinShots.h"
#include "skin/SkinTestDialog.h"
#include "skin/builder/CChildDialogBuilder.h"
#include "skin/builder/CSkinnedDialog.h"
#include "skin/builder/DialogTemplates.h"
#include "skin/controls/CUIButton.h"
#include "skin/resources/CImageManager.h"
#include "support/PinnedLanguage.h"
#include "ui/ScriptPageLayout.h"

namespace {

using test::Rgb;
using Page = CSkinnedDialog<CChildDialogBuilder>;

constexpr int kMainWindow = 102;
constexpr int kInstructionsPage = 103;
constexpr int kScriptPage = 104;
// The smallest page area: the smallest settings window of a macro.
constexpr plat::Size kSmallestPage{605, 246};

constexpr int kCaptionButtons = 3000;
constexpr int kCaptionButtonIds[] = {1003, 1002, 9000, 9002};
constexpr int kLeftButtonIds[] = {1001, 1002, 1003};
constexpr int kRightButtonIds[] = {1005, 1006};

plat::Rect PlaceOf(const CIDialogBuilder& dialog, int id)
{
    const plat::Window* window = plat::Window::FromHandle(dialog.FindControlWindow(id));
    return window ? window->GetRectInParent() : plat::Rect{};
}

class ShippedSkin : public testing::Test {
protected:
    void SetUp() override
    {
        test::UseShippedSkin();
    }
    void TearDown() override
    {
        plat::test::MouseAway();
        CImageManager::Instance().Clear();
    }

    // The main window with one page, laid out for a page area of `area`.
    void OpenMainWindow(int pageSkinId, plat::Size area)
    {
        main_ = test::OpenDialog(kMainWindow);
        ASSERT_NE(main_->GetRootControl(), nullptr);
        // The program shows its title in the caption.
        main_->SetCaptionText("Talven 宏演示");
        // The caption buttons are placed for a client one pixel narrower than the skin's.
        captionButtonsPlacedFor_ = main_->GetClientRect().Width() - 1;
        page_ = std::make_shared<Page>(kTemplateChildPage, main_->GetSafeHwnd(), pageSkinId, kTemplateChildPage,
                                       main_->GetSafeHwnd());
        ASSERT_TRUE(page_->CreateModeless(main_->GetSafeHwnd()));
        ASSERT_NE(page_->GetRootControl(), nullptr);
        LayOut(area);
    }

    // What the program does once it knows the page area: the window grows to the area plus
    // border and caption, the caption buttons keep to the right edge, the page fills the area
    // below the caption and places its button groups.
    void LayOut(plat::Size area)
    {
        main_->SetWindowPos(0, 0, 0, area.cx + 2, area.cy + 31, plat::SWP_NOMOVE | plat::SWP_NOZORDER);
        main_->FindControl(kCaptionButtons)->MoveBy(area.cx - captionButtonsPlacedFor_, 0);
        captionButtonsPlacedFor_ = area.cx;
        const plat::Point offset = page_->GetChildOffset();
        page_->SetSize(area.cx, area.cy);
        page_->MoveWindow(plat::Rect::FromSize(offset.x, offset.y, area.cx, area.cy), true);
        if (page_->GetSkinId() == kScriptPage) {
            script_page::PlaceButtonGroups(*page_, buttonGroupsPlacedFor_, area);
            buttonGroupsPlacedFor_ = area;
        }
    }

    plat::Bitmap Shot(const std::string& name) const
    {
        plat::Bitmap shot = test::Capture(main_->GetSafeHwnd());
        test::SaveShot(shot, name);
        return shot;
    }

    std::shared_ptr<test::SkinDialog> main_;
    std::shared_ptr<Page> page_;
    int captionButtonsPlacedFor_ = 0;
    plat::Size buttonGroupsPlacedFor_ = script_page::kSkinPlacedFor;
};

TEST_F(ShippedSkin, TheCaptionBandDragsTheWindowAndItsButtonsKeepToTheRightEdge)
{
    for (const int width : {605, 800}) {
        SCOPED_TRACE(width);
        OpenMainWindow(kScriptPage, {width, kSmallestPage.cy});
        const auto hit = [&](int x, int y) {
            const plat::Point p = main_->ClientToScreen({x, y});
            return main_->SendMessage(plat::WM_NCHITTEST, 0, plat::MAKELPARAM(p.x, p.y));
        };
        EXPECT_EQ(hit(200, 29), plat::HTCAPTION);
        EXPECT_EQ(hit(200, 30), plat::HTCLIENT);
        // Side by side from the right border inwards, inside the caption band.
        int right = width + 1;
        for (auto id = std::rbegin(kCaptionButtonIds); id != std::rend(kCaptionButtonIds); ++id) {
            const plat::Rect place = PlaceOf(*main_, *id);
            EXPECT_EQ(place.right, right) << *id;
            EXPECT_GE(place.top, 1);
            EXPECT_LE(place.bottom, 30);
            right = place.left;
        }
        EXPECT_GT(right, 300) << "the buttons leave room for the title";
    }
}

TEST_F(ShippedSkin, CaptionButtonsShowTheirPictureOfEachState)
{
    OpenMainWindow(kScriptPage, kSmallestPage);
    const auto button = std::dynamic_pointer_cast<CUIButton>(main_->FindControl(9002));
    ASSERT_NE(button, nullptr);
    const plat::Rect place = PlaceOf(*main_, 9002);
    const plat::Point corner{place.left + 3, place.top + 3};
    const std::uint32_t normal = Rgb(Shot("shipped-main-605.png"), corner.x, corner.y);
    plat::test::MouseMove(button->GetSafeHwnd(), {15, 14});
    const std::uint32_t hover = Rgb(Shot("shipped-main-close-hover.png"), corner.x, corner.y);
    plat::test::MouseDown(button->GetSafeHwnd(), {15, 14});
    const std::uint32_t pressed = Rgb(Shot("shipped-main-close-pressed.png"), corner.x, corner.y);
    plat::test::MouseUp(button->GetSafeHwnd(), {200, 14});
    EXPECT_NE(normal, hover);
    EXPECT_NE(hover, pressed);
    EXPECT_NE(normal, pressed);
}

TEST_F(ShippedSkin, ScriptPageButtonsSitInTheBottomBandAtEverySizeWithoutDrift)
{
    OpenMainWindow(kScriptPage, kSmallestPage);
    const int band = page_->GetBottomHeight();
    ASSERT_GE(band, 30);
    const auto expectLaidOut = [&](plat::Size area) {
        SCOPED_TRACE(testing::Message() << area.cx << " x " << area.cy);
        std::vector<plat::Rect> places;
        for (const int id : kLeftButtonIds)
            places.push_back(PlaceOf(*page_, id));
        for (const int id : kRightButtonIds)
            places.push_back(PlaceOf(*page_, id));
        for (const plat::Rect& place : places) {
            EXPECT_FALSE(place.IsEmpty());
            EXPECT_GE(place.top, area.cy - band + 2);
            EXPECT_LE(place.bottom, area.cy - 2);
            EXPECT_GE(place.left, 0);
            EXPECT_LE(place.right, area.cx);
        }
        for (std::size_t i = 0; i < places.size(); ++i)
            for (std::size_t j = i + 1; j < places.size(); ++j)
                EXPECT_TRUE(places[i].Intersect(places[j]).IsEmpty()) << i << " and " << j;
        // The left group keeps its margin from the left edge, the right group from the right.
        EXPECT_EQ(places.front().left, area.cx - places.back().right);
        return places;
    };
    const auto smallest = expectLaidOut(kSmallestPage);
    Shot("shipped-script-page-605.png");
    LayOut({800, 400});
    expectLaidOut({800, 400});
    Shot("shipped-script-page-800.png");
    LayOut({800, 400});
    expectLaidOut({800, 400});
    LayOut(kSmallestPage);
    EXPECT_EQ(expectLaidOut(kSmallestPage), smallest);
}

// The longest captions the page gives its buttons, hotkeys in them, fit inside them with a
// margin in every language.
class ShippedScriptPageCaptions : public ShippedSkin, public testing::WithParamInterface<plat::res::Language> {};

TEST_P(ShippedScriptPageCaptions, Fit)
{
    test::PinnedLanguage pinned(GetParam());
    OpenMainWindow(kScriptPage, kSmallestPage);
    const std::pair<int, std::string> captions[] = {
        {1001, HotkeyCaption(kStartCaption, "Ctrl+F9")},
        {1002, HotkeyCaption(kPauseCaption, "F10")},
        {1003, HotkeyCaption(kStopCaption, "Ctrl+Shift+F11")},
        {1005, page_->FindControl(1005)->GetText()},
        {1006, page_->FindControl(1006)->GetText()},
    };
    for (const auto& [id, caption] : captions) {
        const auto button = page_->FindControl(id);
        ASSERT_NE(button, nullptr) << id;
        plat::Bitmap scratch(1, 1);
        plat::DC dc(scratch);
        dc.SelectFont(button->GetFontData().Get());
        const plat::Size text = dc.GetTextExtent(caption);
        const plat::Rect place = PlaceOf(*page_, id);
        EXPECT_LE(text.cx + 24, place.Width()) << caption;
        EXPECT_LE(text.cy + 8, place.Height()) << caption;
        button->SetText(caption);
    }
    plat::test::MouseMove(page_->FindControlWindow(1001), {20, 10});
    Shot("shipped-script-page-captions-" + std::string(plat::res::LanguageCode(GetParam())) + ".png");
}

INSTANTIATE_TEST_SUITE_P(Languages, ShippedScriptPageCaptions,
                         testing::Values(plat::res::Language::kChinese, plat::res::Language::kEnglish),
                         [](const auto& info) { return std::string(plat::res::LanguageCode(info.param)); });

TEST_F(ShippedSkin, InstructionsPageAtItsSize)
{
    OpenMainWindow(kInstructionsPage, kSmallestPage);
    const int band = page_->GetBottomHeight();
    const plat::Rect jump = PlaceOf(*page_, 1002);
    EXPECT_GE(jump.top, kSmallestPage.cy - band + 2);
    EXPECT_LE(jump.bottom, kSmallestPage.cy - 2);
    Shot("shipped-instructions-605.png");
}

// The skin's author is told of nothing: every dialog, alone (as a preview shows it) and the
// pages inside the main window, is written without a mistake.
TEST_F(ShippedSkin, LeavesNothingToReport)
{
    const test::SkinLog log;
    for (int skinId : {kMainWindow, kInstructionsPage, kScriptPage, 106, 108, 110}) {
        const auto dialog = test::OpenDialog(skinId);
        EXPECT_NE(dialog->GetRootControl(), nullptr) << skinId;
        (void)test::Capture(dialog->GetSafeHwnd());
        dialog->DestroyWindow();
    }
    for (int page : {kInstructionsPage, kScriptPage})
        OpenMainWindow(page, kSmallestPage);
    EXPECT_EQ(log.Messages(), std::vector<std::string>{});
}

}  // namespace
