/*
 * Drives CIDialogBuilder and the skinned dialogs built on it through small skin descriptions. The
 * tests check parsed attributes, painted pixels, hit testing, child pages and closing. Each test
 * first installs a skin with UseDialogSkin or UseSkin. It then either constructs a builder and
 * calls LoadSkin with a skin id, or opens a dialog with OpenDialog and captures its pixels.
 * LoadSkin finds the id in the skin index before it reads the description, so the order is always
 * install, construct, load, then query. Rgb reads pixels as 0xRRGGBB, so the constants below are
 * written that way.
 */
#include "skin/builder/CIDialogBuilder.h"

#include <gtest/gtest.h>

#include "plat/ui/TestInput.h"
#include "skin/ProbeControl.h"
#include "skin/SkinShots.h"
#include "skin/SkinTestDialog.h"
#include "skin/controls/CControlUI.h"
#include "skin/controls/ControlFactory.h"
#include "skin/xml/XMLNode.h"

namespace {

using test::Capture;
using test::OpenDialog;
using test::Rgb;
using test::SkinDialog;
using test::UseDialogSkin;

constexpr std::uint32_t kRed = 0xFF0000;
// 0x00C800 is the 0,200,0 given as BottomColor in the painting test below.
constexpr std::uint32_t kGreen = 0x00C800;
constexpr std::uint32_t kBlue = 0x0000FF;
constexpr std::uint32_t kMagenta = 0xFF00FF;

TEST(DialogAttributes, DefaultsWhenTheDescriptionSaysNothing)
{
    // UseDialogSkin installs this text as the description of skin id 1, which is why both the
    // builder and LoadSkin take 1. A dialog that OpenDialog opens with id 2 is absent from the
    // index.
    UseDialogSkin("<Dialog><Container/></Dialog>");
    CIDialogBuilder builder(1);
    ASSERT_TRUE(builder.LoadSkin(1));
    EXPECT_EQ(builder.GetSize(), (plat::Size{640, 480}));
    EXPECT_EQ(builder.GetCaptionHeight(), 100);
    EXPECT_EQ(builder.GetBottomHeight(), 0);
    EXPECT_EQ(builder.GetBorderSize(), 0);
    EXPECT_EQ(builder.GetHideShadow(), 1);
    EXPECT_EQ(builder.GetBackgroundColor(), plat::RGB(231, 231, 231));
    EXPECT_EQ(builder.GetBottomColor(), plat::RGB(231, 231, 231));
    EXPECT_EQ(builder.GetTitleColor(), 0u);
    EXPECT_TRUE(builder.Pictures().empty());
}

TEST(DialogAttributes, NamesIgnoreCaseAndMalformedValuesAreIgnored)
{
    // Names match whatever their case, but only under the spellings the code knows, capationheight
    // included. A value with the wrong count, such as BorderSize 3,4 or BackGroundColor 1,2, is
    // dropped and the default stays. An empty BottomHeight reads as 0, and TitleColor 300 keeps
    // its low byte, 300 - 256 = 44. The unknown attribute is skipped.
    UseDialogSkin(R"(<Dialog capationheight="32" SIZE="300,200" BorderSize="3,4" BottomHeight=""
                      BackGroundColor="1,2" TitleColor="300,20,30" roundcorner="4,4" Unknown="7"/>)");
    CIDialogBuilder builder(1);
    ASSERT_TRUE(builder.LoadSkin(1));
    EXPECT_EQ(builder.GetCaptionHeight(), 32);
    EXPECT_EQ(builder.GetSize(), (plat::Size{300, 200}));
    EXPECT_EQ(builder.GetBorderSize(), 0);
    EXPECT_EQ(builder.GetBottomHeight(), 0);
    EXPECT_EQ(builder.GetBackgroundColor(), plat::RGB(231, 231, 231));
    EXPECT_EQ(builder.GetTitleColor(), plat::RGB(44, 20, 30));
    EXPECT_EQ(builder.GetRoundCorner(), (plat::Size{4, 4}));
}

TEST(DialogAttributes, ThePageOffsetMatchesOnlyItsExactName)
{
    // Unlike the other dialog attributes, ChildDialogOffest is matched in exact case, so the
    // lower-case spelling below leaves the offset at 0,0.
    UseDialogSkin(R"(<Dialog ChildDialogOffest="1,30"/>)");
    CChildDialogBuilder exact(1, kTemplateChildPage, 0);
    ASSERT_TRUE(exact.LoadSkin(1));
    EXPECT_EQ(exact.GetChildOffset(), (plat::Point{1, 30}));

    UseDialogSkin(R"(<Dialog childdialogoffest="1,30"/>)");
    CChildDialogBuilder other(1, kTemplateChildPage, 0);
    ASSERT_TRUE(other.LoadSkin(1));
    EXPECT_EQ(other.GetChildOffset(), (plat::Point{0, 0}));
}

TEST(DialogAttributes, PictureRecordsOnlyForPicturesThatLoad)
{
    // Repeated attributes are each read in document order. A record is made only for a named file
    // that loads and has two or four numbers. The empty name, Missing.png, "Logo.png,1" and the
    // nameless four-number entry give nothing. With two numbers the rect takes the picture's own
    // size, so 20x10 Logo.png at 6,3 gives 6,3,26,13. With four numbers they are the rect itself.
    UseDialogSkin(R"(<Dialog BackGroundPic="" OtherBackGroundPic="Logo.png,6,3" BackGroundPic="Missing.png"
                      OtherBackGroundPic="Logo.png,1" OtherBackGroundPic=",1,2,3,4" BackGroundPic="Bg.png,2,3,12,13"/>)",
                  {{"Logo.png", test::SolidPng(20, 10, 0xFFFF00FF)}, {"Bg.png", test::SolidPng(4, 4, 0xFF00FF00)}});
    CIDialogBuilder builder(1);
    ASSERT_TRUE(builder.LoadSkin(1));
    ASSERT_EQ(builder.Pictures().size(), 2u);
    EXPECT_EQ(builder.Pictures()[0].kind, PictureRecord::kAboveCaption);
    EXPECT_EQ(builder.Pictures()[0].name, "Logo.png");
    EXPECT_EQ(builder.Pictures()[0].rect, (plat::Rect{6, 3, 26, 13}));
    EXPECT_EQ(builder.Pictures()[1].kind, PictureRecord::kBelowCaption);
    EXPECT_EQ(builder.Pictures()[1].rect, (plat::Rect{2, 3, 12, 13}));
}

TEST(SkinIndex, FindsDescriptionsByExactAttributeNamesAtAnyDepth)
{
    // The index is searched through nested elements, so id 8 inside id 7 is found. WndControlID
    // must match in exact case, though: id 9 is written in lower case, so LoadSkin(9) fails and
    // that builder keeps the 640x480 default.
    test::UseSkin({{"Skin.xml", R"(<Root><Window><Dialog WndControlID="7" XmlFileName="A.xml">
                                   <Dialog WndControlID="8" XmlFileName="B.xml"/></Dialog>
                                   <Dialog wndcontrolid="9" XmlFileName="C.xml"/></Window></Root>)"},
                   {"A.xml", R"(<Dialog Size="100,50"/>)"},
                   {"B.xml", R"(<Dialog Size="200,60"/>)"},
                   {"C.xml", R"(<Dialog Size="300,70"/>)"}});
    CIDialogBuilder a(7), b(8), c(9);
    EXPECT_TRUE(a.LoadSkin(7));
    EXPECT_EQ(a.GetSize(), (plat::Size{100, 50}));
    EXPECT_TRUE(b.LoadSkin(8));
    EXPECT_EQ(b.GetSize(), (plat::Size{200, 60}));
    EXPECT_FALSE(c.LoadSkin(9));
    EXPECT_EQ(c.GetSize(), (plat::Size{640, 480}));

    // With 1 as the second argument the node returned is id 7's element with its one child; with 0
    // it is the element nested in it, whose id is 8.
    const auto node = a.GetSkinNode(7, 1);
    ASSERT_NE(node, nullptr);
    EXPECT_EQ(node->children.size(), 1u);
    const auto dialog = a.GetSkinNode(7, 0);
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(*dialog->GetAttributeValue("WndControlID"), "8");
}

TEST(SkinInitialisation, RunsTheDialogsStepsInOrder)
{
    UseDialogSkin(R"(<Dialog Size="320,200"><Container/></Dialog>)");
    // The window takes Size as its client rect and loses the platform caption style, since the
    // skin paints its own caption band.
    const auto dialog = OpenDialog();
    EXPECT_EQ(dialog->calls, (std::vector<std::string>{"OnInitDialog", "OnCreateChildDialogs", "OnSkinReady"}));
    EXPECT_EQ(dialog->GetClientRect(), (plat::Rect{0, 0, 320, 200}));
    EXPECT_EQ(dialog->GetStyle() & plat::WS_CAPTION, 0u);
    EXPECT_NE(dialog->GetRootControl(), nullptr);
}

TEST(SkinInitialisation, ADialogMissingFromTheIndexKeepsTheDefaults)
{
    UseDialogSkin(R"(<Dialog Size="320,200"><Container/></Dialog>)");
    const auto dialog = OpenDialog<SkinDialog>(2);
    // Without a tree WM_INITDIALOG is left unhandled and reaches the platform, which runs the
    // initialisation again.
    EXPECT_EQ(dialog->calls, (std::vector<std::string>{"OnInitDialog", "OnCreateChildDialogs", "OnInitDialog"}));
    // Without a description the window keeps the 640x480 fallback and no root control is built.
    EXPECT_EQ(dialog->GetClientRect(), (plat::Rect{0, 0, 640, 480}));
    EXPECT_EQ(dialog->GetRootControl(), nullptr);
}

TEST(SkinPainting, BandsBorderAndPicturesInTheirPlaces)
{
    UseDialogSkin(R"(<Dialog Size="200,120" BorderSize="3" BackGroundColor="10,20,30" TitleColor="255,0,0"
                      CapationHeight="20" BottomHeight="10" BottomColor="0,200,0" BorderNormalColor="0,0,255"
                      OtherBackGroundPic="P.png,0,31"><Container/></Dialog>)",
                  {{"P.png", test::SolidPng(10, 10, 0xFFFF00FF)}});
    const auto dialog = OpenDialog();
    const plat::Bitmap shot = Capture(dialog->GetSafeHwnd());
    test::SaveShot(shot, "builder-bands.png");
    ASSERT_EQ(shot.Width(), 200);
    // 0x0A141E is BackGroundColor 10,20,30. With BorderSize 3 and CapationHeight 20 the caption
    // band ends at row 22. With height 120 and BottomHeight 10 the bottom band starts at 120 - 3 -
    // 10 = 107.
    const std::uint32_t background = 0x0A141E;
    // The border is one pixel whatever its size, and drawn over the bands.
    EXPECT_EQ(Rgb(shot, 0, 0), kBlue);
    EXPECT_EQ(Rgb(shot, 199, 119), kBlue);
    // Row 1 is already red although BorderSize is 3, because only one pixel of border is drawn.
    EXPECT_EQ(Rgb(shot, 1, 1), kRed);
    EXPECT_EQ(Rgb(shot, 50, 22), kRed);  // caption band down to CapationHeight + BorderSize
    EXPECT_EQ(Rgb(shot, 50, 23), background);
    EXPECT_EQ(Rgb(shot, 50, 106), background);
    EXPECT_EQ(Rgb(shot, 50, 107), kGreen);  // bottom band from bottom - BorderSize - BottomHeight
    EXPECT_EQ(Rgb(shot, 50, 118), kGreen);
    // Pictures are placed relative to the border: 3 pixels in.
    EXPECT_EQ(Rgb(shot, 2, 34), background);
    // P.png is 10x10, placed at 0,31 plus the 3-pixel inset, so it covers x 3 to 12 and y 34 to
    // 43.
    EXPECT_EQ(Rgb(shot, 3, 34), kMagenta);
    EXPECT_EQ(Rgb(shot, 12, 43), kMagenta);
    EXPECT_EQ(Rgb(shot, 13, 44), background);
}

TEST(SkinPainting, ABlackTitleColourPaintsNoCaptionBand)
{
    // A title colour of 0,0,0 means no caption band, so the caption rows show the background
    // instead of black.
    UseDialogSkin(R"(<Dialog Size="100,60" BackGroundColor="10,20,30" TitleColor="0,0,0" CapationHeight="30">
                     <Container/></Dialog>)");
    const auto dialog = OpenDialog();
    const plat::Bitmap shot = Capture(dialog->GetSafeHwnd());
    EXPECT_EQ(Rgb(shot, 50, 10), 0x0A141Eu);
}

TEST(SkinPainting, ColourRectanglesInDocumentOrder)
{
    // Each BackGroundOtherColor gives left, top, width, height, a gradient flag and an RGB colour,
    // and with flag 1 a second RGB follows. The rectangles are painted in attribute order, so the
    // blue one at x 30 to 69 covers the red one at 10 to 49 where they overlap.
    UseDialogSkin(R"(<Dialog Size="100,60" BackGroundColor="0,0,0"
                      BackGroundOtherColor="10,10,40,20,0,255,0,0" BackGroundOtherColor="30,10,40,20,0,0,0,255"
                      BackGroundOtherColor="0,40,100,20,1,255,255,255,0,0,0,0,0,0"><Container/></Dialog>)");
    const auto dialog = OpenDialog();
    const plat::Bitmap shot = Capture(dialog->GetSafeHwnd());
    EXPECT_EQ(Rgb(shot, 15, 15), kRed);
    EXPECT_EQ(Rgb(shot, 35, 15), kBlue);  // the second rectangle covers the first
    EXPECT_EQ(Rgb(shot, 65, 15), kBlue);
    // A left-to-right gradient from the second colour (black) to the first (white).
    EXPECT_LT(Rgb(shot, 2, 50) & 0xFF, 0x20u);
    EXPECT_GT(Rgb(shot, 97, 50) & 0xFF, 0xE0u);
}

TEST(SkinPainting, CaptionTextIsWhiteWithASoftShadow)
{
    UseDialogSkin(R"(<Dialog Size="300,60" BackGroundColor="10,142,216" CaptionText="Caption 设置">
                     <Container/></Dialog>)");
    const auto dialog = OpenDialog();
    const plat::Bitmap shot = Capture(dialog->GetSafeHwnd());
    test::SaveShot(shot, "builder-caption.png");
    int white = 0;
    int shaded = 0;
    // The caption is looked for right of x 34 in rows 4 to 23. white counts near-white glyph
    // pixels. shaded counts pixels that are neither the background nor white and are bluer-dark
    // below the background's 0xD8, as the soft shadow makes them.
    for (int y = 4; y < 24; ++y) {
        for (int x = 34; x < 200; ++x) {
            const std::uint32_t c = Rgb(shot, x, y);
            white += (c & 0xFF) > 0xF0 && ((c >> 8) & 0xFF) > 0xF0 && (c >> 16) > 0xF0;
            shaded += c != 0x0A8ED8 && c != 0xFFFFFF && (c & 0xFF) < 0xD8;
        }
    }
    EXPECT_GT(white, 20);
    EXPECT_GT(shaded, 5);
    // Nothing left of the caption box (x < 4 + 30 + 4).
    for (int y = 0; y < 30; ++y)
        EXPECT_EQ(Rgb(shot, 20, y), 0x0A8ED8u);
}

TEST(SkinHitTest, TheCaptionBandDragsTheWindow)
{
    UseDialogSkin(R"(<Dialog Size="200,100" CapationHeight="32"><Container/></Dialog>)");
    const auto dialog = OpenDialog();
    // WM_NCHITTEST takes screen coordinates, so the client point is converted first. With
    // CapationHeight 32, rows 0 to 31 answer HTCAPTION, which lets a drag move the window, and row
    // 32 is client.
    const auto hit = [&](int y) {
        const plat::Point p = dialog->ClientToScreen({50, y});
        return dialog->SendMessage(plat::WM_NCHITTEST, 0, plat::MAKELPARAM(p.x, p.y));
    };
    EXPECT_EQ(hit(0), plat::HTCAPTION);
    EXPECT_EQ(hit(31), plat::HTCAPTION);
    EXPECT_EQ(hit(32), plat::HTCLIENT);
}

// Makes a page only for skin id 5 and records every id it is asked for. The page is a skinned
// CChildDialogBuilder whose parent is the owner's window.
class PageMaker : public IChildDialogBuilderCallback {
public:
    std::shared_ptr<CChildDialogBuilder> CreateChildDialog(int skinId,
                                                           const std::shared_ptr<CIDialogBuilder>& owner) override
    {
        asked.push_back(skinId);
        if (skinId != 5)
            return nullptr;
        return std::make_shared<CSkinnedDialog<CChildDialogBuilder>>(kTemplateChildPage, owner->GetHwnd(), skinId,
                                                                    kTemplateChildPage, owner->GetHwnd());
    }
    std::vector<int> asked;
};

class DialogWithPages : public SkinDialog {
public:
    PageMaker maker;

protected:
    // The hook hands CreateChildDialogs this callback, which is offered the child entries of the
    // dialog's index element.
    int OnCreateChildDialogs() override { return CreateChildDialogs(maker); }
};

TEST(SkinChildDialogs, TheFirstPageTheCallbackMakesSitsAtItsOffset)
{
    test::UseSkin({{"Skin.xml", R"(<Root><Dialog WndControlID="1" XmlFileName="Main.xml">
                                   <Dialog WndControlID="4" XmlFileName="Page.xml"/>
                                   <Dialog XmlFileName="Page.xml"/>
                                   <Dialog WndControlID="5" XmlFileName="Page.xml"/>
                                   <Dialog WndControlID="6" XmlFileName="Page.xml"/></Dialog></Root>)"},
                   {"Main.xml", R"(<Dialog Size="300,200" CapationHeight="30"><Container/></Dialog>)"},
                   {"Page.xml", R"(<Dialog Size="120,50" ChildDialogOffest="1,30" BackGroundColor="255,0,0">
                                   <Container/></Dialog>)"}});
    const auto dialog = OpenDialog<DialogWithPages>();
    // The entry without WndControlID is never offered, and offering stops at 5, the first id that
    // gets a page, so 6 is not asked.
    EXPECT_EQ(dialog->maker.asked, (std::vector<int>{4, 5}));
    const auto page = dialog->FindChildDialog(5);
    ASSERT_NE(page, nullptr);
    auto* pageWindow = dynamic_cast<plat::Window*>(page.get());
    ASSERT_NE(pageWindow, nullptr);
    EXPECT_TRUE(pageWindow->GetStyle() & plat::WS_CHILD);
    EXPECT_EQ(pageWindow->GetParent(), dialog->GetSafeHwnd());
    // The page sits at ChildDialogOffest 1,30 with its own Size 120x50, giving 1,30,121,80 in the
    // parent.
    EXPECT_EQ(pageWindow->GetRectInParent(), (plat::Rect{1, 30, 121, 80}));
    EXPECT_TRUE(pageWindow->IsWindowVisible());
    // Pages have no caption band of their own.
    const plat::Point p = pageWindow->ClientToScreen({5, 5});
    EXPECT_EQ(pageWindow->SendMessage(plat::WM_NCHITTEST, 0, plat::MAKELPARAM(p.x, p.y)), plat::HTCLIENT);
    const plat::Bitmap shot = Capture(dialog->GetSafeHwnd());
    // 60,50 lies inside the page, whose red background shows in the parent's capture.
    EXPECT_EQ(Rgb(shot, 60, 50), kRed);
}

TEST(SkinDialogs, AModelessDialogEndedByItsOwnButtonGoesAfterTheClick)
{
    UseDialogSkin(R"(<Dialog Size="200,100"><Container><Button ControlId="5" ControlSize="0,0,80,30" Pos="10,10"
                     Text="Done"/></Container></Dialog>)");
    const auto dialog = OpenDialog();
    dialog->SetNotifyCallback(
        [&](plat::UINT, int code, int id, std::shared_ptr<CControlUI>, plat::LPARAM) {
            // Notify code 0 from button 5 ends the dialog from within the button's own click
            // handling.
            if (code == 0 && id == 5)
                dialog->EndDialog(plat::IDOK);
            return 1;
        },
        0);
    // A weak pointer lets the test see the button freed without keeping it alive.
    const std::weak_ptr<CControlUI> button = dialog->FindControl(5);
    plat::test::Click(dialog->FindControlWindow(5), {40, 15});
    // The window hides at once, but it is destroyed only after the click has returned, so the test
    // waits for the handle to clear.
    EXPECT_FALSE(dialog->IsWindowVisible());
    plat::test::WaitUntil([&] { return !dialog->GetSafeHwnd(); });
    EXPECT_EQ(dialog->GetSafeHwnd(), 0u);
    EXPECT_TRUE(button.expired());
}

}  // namespace
