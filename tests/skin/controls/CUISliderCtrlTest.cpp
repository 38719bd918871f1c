/*
 * Tests CUISliderCtrl, a slider whose range and tick marks come from a list of text labels. It is
 * drawn with pictures for the reached part of the channel, the rest of the channel and the thumb.
 * Slider opens a 281-pixel slider with six labels and solid-colour pictures, so each part can be
 * told apart by colour. SliderInput also subclasses the dialog window to record the code of every
 * WM_HSCROLL the slider sends. This lets the tests check both the position and the notifications
 * that a click, drag or key produces.
 */
#include "skin/controls/CUISliderCtrl.h"

#include <algorithm>

#include <gtest/gtest.h>

#include "plat/ui/TestInput.h"
#include "skin/SkinShots.h"
#include "skin/controls/ControlTestDialog.h"

namespace {

using test::AnyPixel;
using test::kDialogBackground;
using test::Rgb;

constexpr std::uint32_t kReached = 0xFF0000;  // LeftPic
constexpr std::uint32_t kRest = 0x0000FF;     // RightPic
constexpr std::uint32_t kThumb = 0x00FF00;
constexpr std::uint32_t kTick = 0x22BB5E;           // RGB(34,187,94)
constexpr std::uint32_t kDisabledGrey = 0xAFAFAF;  // RGB(175,175,175)

// The settings window's priority slider: 281 pixels wide, six labels.
class Slider : public testing::Test {
protected:
    void Open(const std::string& extra = "")
    {
        dialog_ = test::OpenControls(
            R"(<Container ControlId="500"><SliderCtrl ControlId="501" Pos="230,119" ControlSize="0,0,281,80"
                 LeftPic="L.png" RightPic="R.png" ThumbPic="T.png" FontData="Sans,13,0,1,0"
                 TicksText="最低,低,中,较高,高,最高" )" +
                extra + "/></Container>",
            {{"L.png", test::SolidPng(250, 6, 0xFF000000 | kReached)},
             {"R.png", test::SolidPng(250, 6, 0xFF000000 | kRest)},
             {"T.png", test::SolidPng(10, 10, 0xFF000000 | kThumb)}},
            "550,305");
        slider_ = std::dynamic_pointer_cast<CUISliderCtrl>(dialog_->FindControl(501));
        ASSERT_NE(slider_, nullptr);
    }

    plat::HWND Hwnd() const { return slider_->GetSafeHwnd(); }
    int Position() const { return static_cast<int>(slider_->SendMessage(plat::TBM_GETPOS)); }
    void SetPosition(int position) { slider_->SendMessage(plat::TBM_SETPOS, 1, position); }
    plat::Bitmap Shot() const { return test::Capture(Hwnd()); }
    // The middle of the thumb as last painted.
    plat::Point Thumb() const
    {
        const plat::Rect r = slider_->GetThumbRect();
        return {(r.left + r.right) / 2, (r.top + r.bottom) / 2};
    }

    std::shared_ptr<test::SkinDialog> dialog_;
    std::shared_ptr<CUISliderCtrl> slider_;
};

TEST_F(Slider, LabelsGiveTheRange)
{
    // The lowercase attribute appends a seventh label to the six. The range maximum equals the
    // label count: 7 here, and 6 after SetTickLabels replaces the labels.
    Open(R"(tickstext="extra")");
    EXPECT_EQ(slider_->GetControlType(), kControlSlider);
    EXPECT_EQ(slider_->GetTickLabels(),
              (std::vector<std::string>{"最低", "低", "中", "较高", "高", "最高", "extra"}));
    EXPECT_EQ(slider_->SendMessage(plat::TBM_GETRANGEMIN), 0);
    EXPECT_EQ(slider_->SendMessage(plat::TBM_GETRANGEMAX), 7);

    slider_->SetTickLabels({"a", "b", "c", "d", "e", "f"});
    EXPECT_EQ(slider_->SendMessage(plat::TBM_GETRANGEMAX), 6);
    // Without a font of their own, the labels use the control's font.
    EXPECT_EQ(slider_->GetLabelFont(), slider_->GetFontData().Get());
}

// Label i and its tick line sit at x = 20 + i × ((281 − 40) / 5) = 20 + 48 i.
TEST_F(Slider, TicksAndLabelsAtTheirPlaces)
{
    Open();
    const plat::Bitmap shot = Shot();
    test::SaveShot(shot, "slider-position-0.png");
    for (int i = 0; i < 6; ++i) {
        const int x = 20 + 48 * i;
        EXPECT_EQ(slider_->LabelX(i), x);
        // Each tick is a one-pixel-wide line from y 25 to 28, with background on both sides and
        // below.
        EXPECT_EQ(Rgb(shot, x, 25), kTick) << "tick " << i;
        EXPECT_EQ(Rgb(shot, x, 28), kTick) << "tick " << i;
        EXPECT_EQ(Rgb(shot, x, 29), kDialogBackground) << "tick " << i;
        EXPECT_EQ(Rgb(shot, x - 1, 26), kDialogBackground) << "tick " << i;
        EXPECT_EQ(Rgb(shot, x + 1, 26), kDialogBackground) << "tick " << i;
        // Its label above it, in the label colour.
        EXPECT_TRUE(AnyPixel(shot, {x - 12, 0, x + 12, 20}, 0x6E6E6E)) << "label " << i;
    }
    // No pixel from y 21 down to the bottom has the label colour.
    EXPECT_FALSE(AnyPixel(shot, {0, 21, 281, 80}, 0x6E6E6E));
}

// The channel runs from 15 to 266 at y 45..51; position 2 of 5 splits it at 15 + 251 × 2 / 5.
TEST_F(Slider, ChannelSplitAtTheThumb)
{
    Open();
    SetPosition(2);
    const plat::Bitmap shot = Shot();
    EXPECT_EQ(slider_->GetChannelRect(), (plat::Rect{15, 45, 266, 51}));
    // The 10-pixel thumb spans 111 to 121 around the split and reaches 2 pixels beyond the 6-pixel
    // channel at the top and bottom.
    EXPECT_EQ(slider_->GetThumbRect(), (plat::Rect{111, 43, 121, 53}));
    // The reached picture fills the channel left of the thumb and the rest picture fills it to the
    // right; outside the channel rectangle lies dialog background.
    EXPECT_EQ(Rgb(shot, 15, 45), kReached);
    EXPECT_EQ(Rgb(shot, 110, 50), kReached);
    EXPECT_EQ(Rgb(shot, 116, 48), kThumb);
    EXPECT_EQ(Rgb(shot, 122, 45), kRest);
    EXPECT_EQ(Rgb(shot, 265, 50), kRest);
    EXPECT_EQ(Rgb(shot, 14, 48), kDialogBackground);
    EXPECT_EQ(Rgb(shot, 266, 48), kDialogBackground);
    EXPECT_EQ(Rgb(shot, 60, 44), kDialogBackground);
    EXPECT_EQ(Rgb(shot, 60, 51), kDialogBackground);
}

TEST_F(Slider, APositionBeyondTheLabelsIsDrawnAsTheLast)
{
    Open();
    SetPosition(5);
    const plat::Bitmap last = Shot();
    EXPECT_EQ(Rgb(last, 250, 48), kReached);
    EXPECT_EQ(Rgb(last, 260, 48), kThumb);
    // Position 6, one past the last label, is accepted but draws exactly as position 5; the two
    // bitmaps match byte for byte.
    SetPosition(6);
    EXPECT_EQ(Position(), 6);
    const plat::Bitmap beyond = Shot();
    ASSERT_EQ(beyond.Width(), last.Width());
    EXPECT_TRUE(std::equal(last.Bits(), last.Bits() + last.Stride() * last.Height(), beyond.Bits()));
}

TEST_F(Slider, DisabledShowsNoReachedPartAndAFadedThumb)
{
    Open(R"(bEnabled="0")");
    SetPosition(3);
    const plat::Bitmap shot = Shot();
    test::SaveShot(shot, "slider-disabled.png");
    // Disabled ticks are grey, the channel shows only the rest picture, and the thumb is blended,
    // so neither pure red nor pure green appears.
    EXPECT_EQ(Rgb(shot, 20, 26), kDisabledGrey);
    EXPECT_EQ(Rgb(shot, 30, 48), kRest);
    EXPECT_FALSE(AnyPixel(shot, {0, 0, 281, 80}, kReached));
    EXPECT_FALSE(AnyPixel(shot, {0, 0, 281, 80}, kThumb));
    // x 164 is the thumb's place at position 3, that is 20 + 48 × 3.
    const std::uint32_t thumb = Rgb(shot, 164, 48);
    EXPECT_GT((thumb >> 8) & 0xFF, 0x30u);  // some green over the channel
    EXPECT_GT(thumb & 0xFF, 0x30u);         // and the channel through it
}

// Every move the user makes reaches the dialog as WM_HSCROLL.
class SliderInput : public Slider {
protected:
    void SetUp() override
    {
        Open();
        // The hook records only WM_HSCROLL from this slider, keeping the low word of wParam, which
        // is the scroll code, and then passes every message on.
        plat::Window::FromHandle(dialog_->GetSafeHwnd())
            ->Subclass([this](plat::HWND, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                              const std::function<plat::LRESULT(plat::UINT, plat::WPARAM, plat::LPARAM)>& next) {
                if (message == plat::WM_HSCROLL && static_cast<plat::HWND>(lParam) == Hwnd())
                    scrolls_.push_back(static_cast<int>(plat::LOWORD(wParam)));
                return next(message, wParam, lParam);
            });
    }

    std::vector<int> scrolls_;
};

TEST_F(SliderInput, APressBesideTheThumbStepsOneTowardIt)
{
    // From position 0, a press right of the thumb steps to 1, and a press at y 10, away from the
    // channel, steps again; a press to the left steps back. Each step sends its line code followed
    // by TB_ENDTRACK.
    plat::test::Click(Hwnd(), {200, 48});
    EXPECT_EQ(Position(), 1);
    plat::test::Click(Hwnd(), {270, 10});
    EXPECT_EQ(Position(), 2);
    plat::test::Click(Hwnd(), {5, 48});
    EXPECT_EQ(Position(), 1);
    EXPECT_EQ(scrolls_, (std::vector<int>{plat::TB_LINEDOWN, plat::TB_ENDTRACK, plat::TB_LINEDOWN, plat::TB_ENDTRACK,
                                          plat::TB_LINEUP, plat::TB_ENDTRACK}));
    // Never past the last label, never below the first.
    SetPosition(5);
    // Presses beyond the last label or the first do not move the thumb past 5 or below 0.
    plat::test::Click(Hwnd(), {275, 48});
    EXPECT_EQ(Position(), 5);
    SetPosition(0);
    plat::test::Click(Hwnd(), {2, 48});
    EXPECT_EQ(Position(), 0);
}

TEST_F(SliderInput, DraggingTheThumbMovesItFromLabelToLabel)
{
    (void)Shot();
    plat::test::MouseDown(Hwnd(), Thumb());
    // Dragging snaps to the nearest label: x 120 is near label 2 at 116, x 500 clamps to 5, and
    // the release at 205 is nearest label 4 at 212. The y coordinate does not matter.
    plat::test::MouseMove(Hwnd(), {120, 30});
    EXPECT_EQ(Position(), 2);
    plat::test::MouseMove(Hwnd(), {500, 30});
    EXPECT_EQ(Position(), 5);
    plat::test::MouseUp(Hwnd(), {205, 70});
    EXPECT_EQ(Position(), 4);
    // Pressing sends nothing; each move sends TB_THUMBTRACK, and the release sends
    // TB_THUMBPOSITION then TB_ENDTRACK.
    EXPECT_EQ(scrolls_, (std::vector<int>{plat::TB_THUMBTRACK, plat::TB_THUMBTRACK, plat::TB_THUMBPOSITION,
                                          plat::TB_ENDTRACK}));
    // Once released, moving does nothing.
    plat::test::MouseMove(Hwnd(), {20, 30});
    EXPECT_EQ(Position(), 4);
}

TEST_F(SliderInput, KeysStepWithinTheLabels)
{
    slider_->SetFocus();
    // Seven right presses stop at label 5.
    for (int i = 0; i < 7; ++i)
        plat::test::Key(Hwnd(), plat::VK_RIGHT);
    EXPECT_EQ(Position(), 5);
    plat::test::Key(Hwnd(), plat::VK_LEFT);
    EXPECT_EQ(Position(), 4);
    plat::test::Key(Hwnd(), plat::VK_HOME);
    EXPECT_EQ(Position(), 0);
    // Page down steps by one label here.
    plat::test::Key(Hwnd(), plat::VK_NEXT);
    EXPECT_EQ(Position(), 1);
    plat::test::Key(Hwnd(), plat::VK_END);
    EXPECT_EQ(Position(), 5);
    plat::test::Key(Hwnd(), plat::VK_UP);
    EXPECT_EQ(Position(), 4);
    // Twelve presses give 24 codes, two per press even when the thumb does not move. Index 20 is
    // the first code of the eleventh press, the End key.
    EXPECT_EQ(scrolls_.size(), 24u);
    EXPECT_EQ(scrolls_[20], static_cast<int>(plat::TB_BOTTOM));
}

}  // namespace
