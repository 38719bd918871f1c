/*
 * Checks that each kind of skin mistake leaves its author exactly one log line naming the file,
 * the element (with its ControlId when it has one) and the attribute, then what the program did
 * instead. Each case builds a tiny skin, opens and draws the dialog while a SkinLog listens, and
 * compares the whole log. Two further tests pin the reporting rules: a mistake is told once per
 * loaded skin, and line breaks in a value or a reason become spaces.
 */
#include "skin/SkinReport.h"

#include <gtest/gtest.h>

#include "skin/SkinLog.h"
#include "skin/SkinTestDialog.h"

namespace {

// A mistake in a skin and the one log line its author reads about it.
struct Mistake {
    // Also becomes the suffix of the parameterised test's name, so it must stay a valid identifier
    // and be unique among the cases.
    const char* name;
    test::SkinFiles files;
    // Compared whole, character for character, with the one message the log may hold.
    std::string line;
};

// The index lists WndControlID 1, the skin id that test::OpenDialog gives SkinDialog by default,
// so the opened dialog reads Test.xml.
test::SkinFiles Description(const std::string& dialog)
{
    return {{"Skin.xml", R"(<Index><Dialog WndControlID="1" XmlFileName="Test.xml"/></Index>)"}, {"Test.xml", dialog}};
}

test::SkinFiles Controls(const std::string& controls)
{
    // Wraps the controls in the root Container the dialog needs, so that only the mistake under
    // test is reported and not a wrong root.
    return Description(R"(<Dialog Size="200,100"><Container>)" + controls + "</Container></Dialog>");
}

class SkinMistakes : public testing::TestWithParam<Mistake> {};

TEST_P(SkinMistakes, LeaveOneLineNamingTheFileTheElementAndTheAttribute)
{
    // Real.png gives the ButtonPictureMissing case one picture that loads, so only Gone.png is
    // reported there.
    test::UseSkin(GetParam().files, {{"Real.png", test::SolidPng(4, 4, 0xFF00FF00)}});
    const test::SkinLog log;
    // Opening builds the controls and the capture below draws them, so a mistake reported at
    // either step is caught before the log is read.
    const auto dialog = test::OpenDialog();
    (void)test::Capture(dialog->GetSafeHwnd());
    // Exactly one line is expected: a repeated report or an extra one fails the case as surely as
    // a wrong wording does.
    EXPECT_EQ(log.Messages(), std::vector<std::string>{GetParam().line});
}

INSTANTIATE_TEST_SUITE_P(
    Cases, SkinMistakes,
    testing::Values(
        Mistake{"UnknownDialogAttribute", Description(R"(<Dialog CaptionHeight="32"><Container/></Dialog>)"),
                R"(skin: Test.xml: <Dialog> CaptionHeight="32": unknown dialog attribute; ignored)"},
        Mistake{"DialogValueOfTheWrongLength", Description(R"(<Dialog Size="300"><Container/></Dialog>)"),
                R"(skin: Test.xml: <Dialog> Size="300": needs 2 numbers, not 1; ignored)"},
        Mistake{"DialogValueThatIsNoNumber", Description(R"(<Dialog BorderSize="thick"><Container/></Dialog>)"),
                R"(skin: Test.xml: <Dialog> BorderSize="thick": "thick" is no whole number; read as 0)"},
        Mistake{"DialogNumberBeyondTheScreen", Description(R"(<Dialog BorderSize="999999999"><Container/></Dialog>)"),
                R"(skin: Test.xml: <Dialog> BorderSize="999999999": "999999999" is out of range (-32767 to 32767); read as 32767)"},
        Mistake{"DialogPictureMissing", Description(R"(<Dialog OtherBackGroundPic="Gone.png,0,31"><Container/></Dialog>)"),
                R"(skin: Test.xml: <Dialog> OtherBackGroundPic="Gone.png,0,31": the picture "Gone.png" is missing or damaged; not drawn)"},
        Mistake{"ControlValueOfTheWrongLength", Controls(R"(<Button ControlId="7" ControlSize="1,2,3"/>)"),
                R"(skin: Test.xml: <Button ControlId="7"> ControlSize="1,2,3": needs 4 numbers, not 3; ignored)"},
        Mistake{"ControlColourThatIsNoNumber", Controls(R"(<Label ControlId="7" ControlTextNormalColor="red,0,0"/>)"),
                R"(skin: Test.xml: <Label ControlId="7"> ControlTextNormalColor="red,0,0": "red" is no whole number; read as 0)"},
        Mistake{"UnknownControlAttribute", Controls(R"(<Button ControlId="7" Txt="OK"/>)"),
                R"(skin: Test.xml: <Button ControlId="7"> Txt="OK": unknown attribute of this control; ignored)"},
        Mistake{"ButtonPictureMissing", Controls(R"(<Button ControlId="7" ButtonNormalBG="Gone.png" ButtonHoverBG="Real.png"/>)"),
                R"(skin: Test.xml: <Button ControlId="7"> ButtonNormalBG="Gone.png": the picture "Gone.png" is missing or damaged; not drawn)"},
        Mistake{"CheckBoxStripMissing", Controls(R"(<CheckBox ControlId="8" CheckBoxPic="Gone.png"/>)"),
                R"(skin: Test.xml: <CheckBox ControlId="8"> CheckBoxPic="Gone.png": the picture "Gone.png" is missing or damaged; not drawn)"},
        Mistake{"UnknownControl", Controls(R"(<Gadget ControlId="9"><Button/></Gadget>)"),
                R"(skin: Test.xml: <Gadget ControlId="9">: no such control; left out with all below it)"},
        Mistake{"RootThatIsNoContainer", Description(R"(<Dialog><Button ControlId="1"/></Dialog>)"),
                R"(skin: Test.xml: <Dialog>: its first control must be a Container, so that the dialog gets its controls)"},
        Mistake{"SecondControlTree", Description(R"(<Dialog><Container/><Button ControlId="2"/></Dialog>)"),
                R"(skin: Test.xml: <Button ControlId="2">: only the first element under <Dialog> holds controls; left out)"},
        Mistake{"DescriptionRootThatIsNoDialog", Description(R"(<Window><Container/></Window>)"),
                R"(skin: Test.xml: <Window>: the root element must be <Dialog>; the dialog gets no controls)"},
        Mistake{"IndexMissing", test::SkinFiles{{"Test.xml", "<Dialog><Container/></Dialog>"}},
                R"(skin: Skin.xml: is missing, or cannot be unpacked; no dialog has its skin)"},
        Mistake{"IndexDamaged",
                test::SkinFiles{{"Skin.xml", "<Index>\n<Dialog WndControlID=\"1\" XmlFileName=\"Test.xml\">\n</Index>"}},
                R"(skin: Skin.xml: does not parse: '<Dialog> ... </Index>' is not wel-formed. (line 3); no dialog has its skin)"},
        Mistake{"DialogNotListed", test::SkinFiles{{"Skin.xml", R"(<Index><Dialog WndControlID="2" XmlFileName="Test.xml"/></Index>)"}},
                R"(skin: Skin.xml: lists no XmlFileName for WndControlID 1; that dialog keeps no skin)"},
        Mistake{"DescriptionDamaged", Description("<Dialog Size=\"200,100\">\n<Container>\n</Dialog>"),
                R"(skin: Test.xml: does not parse: '<Container> ... </Dialog>' is not wel-formed. (line 3); the dialog keeps no skin)"}),
    [](const testing::TestParamInfo<Mistake>& info) { return std::string(info.param.name); });

TEST(SkinReport, AMistakeIsToldOncePerSkin)
{
    const test::SkinFiles files = Description(R"(<Dialog CaptionHeight="32"><Container/></Dialog>)");
    test::UseSkin(files);
    const test::SkinLog log;
    // The second opening of the same skin adds nothing, so the count stays at 1.
    for (int open = 0; open < 2; ++open)
        test::OpenDialog()->DestroyWindow();
    EXPECT_EQ(log.Messages().size(), 1u);
    // Another skin (here the same again) is told of anew.
    test::UseSkin(files);
    test::OpenDialog()->DestroyWindow();
    EXPECT_EQ(log.Messages().size(), 2u);
}

TEST(SkinReport, AValueWithLineBreaksStaysOnOneLine)
{
    // Forgets what was already told, so this report is not held back as a repeat of one made
    // earlier in the process.
    skin::ForgetReports();
    const test::SkinLog log;
    // Both the value "1,\n2" and the reason contain a line break; each becomes one space, giving
    // ControlSize="1, 2" and "not 2; ignored" on a single line.
    skin::Report({"Test.xml", "<Label>", "ControlSize", "1,\n2"}, "needs 4 numbers, not 2;\nignored");
    EXPECT_EQ(log.Messages(), std::vector<std::string>{R"(skin: Test.xml: <Label> ControlSize="1, 2": needs 4 numbers, not 2; ignored)"});
}

}  // namespace
