/*
 * Exercises the shell layer through its test hooks. A responder answers message boxes, a recorder
 * sees ShellOpen targets, test::TrayIcons lists tray entries and test::ClickTrayIcon clicks them.
 * A layered window's picture, opacity and hit testing are checked too. Each test gets a fresh
 * visible 100×100 popup RecordingWindow from SetUp, and TearDown removes both hooks.
 */
#include <cstring>
#include <gtest/gtest.h>

#include "RecordingWindow.h"
#include "plat/ui/App.h"
#include "plat/ui/LayeredWindow.h"
#include "plat/ui/Screenshot.h"
#include "plat/ui/Shell.h"
#include "plat/ui/TestInput.h"

namespace plat {
namespace {

using testing::RecordingWindow;

class ShellTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitWindowSystem();
        ASSERT_TRUE(window_.Create({"", WS_POPUP | WS_VISIBLE, 0, Rect::FromSize(0, 0, 100, 100)}));
    }
    void TearDown() override {
        // The responder and recorder lambdas capture each test's locals by reference, so they must
        // be cleared before those locals go out of scope.
        test::SetMessageBoxResponder(nullptr);
        test::SetShellOpenRecorder(nullptr);
    }
    RecordingWindow window_;
};

TEST_F(ShellTest, MessageBoxResponderAnswersInsteadOfTheUser) {
    std::vector<MessageBoxCall> calls;
    // Whatever the responder returns is what MessageBox returns; the recorded call also carries
    // the text, the type flags and the owner handle.
    test::SetMessageBoxResponder([&](const MessageBoxCall& call) {
        calls.push_back(call);
        return IDNO;
    });
    EXPECT_EQ(MessageBox(window_.GetSafeHwnd(), "确认吗？", "提示", MB_YESNO | MB_ICONQUESTION), IDNO);
    ASSERT_EQ(calls.size(), 1u);
    EXPECT_EQ(calls[0].text, "确认吗？");
    EXPECT_EQ(calls[0].type, MB_YESNO | MB_ICONQUESTION);
    EXPECT_EQ(calls[0].owner, window_.GetSafeHwnd());
}

TEST_F(ShellTest, AMessageBoxWhoseOwnerIsDestroyedWhileShownEndsUnanswered) {
    // The box's loop dispatches the owner's messages: a close posted before it shows
    // destroys the owner, and the box with it.
    ASSERT_TRUE(PostMessage(window_.GetSafeHwnd(), WM_CLOSE, 0, 0));
    // No responder is set here. With MB_YESNO, a box that ends without an answer yields IDNO, and
    // afterwards the window object no longer holds a handle.
    EXPECT_EQ(MessageBox(window_.GetSafeHwnd(), "引擎已退出", "Talven", MB_YESNO | MB_ICONERROR), IDNO);
    EXPECT_FALSE(window_.GetSafeHwnd());
}

TEST_F(ShellTest, ShellOpenRecorderSeesTheTarget) {
    std::vector<std::string> opened;
    test::SetShellOpenRecorder([&](const std::string& target) {
        opened.push_back(target);
        return true;
    });
    // The recorder's true is passed back by ShellOpen. The empty target fails without reaching the
    // recorder, which is why only one target is listed.
    EXPECT_TRUE(ShellOpen("https://example.org/a?b=1"));
    EXPECT_FALSE(ShellOpen(""));
    EXPECT_EQ(opened, (std::vector<std::string>{"https://example.org/a?b=1"}));
}

TEST_F(ShellTest, TrayIconAddModifyClickDelete) {
    NOTIFYICONDATA data;
    data.hWnd = window_.GetSafeHwnd();
    data.uID = 1;
    data.uFlags = NIF_MESSAGE | NIF_TIP;
    data.uCallbackMessage = WM_USER + 100;
    std::memset(data.szTip, 'x', sizeof data.szTip);  // no terminator: read only the field
    ASSERT_TRUE(TrayIcon::Notify(NIM_ADD, data));
    // A second NIM_ADD with the same hWnd and uID is refused, and the list still holds one icon.
    EXPECT_FALSE(TrayIcon::Notify(NIM_ADD, data));
    ASSERT_EQ(test::TrayIcons().size(), 1u);
    // The tip field here is 128 bytes, so the unterminated tip must be read as exactly 128 'x'
    // characters.
    EXPECT_EQ(test::TrayIcons()[0].tip, std::string(128, 'x'));

    // NIF_MESSAGE is no longer in the flags, yet the callback still arrives below, so a modify
    // only touches the fields its flags name.
    data.uFlags = NIF_TIP | NIF_INFO;
    std::strcpy(data.szTip, "提示");
    std::strcpy(data.szInfo, "气球");
    ASSERT_TRUE(TrayIcon::Notify(NIM_MODIFY, data));
    EXPECT_EQ(test::TrayIcons()[0].tip, "提示");
    EXPECT_EQ(test::TrayIcons()[0].balloon, "气球");

    // The click reaches the window as the callback message on its queue, so the test waits for it.
    // wParam carries the icon's uID (1) and lParam the mouse message.
    ASSERT_TRUE(test::ClickTrayIcon(window_.GetSafeHwnd(), 1));
    ASSERT_TRUE(test::WaitUntil([&] { return !window_.Only({WM_USER + 100}).empty(); }));
    const auto callback = std::find_if(window_.seen.begin(), window_.seen.end(),
                                       [](const auto& r) { return r.message == WM_USER + 100; });
    EXPECT_EQ(callback->wParam, 1u);
    EXPECT_EQ(callback->lParam, static_cast<LPARAM>(WM_LBUTTONDOWN));

    ASSERT_TRUE(TrayIcon::Notify(NIM_DELETE, data));
    // Once the icon is deleted, a modify for the same uID fails because there is nothing left to
    // change.
    EXPECT_FALSE(TrayIcon::Notify(NIM_MODIFY, data));
    EXPECT_TRUE(test::TrayIcons().empty());
}

TEST_F(ShellTest, LayeredWindowShowsItsPictureAndLetsClicksThrough) {
    LayeredWindow shadow;
    ASSERT_TRUE(shadow.Create(window_.GetSafeHwnd()));
    Bitmap picture(10, 10);
    for (int y = 0; y < 10; ++y)
        for (int x = 0; x < 10; ++x) picture.SetPixel(x, y, 0xFF000000u);
    // The picture is opaque black and the constant opacity is 128, so the captured alpha should be
    // 128, give or take 1 for rounding. The window's origin comes from the point (200, 200) and
    // its size from the 10×10 picture.
    shadow.Update(picture, {200, 200}, 128);
    shadow.ShowWindow(SW_SHOWNA);
    EXPECT_EQ(shadow.GetWindowRect(), Rect::FromSize(200, 200, 10, 10));
    auto shot = CaptureWindow(shadow.GetSafeHwnd());
    ASSERT_TRUE(shot);
    EXPECT_NEAR(static_cast<int>(shot->Pixel(5, 5) >> 24), 128, 1);
    // Answering HTTRANSPARENT, together with WS_EX_TRANSPARENT, is what lets clicks fall through
    // to the windows beneath.
    EXPECT_EQ(shadow.SendMessage(WM_NCHITTEST), HTTRANSPARENT);
    EXPECT_TRUE(shadow.GetExStyle() & WS_EX_TRANSPARENT);
}

}  // namespace
}  // namespace plat
