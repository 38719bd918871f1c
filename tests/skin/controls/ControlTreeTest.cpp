/*
 * Builds dialogs from small skin descriptions and checks the control tree that comes out of them.
 * It covers which elements become controls, where their windows land, which attributes they take,
 * and how containers, lookups, setters, notifications and teardown behave. Most tests go through
 * Open, which wraps the markup in a 400 by 300 Dialog element and installs it with UseDialogSkin
 * before OpenDialog runs, so the skin must be in place before the dialog opens. A parameterised
 * suite feeds damaged skins and checks only that a window appears and whether OnSkinReady ran.
 */
#include "skin/controls/CControlUI.h"

#include <gtest/gtest.h>

#include "plat/ui/TestInput.h"
#include "skin/ProbeControl.h"
#include "skin/SkinTestDialog.h"
#include "skin/controls/CContainerUI.h"
#include "skin/controls/ControlFactory.h"

using test::BrokenProbeControl;
using test::ProbeControl;
// Registers the probe types under the element names the skins below use, so the factory can build
// them.
TALVEN_REGISTER_CONTROL("Probe", ProbeControl)
TALVEN_REGISTER_CONTROL("BrokenProbe", BrokenProbeControl)

namespace {

using test::OpenDialog;
using test::UseDialogSkin;

// `extra` is appended after `controls` inside the same Dialog element, so a second top-level
// element sits beside the tree rather than in it.
std::shared_ptr<test::SkinDialog> Open(const std::string& controls, const std::string& extra = "")
{
    UseDialogSkin("<Dialog Size=\"400,300\">" + controls + extra + "</Dialog>");
    return OpenDialog();
}

plat::Window* WindowOf(const std::shared_ptr<test::SkinDialog>& dialog, int id)
{
    return plat::Window::FromHandle(dialog->FindControlWindow(id));
}

TEST(ControlTree, ElementNamesIgnoreCaseAttributeNamesDoNot)
{
    // The children differ only in the case of the element name and, for the third, of the
    // attribute name; its id of 0 shows that `controlid` is not read.
    const auto dialog = Open(R"(<Container><probe ControlId="1"/><PROBE ControlId="2"/><Probe controlid="3"/></Container>)");
    const auto root = dialog->GetRootControl();
    ASSERT_NE(root, nullptr);
    ASSERT_EQ(root->GetChildren().size(), 3u);
    EXPECT_EQ(root->GetChildren()[0]->GetControlId(), 1);
    EXPECT_EQ(root->GetChildren()[1]->GetControlId(), 2);
    EXPECT_EQ(root->GetChildren()[2]->GetControlId(), 0);
}

TEST(ControlTree, WindowsArePlacedAtTheirSizeMovedByTheirPosition)
{
    // Pos shifts the ControlSize rectangle: 0,0,30,29 moved by 580,1 gives 580,1 to 610,30.
    const auto dialog = Open(R"(<Container><Probe ControlId="9000" ControlSize="0,0,30,29" Pos="580,1"/>
                                 <Probe ControlId="5" Pos="7"/></Container>)");
    plat::Window* button = WindowOf(dialog, 9000);
    ASSERT_NE(button, nullptr);
    EXPECT_EQ(button->GetRectInParent(), (plat::Rect{580, 1, 610, 30}));
    // The control window's parent is the dialog window itself, and its dialog control id equals
    // the ControlId.
    EXPECT_EQ(button->GetParent(), dialog->GetSafeHwnd());
    EXPECT_EQ(button->GetDlgCtrlID(), 9000);
    // A position of one part is ignored; the default size is 16 x 16.
    EXPECT_EQ(WindowOf(dialog, 5)->GetRectInParent(), (plat::Rect{0, 0, 16, 16}));
}

TEST(ControlTree, UnknownElementsDropTheirWholeSubtree)
{
    // Gadget and Ex are not registered controls, so Probes 1 and 2 inside them are never built,
    // and the comment node adds no child, leaving one.
    const auto dialog = Open(R"(<Container><Gadget><Probe ControlId="1"/></Gadget><!-- note -->
                                 <Ex><Probe ControlId="2"/></Ex><Probe ControlId="3"/></Container>)");
    EXPECT_EQ(dialog->FindControl(1), nullptr);
    EXPECT_EQ(dialog->FindControl(2), nullptr);
    EXPECT_NE(dialog->FindControl(3), nullptr);
    EXPECT_EQ(dialog->GetRootControl()->GetChildren().size(), 1u);
}

TEST(ControlTree, OnlyTheFirstTopLevelElementBecomesTheTree)
{
    // The second Container is a sibling of the first inside Dialog; only the first is built, so id
    // 2 is unknown.
    const auto dialog = Open(R"(<Container><Probe ControlId="1"/></Container><Container><Probe ControlId="2"/></Container>)");
    EXPECT_NE(dialog->FindControlWindow(1), 0u);
    EXPECT_EQ(dialog->FindControl(2), nullptr);
}

TEST(ControlTree, AHiddenContainerDoesNotHideItsChildren)
{
    // bVisable and bEnabled are spelled as the skins spell them. Hiding and disabling container 10
    // leaves probe 1 alone, while probe 2's own flags do reach its window.
    const auto dialog = Open(R"(<Container><Container ControlId="10" bVisable="0" bEnabled="0">
                                 <Probe ControlId="1"/><Probe ControlId="2" bVisable="0" bEnabled="0"/></Container></Container>)");
    EXPECT_TRUE(WindowOf(dialog, 1)->IsWindowVisible());
    EXPECT_TRUE(WindowOf(dialog, 1)->IsWindowEnabled());
    EXPECT_FALSE(WindowOf(dialog, 2)->IsWindowVisible());
    EXPECT_FALSE(WindowOf(dialog, 2)->IsWindowEnabled());
}

TEST(ControlTree, FindControlSearchesDepthFirstInDocumentOrder)
{
    // Both probes use id 7; the one nested in the inner container comes first in the document and
    // wins over its shallower sibling, so the search enters a child before moving to the next
    // sibling.
    const auto dialog = Open(R"(<Container ControlId="1"><Container><Probe ControlId="7" Text="deep"/></Container>
                                 <Probe ControlId="7" Text="shallow"/></Container>)");
    // The root itself is searched, so its own id 1 finds it.
    EXPECT_EQ(dialog->FindControl(1), dialog->GetRootControl());
    ASSERT_NE(dialog->FindControl(7), nullptr);
    EXPECT_EQ(dialog->FindControl(7)->GetText(), "deep");
    EXPECT_EQ(dialog->FindControl(8), nullptr);
    // An unknown id gives a null control and a zero window handle.
    EXPECT_EQ(dialog->FindControlWindow(8), 0u);
}

TEST(ControlTree, CommonAttributes)
{
    // The five-part FontData sets height 12 with bold and underline on and italic off; each
    // ControlText…Color attribute sets the text colour of one state.
    const auto dialog = Open(R"(<Container><Probe ControlId="1" Text="Hello" FontData="宋体,12,1,1,0"
                                   ControlTextNormalColor="1,2,3" ControlTextHoverColor="4,5,6"
                                   ControlTextPressedColor="7,8,9" ControlTextDisableColor="10,11,12"
                                   ControlTextFocusColor="13,14,15"/>
                                 <Probe ControlId="2" FontData="宋体,12,0,1" ControlTextNormalColor="1,2"/></Container>)");
    const auto first = dialog->FindControl(1);
    EXPECT_EQ(first->GetText(), "Hello");
    EXPECT_EQ(WindowOf(dialog, 1)->GetWindowText(), "Hello");
    EXPECT_EQ(first->GetFontData().Face(), "宋体");
    EXPECT_EQ(first->GetFontData().Height(), 12);
    EXPECT_TRUE(first->GetFontData().IsBold());
    EXPECT_TRUE(first->GetFontData().IsUnderline());
    EXPECT_FALSE(first->GetFontData().IsItalic());
    EXPECT_EQ(first->GetTextColor(kStateNormal), plat::RGB(1, 2, 3));
    EXPECT_EQ(first->GetTextColor(kStateHover), plat::RGB(4, 5, 6));
    EXPECT_EQ(first->GetTextColor(kStatePressed), plat::RGB(7, 8, 9));
    EXPECT_EQ(first->GetTextColor(kStateDisabled), plat::RGB(10, 11, 12));
    EXPECT_EQ(first->GetTextColor(kStateFocused), plat::RGB(13, 14, 15));
    // A state with no colour attribute gives 0.
    EXPECT_EQ(first->GetTextColor(kStateUnused), 0u);
    // Four font parts are ignored: the default font stays.
    const auto second = dialog->FindControl(2);
    EXPECT_EQ(second->GetFontData().Face(), "Microsoft Sans Serif");
    // The two-part colour is likewise not taken, so the normal text colour stays 0.
    EXPECT_EQ(second->GetTextColor(kStateNormal), 0u);
}

TEST(ControlTree, DefaultFontHeightFollowsTheScreen)
{
    // The expected values match -11 × 96 / dpi truncated toward zero: -8.8 gives -8 and -7.33
    // gives -7, so the height shrinks as the dpi grows.
    EXPECT_EQ(CFontData::ScaledDefaultHeight(-11, 96), -11);
    EXPECT_EQ(CFontData::ScaledDefaultHeight(-11, 120), -8);
    EXPECT_EQ(CFontData::ScaledDefaultHeight(-11, 144), -7);
}

TEST(ControlTree, ContainersMoveTheirChildrenAndSendStatesToDescendants)
{
    // Container 10 holds probe 1 directly and probe 2 through a nested container; probe 3 lies
    // outside it.
    const auto dialog = Open(R"(<Container><Container ControlId="10"><Probe ControlId="1" Pos="10,10"/>
                                 <Container><Probe ControlId="2" Pos="50,10"/></Container></Container>
                                 <Probe ControlId="3" Pos="90,10"/></Container>)");
    auto container = std::dynamic_pointer_cast<CContainerUI>(dialog->FindControl(10));
    ASSERT_NE(container, nullptr);
    // MoveBy shifts every descendant window by the offset: probe 1 goes from 10,10 to 15,110 and
    // nested probe 2 from 50,10 to 55,110, while probe 3 stays put.
    container->MoveBy(5, 100);
    EXPECT_EQ(WindowOf(dialog, 1)->GetRectInParent().TopLeft(), (plat::Point{15, 110}));
    EXPECT_EQ(WindowOf(dialog, 2)->GetRectInParent().TopLeft(), (plat::Point{55, 110}));
    EXPECT_EQ(WindowOf(dialog, 3)->GetRectInParent().TopLeft(), (plat::Point{90, 10}));

    // With wParam 0 these messages hide and disable; probe 2, two levels down, is reached, and
    // probe 3 outside the container keeps its state.
    container->SendToDescendants(plat::WM_SHOWWINDOW, 0, 0);
    container->SendToDescendants(plat::WM_ENABLE, 0, 0);
    EXPECT_FALSE(WindowOf(dialog, 2)->IsWindowVisible());
    EXPECT_FALSE(WindowOf(dialog, 2)->IsWindowEnabled());
    EXPECT_TRUE(WindowOf(dialog, 3)->IsWindowVisible());
}

TEST(ControlTree, SettersReachTheWindow)
{
    const auto dialog = Open(R"(<Container><Probe ControlId="1" Pos="10,10"/></Container>)");
    const auto probe = dialog->FindControl(1);
    // Each setter updates both the control and its window; MoveBy adds to the current position, so
    // 10,10 becomes 13,14.
    probe->SetText("new");
    EXPECT_EQ(WindowOf(dialog, 1)->GetWindowText(), "new");
    probe->SetVisible(false);
    EXPECT_FALSE(WindowOf(dialog, 1)->IsWindowVisible());
    EXPECT_FALSE(probe->IsVisible());
    probe->SetEnabled(false);
    EXPECT_FALSE(WindowOf(dialog, 1)->IsWindowEnabled());
    probe->MoveBy(3, 4);
    EXPECT_EQ(WindowOf(dialog, 1)->GetRectInParent().TopLeft(), (plat::Point{13, 14}));
}

TEST(ControlTree, MoveControlAndPositionControl)
{
    // The Ex element holds Postion records that PositionControl looks up by element name and
    // ControlId; Ex is not a control, so none of its probes is built, and the later three-part
    // record for id 1 does not displace the first.
    const auto dialog = Open(R"(<Container><Probe ControlId="1" Pos="10,10" ControlSize="0,0,40,20"/></Container>)",
                             R"(<Ex><Probe ControlId="1" Postion="5,6,105,56"/><Probe ControlId="2" Postion="0,0,1,1"/>
                                 <Probe ControlId="1" Postion="1,2,3"/></Ex>)");
    plat::Window* probe = WindowOf(dialog, 1);
    // Arguments are x, y, id, width, height: with width and height 0 the 40 by 20 size is kept and
    // only the origin moves to 100,50.
    EXPECT_TRUE(dialog->MoveControl(100, 50, 1, 0, 0));
    EXPECT_EQ(probe->GetRectInParent(), (plat::Rect{100, 50, 140, 70}));
    EXPECT_TRUE(dialog->MoveControl(0, 50, 1, 60, 30));  // one zero coordinate: only the size changes
    EXPECT_EQ(probe->GetRectInParent(), (plat::Rect{100, 50, 160, 80}));
    // No control has id 77, so nothing moves and the call fails.
    EXPECT_FALSE(dialog->MoveControl(1, 1, 77, 1, 1));

    // Applies the rectangle of the Ex record for Probe id 1 to the given window; a zero window
    // handle makes the call fail.
    EXPECT_TRUE(dialog->PositionControl(probe->GetSafeHwnd(), "Probe", 1));
    EXPECT_EQ(probe->GetRectInParent(), (plat::Rect{5, 6, 105, 56}));
    EXPECT_FALSE(dialog->PositionControl(0, "Probe", 1));
}

TEST(ControlTree, NotificationsReachTheDialogsCallback)
{
    const auto dialog = Open(R"(<Container><Probe ControlId="42"/></Container>)");
    std::vector<std::pair<int, int>> seen;
    // The callback checks that each notification arrives as WM_COMMAND with the control, its id
    // and a zero extra value, and records code and id; its return value comes back out of
    // NotifyOwner.
    dialog->SetNotifyCallback(
        [&](plat::UINT message, int code, int id, std::shared_ptr<CControlUI> control, plat::LPARAM extra) {
            EXPECT_EQ(message, plat::WM_COMMAND);
            EXPECT_EQ(extra, 0);
            EXPECT_EQ(control->GetControlId(), id);
            seen.emplace_back(code, id);
            return 1;
        },
        0);
    EXPECT_EQ(dialog->FindControl(42)->NotifyOwner(0), 1);
    EXPECT_EQ(seen, (std::vector<std::pair<int, int>>{{0, 42}}));
}

TEST(ControlTree, TheTreeGoesWithTheWindow)
{
    const auto dialog = Open(R"(<Container><Probe ControlId="1"/></Container>)");
    // Only a weak reference is kept so the test itself does not hold the control alive; destroying
    // the window must release the whole tree.
    const std::weak_ptr<CControlUI> probe = dialog->FindControl(1);
    dialog->DestroyWindow();
    EXPECT_EQ(dialog->GetRootControl(), nullptr);
    EXPECT_TRUE(probe.expired());
}

// Skins from outside: whatever they hold builds what it can and never crashes.
struct HostileSkin {
    // Used as the gtest parameter name, so it must consist of letters, digits and underscores.
    const char* name;
    // Full skin markup, given to UseDialogSkin as it stands, without the Open wrapper.
    std::string description;
    bool initialised;  // the skin took over (OnSkinReady ran)
};

class HostileSkins : public testing::TestWithParam<HostileSkin> {};

// Wraps one Probe with id 5 in `depth` nested Containers; depth 2 gives two Container levels
// around the probe.
std::string Nested(int depth)
{
    std::string open, close;
    for (int i = 0; i < depth; ++i) {
        open += "<Container>";
        close += "</Container>";
    }
    return open + "<Probe ControlId=\"5\"/>" + close;
}

TEST_P(HostileSkins, BuildWhatTheyCan)
{
    // These skins skip Open so that the Dialog element itself can be wrong.
    UseDialogSkin(GetParam().description);
    const auto dialog = OpenDialog();
    // Every case must still create a window, even when the skin is refused.
    ASSERT_NE(dialog->GetSafeHwnd(), 0u);
    // The test dialog records hook names in `calls` as they run; OnSkinReady appears only when the
    // skin took over.
    const bool ready = std::find(dialog->calls.begin(), dialog->calls.end(), "OnSkinReady") != dialog->calls.end();
    EXPECT_EQ(ready, GetParam().initialised);
    // Painting is the check here and its result is discarded; it is skipped when the client area
    // is empty.
    if (!dialog->GetClientRect().IsEmpty())
        (void)test::Capture(dialog->GetSafeHwnd());
}

// The flags show which damage stops the skin (a root that is not a container, no controls, a wrong
// top element, unbalanced tags, a window that fails to create) and which is tolerated (bad
// numbers, unknown elements, missing pictures, 100 levels of nesting).
INSTANTIATE_TEST_SUITE_P(
    Cases, HostileSkins,
    testing::Values(
        HostileSkin{"UnknownElements", R"(<Dialog><Container><Blink/><Probe ControlId="x" Pos="a,b" ControlSize="-5,-5,-1,-1"/></Container></Dialog>)", true},
        HostileSkin{"BadNumbers", R"(<Dialog Size="-10,-10" BorderSize="999999999999" CapationHeight="zz"><Container/></Dialog>)", true},
        HostileSkin{"MissingPictures", R"(<Dialog BackGroundPic="Nope.png" OtherBackGroundPic="Nope.png,1,1"><Container/></Dialog>)", true},
        HostileSkin{"RootIsNoContainer", R"(<Dialog><Probe ControlId="1"/></Dialog>)", false},
        HostileSkin{"NoControls", R"(<Dialog Size="100,100"/>)", false},
        HostileSkin{"NotADialog", R"(<Window><Container/></Window>)", false},
        HostileSkin{"Malformed", R"(<Dialog><Container></Dialog>)", false},
        HostileSkin{"BrokenWindow", R"(<Dialog><Container><BrokenProbe/></Container></Dialog>)", false},
        HostileSkin{"DeepNesting", "<Dialog>" + Nested(100) + "</Dialog>", true}),
    [](const testing::TestParamInfo<HostileSkin>& info) { return std::string(info.param.name); });

}  // namespace
