// Every caption of the shipped skin fits its control, in each language the program speaks,
// measured with the control's own font: a text that a translation made longer shows up here
// by its control id rather than as a cut word on a user's screen.
#include <gtest/gtest.h>

#include <algorithm>
#include <optional>
#include <sstream>
#include <string>
#include <vector>

#include "plat/ui/Bitmap.h"
#include "plat/ui/DC.h"
#include "skin/SkinTestDialog.h"
#include "skin/controls/CUIButton.h"
#include "skin/controls/CUIChoiceBox.h"
#include "skin/controls/CUILabel.h"
#include "skin/controls/CUISliderCtrl.h"
#include "support/PinnedLanguage.h"
#include "plat/ui/Shell.h"
#include "ui/CMessageBoxDlg.h"
#include "ui/CScriptContainerDlg.h"
#include "ui/MacroActivity.h"
#include "ui/MacroPageState.h"

namespace {

using plat::res::Language;

// The shipped skin's dialogs and pages, as Skin.xml lists them.
constexpr int kShippedDialogs[] = {102, 103, 104, 106, 108, 110};
// A button's caption keeps this far from each side of its face.
constexpr int kButtonMargin = 4;

std::vector<std::string> Lines(const std::string& text)
{
    std::vector<std::string> lines;
    std::istringstream in(text);
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

class CaptionCheck {
public:
    // `place` stands for the control's own when the control has sized itself to a text.
    explicit CaptionCheck(const CControlUI& control, std::optional<plat::Rect> place = std::nullopt)
        : control_(control), place_(place), scratch_(1, 1), dc_(scratch_)
    {
        dc_.SelectFont(control.GetFontData().Get());
    }

    // What does not fit, one line per text; empty when everything fits.
    std::string Problems()
    {
        const plat::Rect place = place_.value_or(control_.GetSizeRect());
        if (dynamic_cast<const CUIButton*>(&control_))
            FitLines(control_.GetText(), place.Width() - 2 * kButtonMargin, place.Height());
        else if (const auto* choice = dynamic_cast<const CUIChoiceBox*>(&control_))
            FitLines(control_.GetText(), place.Width() - BoxWidth(*choice), place.Height());
        else if (dynamic_cast<const CUILabel*>(&control_))
            FitLines(control_.GetText(), place.Width(), place.Height());
        else if (const auto* slider = dynamic_cast<const CUISliderCtrl*>(&control_))
            FitTickLabels(*slider);
        return problems_.str();
    }

private:
    void FitLines(const std::string& text, int width, int height)
    {
        const auto lines = Lines(text);
        int total = 0;
        for (const std::string& line : lines) {
            const plat::Size extent = dc_.GetTextExtent(line);
            total += extent.cy;
            if (extent.cx > width)
                problems_ << "\"" << line << "\" is " << extent.cx << " px wide in " << width << " px\n";
        }
        if (total > height)
            problems_ << lines.size() << " line(s) are " << total << " px high in " << height << " px\n";
    }

    // The room the box's picture and its margins take before the text.
    static int BoxWidth(const CUIChoiceBox& choice)
    {
        const auto strip = CImageManager::Instance().GetImage(choice.GetPicture());
        return 2 * CUIChoiceBox::kBoxMargin + (strip ? strip->bitmap.Width() / CUIChoiceBox::kFrameCount : 0);
    }

    // Each label centred on its tick must leave room for its neighbours' halves, and the end
    // ones must stay inside the control.
    void FitTickLabels(const CUISliderCtrl& slider)
    {
        dc_.SelectFont(slider.GetLabelFont());
        const auto& labels = slider.GetTickLabels();
        int previousRight = 0;
        for (std::size_t i = 0; i < labels.size(); ++i) {
            const int width = dc_.GetTextExtent(labels[i]).cx;
            const int x = slider.LabelX(static_cast<int>(i));
            const int left = std::max(0, std::min(x - width / 2, slider.GetSizeRect().Width() - width));
            if (left < previousRight || width > slider.GetSizeRect().Width())
                problems_ << "tick label \"" << labels[i] << "\" runs into its neighbour or out of the control\n";
            previousRight = left + width;
        }
    }

    const CControlUI& control_;
    std::optional<plat::Rect> place_;
    plat::Bitmap scratch_;
    plat::DC dc_;
    std::ostringstream problems_;
};

void CollectProblems(const CControlUI& control, std::string& problems)
{
    if (!control.GetText().empty() || dynamic_cast<const CUISliderCtrl*>(&control)) {
        const std::string found = CaptionCheck(control).Problems();
        if (!found.empty())
            problems += "control " + std::to_string(control.GetControlId()) + ": " + found;
    }
    for (const auto& child : control.GetChildren())
        CollectProblems(*child, problems);
}

class ShippedCaptions : public testing::TestWithParam<Language> {
protected:
    void TearDown() override { CImageManager::Instance().Clear(); }
};

TEST_P(ShippedCaptions, FitTheirControlsInEveryDialog)
{
    test::PinnedLanguage pinned(GetParam());
    test::UseShippedSkin();
    for (const int skinId : kShippedDialogs) {
        SCOPED_TRACE(skinId);
        const auto dialog = test::OpenDialog(skinId);
        ASSERT_NE(dialog->GetRootControl(), nullptr);
        std::string problems;
        CollectProblems(*dialog->GetRootControl(), problems);
        EXPECT_EQ(problems, "");
    }
}

// Controls that are empty in the skin get their texts from the program: the script page's
// state line its states, the message box's buttons their answers. Each of those texts fits
// the place the skin gives the control (a label, which sizes itself to its text, one line
// of it).
TEST_P(ShippedCaptions, TheProgramsOwnTextsFitTheirControls)
{
    test::PinnedLanguage pinned(GetParam());
    test::UseShippedSkin();
    std::vector<std::string> states;
    for (const int status : {MacroActivity::kStarted, MacroActivity::kPaused}) {
        MacroPageState state;
        ASSERT_TRUE(state.OnStatus(status));
        states.push_back(state.Text());
    }
    std::vector<std::string> answers;
    for (const int answer : {plat::IDOK, plat::IDCANCEL, plat::IDYES, plat::IDNO})
        answers.push_back(plat::MessageBoxButtonText(answer));
    struct LaterTexts {
        int skinId;
        int controlId;
        std::vector<std::string> texts;
    };
    for (const LaterTexts& later : {LaterTexts{CScriptContainerDlg::kSkinId, CScriptContainerDlg::kStateLabel, states},
                                    LaterTexts{CMessageBoxDlg::kSkinId, CMessageBoxDlg::kDefaultButton, answers},
                                    LaterTexts{CMessageBoxDlg::kSkinId, CMessageBoxDlg::kRefusalButton, answers}}) {
        SCOPED_TRACE(testing::Message() << later.skinId << " " << later.controlId);
        const auto dialog = test::OpenDialog(later.skinId);
        const auto control = dialog->FindControl(later.controlId);
        ASSERT_NE(control, nullptr);
        plat::Rect place = control->GetSizeRect();
        if (dynamic_cast<const CUILabel*>(control.get())) {
            plat::Bitmap scratch(1, 1);
            plat::DC dc(scratch);
            dc.SelectFont(control->GetFontData().Get());
            place.bottom = place.top + dc.GetTextExtent("运行中 Running").cy;
        }
        for (const std::string& text : later.texts) {
            ASSERT_FALSE(text.empty());
            control->SetText(text);
            EXPECT_EQ(CaptionCheck(*control, place).Problems(), "") << text;
        }
    }
}

// The check itself: a caption made too long for its button is reported by its id.
TEST_P(ShippedCaptions, ALongerCaptionIsReportedByItsControl)
{
    test::PinnedLanguage pinned(GetParam());
    test::UseShippedSkin();
    const auto dialog = test::OpenDialog(106);
    const auto button = dialog->FindControl(1);
    ASSERT_NE(button, nullptr);
    button->SetText(button->GetText() + button->GetText() + button->GetText());
    std::string problems;
    CollectProblems(*dialog->GetRootControl(), problems);
    EXPECT_TRUE(problems.starts_with("control 1: \"")) << problems;
}

INSTANTIATE_TEST_SUITE_P(Languages, ShippedCaptions, testing::Values(Language::kChinese, Language::kEnglish),
                         [](const testing::TestParamInfo<Language>& info) {
                             return std::string(plat::res::LanguageCode(info.param));
                         });

}  // namespace
