/*
 * Builds a settings-style dialog skin from text, with two columns of radio boxes, check boxes, a
 * slider, combo boxes and edit boxes. The right column carries bEnabled="0", and every control
 * uses pictures read from the source tree's skin folder. After opening the dialog, the test puts
 * both columns in the same state through FindControl and window messages. It then saves a capture
 * for people to inspect; no pixel is checked. Control ids encode kind and column, so the second
 * loop finds each control by rebuilding its id.
 */
#include <fstream>
#include <iterator>

#include <gtest/gtest.h>

#include "plat/ui/TestInput.h"
#include "skin/controls/CControlUI.h"
#include "skin/SkinShots.h"
#include "skin/controls/ControlTestDialog.h"

namespace {

// Reads the whole file in binary; a missing file yields an empty vector, which the test asserts
// against.
std::vector<std::uint8_t> ShippedPicture(const std::string& name)
{
    std::ifstream file(std::string(TALVEN_SOURCE_DIR) + "/skin/" + name, std::ios::binary);
    return {std::istreambuf_iterator<char>(file), std::istreambuf_iterator<char>()};
}

// Every choice control and edit box, enabled on the left and disabled on the right, over
// the settings window's background and with the shipped pictures: for people to look at.
TEST(ChoiceControlsShot, EveryControlEnabledAndDisabled)
{
    test::SkinPictures pictures;
    for (const char* name : {"CheckBox.png", "RadioBox.png", "SliderCtrl_Left.png", "SliderCtrl_Right.png",
                             "SliderCtrl_Thumb.png", "SetupBg.png"}) {
        pictures.emplace_back(name, ShippedPicture(name));
        ASSERT_FALSE(pictures.back().second.empty()) << name;
    }
    std::string controls;
    // Column 0 sits at x 20 and column 1 at x 300. id is the column digit, so radios get 300/301
    // and 310/311, check boxes 200/201 and 210/211, the slider 500/501, combos 600/601 and
    // 610/611, and edits 70x, 71x and 72x.
    for (const int column : {0, 1}) {
        const std::string x = std::to_string(20 + 280 * column);
        const std::string enabled = column == 0 ? "" : R"( bEnabled="0")";
        const std::string id = std::to_string(column);
        const std::string colours = R"( ControlTextNormalColor="88,88,88" ControlTextHoverColor="88,88,88")"
                                    R"( ControlTextDisableColor="160,160,160")";
        // Disabled combo boxes are grey: their text needs more contrast.
        const std::string comboColours = R"( ControlTextDisableColor="100,100,100")";
        // Each column's two radios share a container of their own, 400 or 410.
        controls += "<Container ControlId=\"4" + id + "0\">";
        for (int i = 0; i < 2; ++i) {
            controls += "<RadioBox ControlId=\"3" + id + std::to_string(i) + "\" Text=\"" +
                        (i == 0 ? "普通模式" : "共享模式") + "\" Pos=\"" + x + "," + std::to_string(45 + 30 * i) +
                        "\" ControlSize=\"0,0,120,30\" RadioGroupID=\"1\" RadioBoxPic=\"RadioBox.png\"" + colours +
                        enabled + "/>";
        }
        controls += "</Container>";
        controls += "<CheckBox ControlId=\"20" + id + "\" Text=\"开机自动运行\" Pos=\"" + x +
                    ",110\" ControlSize=\"0,0,110,20\" CheckBoxPic=\"CheckBox.png\"" + colours + enabled + "/>";
        controls += "<CheckBox ControlId=\"21" + id + "\" Text=\"声音提示\" Pos=\"" + std::to_string(140 + 280 * column) +
                    ",110\" ControlSize=\"0,0,100,20\" CheckBoxPic=\"CheckBox.png\"" + colours + enabled + "/>";
        controls += "<SliderCtrl ControlId=\"50" + id + "\" Pos=\"" + x +
                    ",130\" ControlSize=\"0,0,250,70\" LeftPic=\"SliderCtrl_Left.png\" RightPic=\"SliderCtrl_Right.png\""
                    " ThumbPic=\"SliderCtrl_Thumb.png\" TicksText=\"最低,低,中,较高,高,最高\"" +
                    enabled + "/>";
        controls += "<ComboBox ControlId=\"60" + id + "\" Pos=\"" + x +
                    ",205\" ControlSize=\"0,0,120,24\" DropDownType=\"0\"" + comboColours + enabled + "/>";
        controls += "<ComboBox ControlId=\"61" + id + "\" Pos=\"" + std::to_string(150 + 280 * column) +
                    ",205\" ControlSize=\"0,0,120,24\"" + comboColours + enabled + "/>";
        controls += "<SingleEditBox ControlId=\"70" + id + "\" Text=\"单行文字 text\" Pos=\"" + x +
                    ",240\" ControlSize=\"0,0,120,26\"" + enabled + "/>";
        controls += "<PassWordEditBox ControlId=\"71" + id + "\" Text=\"secret\" Pos=\"" +
                    std::to_string(150 + 280 * column) + ",240\" ControlSize=\"0,0,120,26\"" + enabled + "/>";
        controls += "<MultilineEditBox ControlId=\"72" + id + "\" Pos=\"" + x +
                    ",275\" ControlSize=\"0,0,250,70\" WsVscroll=\"1\" ReadOnly=\"1\"" + enabled + "/>";
    }
    // Colours and background picture follow the settings window; the controls string becomes the
    // root container's content.
    test::UseDialogSkin(R"(<Dialog Size="560,360" BorderSize="1" CaptionText="设置" CapationHeight="32"
                              BackGroundColor="38,170,94" BorderNormalColor="22,132,71"
                              OtherBackGroundPic="SetupBg.png,0,31"><Container>)" +
                            controls + "</Container></Dialog>",
                        pictures);
    const auto dialog = test::OpenDialog();
    for (const int column : {0, 1}) {
        const std::string id = std::to_string(column);
        // Checks the first radio (300 or 310) and the second check box (210 or 211).
        dialog->FindControl(std::stoi("3" + id + "0"))->SetChecked(true);
        dialog->FindControl(std::stoi("21" + id))->SetChecked(true);
        // Moves the slider to position 3 of its six tick labels.
        test::WindowOf(*dialog, std::stoi("50" + id))->SendMessage(plat::TBM_SETPOS, 1, 3);
        // Both combos of the column, whose ids 600+column and 610+column match those built above;
        // each gets two items and shows the first.
        for (const int combo : {600 + column, 610 + column}) {
            plat::Window* window = test::WindowOf(*dialog, combo);
            ASSERT_NE(window, nullptr);
            for (const char* item : {"软件模式", "硬件模式"})
                window->SendMessage(plat::CB_ADDSTRING, 0, reinterpret_cast<plat::LPARAM>(item));
            window->SendMessage(plat::CB_SETCURSEL, 0);
        }
        // Multi-line text with CRLF breaks fills the read-only multi-line box.
        dialog->FindControl(std::stoi("72" + id))
            ->SetText("使用本软件即表示您接受本声明。\r\nUsing this program means you accept this statement.\r\n"
                      "Third line\r\nFourth line\r\nFifth line");
    }
    // Puts the mouse over the first check box (200) before the capture, so the shot includes a
    // hovered control.
    plat::test::MouseMove(dialog->FindControlWindow(200), {10, 10});
    test::SaveShot(test::Capture(dialog->GetSafeHwnd()), "choice-controls.png");
}

}  // namespace
