/*
 * Tests CUILink, a label that opens its address when clicked. LinkDialog installs a shell-open
 * recorder that stores each target, and it counts dialog notifications. This lets the tests check
 * what a click opened and whether the dialog was told. The destructor removes the recorder and
 * moves the mouse away so neither leaks into later tests.
 */
#include "skin/controls/CUILink.h"

#include <gtest/gtest.h>

#include "plat/ui/Shell.h"
#include "plat/ui/TestInput.h"
#include "skin/SkinTestDialog.h"
#include "skin/controls/PixelScan.h"

namespace {

struct LinkDialog {
    explicit LinkDialog(const std::string& attributes)
    {
        test::UseDialogSkin(R"(<Dialog Size="300,100" BackGroundColor="255,255,255"><Container><Link ControlId="8" Pos="10,10" Text="██" )" +
                            attributes + "/></Container></Dialog>");
        dialog = test::OpenDialog();
        link = std::dynamic_pointer_cast<CUILink>(dialog->FindControl(8));
        EXPECT_NE(link, nullptr);
        plat::test::SetShellOpenRecorder([this](const std::string& target) {
            opened.push_back(target);
            return true;
        });
        dialog->SetNotifyCallback(
            [this](plat::UINT, int, int, std::shared_ptr<CControlUI>, plat::LPARAM) {
                ++notified;
                return 1;
            },
            0);
    }
    ~LinkDialog()
    {
        plat::test::SetShellOpenRecorder(nullptr);
        plat::test::MouseAway();
    }
    void Click() const { plat::test::Click(link->GetSafeHwnd(), {2, 2}); }

    std::shared_ptr<test::SkinDialog> dialog;
    std::shared_ptr<CUILink> link;
    std::vector<std::string> opened;
    int notified = 0;
};

TEST(CUILink, AClickOpensItsAddressAndNotifiesNobody)
{
    // The lowercase attribute name is accepted. The click opens the address exactly once, and the
    // dialog receives no notification.
    LinkDialog d(R"(linkurl="https://example.org/talven")");
    d.Click();
    EXPECT_EQ(d.opened, std::vector<std::string>{"https://example.org/talven"});
    EXPECT_EQ(d.notified, 0);
}

TEST(CUILink, WithoutAnAddressAClickDoesNothing)
{
    // An empty address opens nothing and still notifies nobody.
    LinkDialog d(R"(LinkUrl="")");
    d.Click();
    EXPECT_TRUE(d.opened.empty());
    EXPECT_EQ(d.notified, 0);
}

TEST(CUILink, TheMouseOverItShowsTheHandAndTurnsItBlue)
{
    LinkDialog d(R"(LinkUrl="https://example.org" FontData="Microsoft Sans Serif,20,0,0,0")");
    const plat::Rect area = d.link->GetRectInParent();
    EXPECT_FALSE(test::InkBounds(test::Capture(d.dialog->GetSafeHwnd()), area, 0x000000).IsEmpty());
    plat::test::MouseMove(d.link->GetSafeHwnd(), {2, 2});
    // Hovering switches the cursor to the hand and turns the text from black ink to pure blue.
    EXPECT_EQ(plat::GetCursor(), plat::CursorId::Hand);
    EXPECT_FALSE(test::InkBounds(test::Capture(d.dialog->GetSafeHwnd()), area, 0x0000FF).IsEmpty());
}

}  // namespace
