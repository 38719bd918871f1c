#include <gtest/gtest.h>

#include "RecordingWindow.h"
#include "plat/ui/App.h"
#include "plat/ui/Button.h"
#include "plat/ui/DC.h"
#include "plat/ui/Dialog.h"
#include "plat/ui/Screenshot.h"
#include "plat/ui/Static.h"
#include "plat/ui/TestInput.h"

namespace plat {
namespace {

using testing::Recorded;
using testing::RecordingWindow;

// A dialog that runs `onInit` once its window exists and records its messages.
class ScriptedDialog : public Dialog {
public:
    using Dialog::Dialog;
    std::function<void(ScriptedDialog&)> onInit;
    std::vector<UINT> seen;
    int initCount = 0;

protected:
    bool OnInitDialog() override {
        ++initCount;
        if (onInit) onInit(*this);
        return true;
    }
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        seen.push_back(m);
        if (m == WM_USER + 1) {
            EndDialog(static_cast<int>(w));
            return 0;
        }
        return Dialog::WindowProc(m, w, l);
    }
};

class DialogTest : public ::testing::Test {
protected:
    void SetUp() override { InitWindowSystem(); }
};

TEST_F(DialogTest, ModalLoopReturnsTheEndCodeAndFreesTheOwner) {
    RecordingWindow owner;
    ASSERT_TRUE(owner.Create({"owner", WS_POPUP | WS_VISIBLE, 0, Rect::FromSize(0, 0, 100, 100)}));
    ScriptedDialog dialog(131, owner.GetSafeHwnd());
    bool ownerDisabledDuringLoop = false;
    const auto checkOwner = [&] { ownerDisabledDuringLoop = !owner.IsWindowEnabled(); };
    dialog.onInit = [&](ScriptedDialog& d) {
        d.PostMessage(WM_USER + 1, 42);
        d.Subclass([&](HWND, UINT m, WPARAM w, LPARAM l, const auto& next) {
            if (m == WM_USER + 1) checkOwner();
            return next(m, w, l);
        });
    };
    EXPECT_EQ(dialog.DoModal(), 42);
    EXPECT_TRUE(ownerDisabledDuringLoop);
    EXPECT_TRUE(owner.IsWindowEnabled());
    EXPECT_EQ(dialog.GetSafeHwnd(), 0u);
    EXPECT_EQ(dialog.initCount, 1);
    EXPECT_EQ(dialog.seen.front(), WM_NCCREATE);
}

TEST_F(DialogTest, CloseCancelsAndQuitEndsEveryLoopOnce) {
    ScriptedDialog closing(131);
    closing.onInit = [](ScriptedDialog& d) { d.PostMessage(WM_CLOSE); };
    EXPECT_EQ(closing.DoModal(), IDCANCEL);

    ScriptedDialog outer(131);
    ScriptedDialog inner(131);
    inner.onInit = [](ScriptedDialog&) { PostQuitMessage(7); };
    int innerResult = 0;
    outer.onInit = [&](ScriptedDialog& d) {
        d.PostMessage(WM_USER + 5);
        d.Subclass([&](HWND, UINT m, WPARAM w, LPARAM l, const auto& next) {
            if (m == WM_USER + 5) innerResult = inner.DoModal();
            return next(m, w, l);
        });
    };
    EXPECT_EQ(outer.DoModal(), 7);
    EXPECT_EQ(innerResult, 7);
    // The outermost loop took the quit: a new loop runs normally.
    ScriptedDialog after(131);
    after.onInit = [](ScriptedDialog& d) { d.PostMessage(WM_USER + 1, 3); };
    EXPECT_EQ(after.DoModal(), 3);
}

TEST_F(DialogTest, ModelessChildDialogGetsInitDialog) {
    DialogTemplate pageTemplate;
    pageTemplate.style = WS_CHILD;
    pageTemplate.size = {50, 40};
    RegisterDialogTemplate(130, pageTemplate);
    RecordingWindow parent;
    ASSERT_TRUE(parent.Create({"", WS_POPUP, 0, Rect::FromSize(0, 0, 100, 100)}));
    ScriptedDialog page(130);
    ASSERT_TRUE(page.CreateModeless(parent.GetSafeHwnd()));
    EXPECT_EQ(page.initCount, 1);
    EXPECT_EQ(page.GetClientRect(), Rect::FromSize(0, 0, 50, 40));
    EXPECT_EQ(page.GetParent(), parent.GetSafeHwnd());
}

TEST_F(DialogTest, ButtonClicksNotifyTheParentOnlyWhenReleasedInside) {
    RecordingWindow parent;
    ASSERT_TRUE(parent.Create({"", WS_POPUP | WS_VISIBLE, 0, Rect::FromSize(0, 0, 200, 100)}));
    Button button;
    ASSERT_TRUE(button.Create("OK", WS_VISIBLE, Rect::FromSize(10, 10, 80, 30), parent.GetSafeHwnd(), 1001));
    test::Click(parent.GetSafeHwnd(), {20, 20});
    test::MouseDown(parent.GetSafeHwnd(), {20, 20});
    test::MouseMove(parent.GetSafeHwnd(), {150, 80});
    test::MouseUp(parent.GetSafeHwnd(), {150, 80});
    std::vector<Recorded> commands;
    for (const auto& r : parent.seen) {
        if (r.message == WM_COMMAND) commands.push_back(r);
    }
    ASSERT_EQ(commands.size(), 1u);
    EXPECT_EQ(commands[0].wParam, MAKEWPARAM(1001, BN_CLICKED));
    EXPECT_EQ(static_cast<HWND>(commands[0].lParam), button.GetSafeHwnd());
}

// A button that draws itself from the reflected request, as the skin's buttons do.
class SelfDrawnButton : public Button {
public:
    std::vector<UINT> states;
    int clicks = 0;

protected:
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        if (m == OCM_DRAWITEM) {
            const auto* item = reinterpret_cast<const DRAWITEMSTRUCT*>(l);
            states.push_back(item->itemState);
            item->hDC->FillSolidRect(item->rcItem, (item->itemState & ODS_SELECTED) ? RGB(255, 0, 0) : RGB(0, 0, 255));
            return 1;
        }
        if (m == OCM_COMMAND && HIWORD(w) == BN_CLICKED) ++clicks;
        return Button::WindowProc(m, w, l);
    }
};

TEST_F(DialogTest, OwnerDrawnButtonDrawsThroughReflectedDrawItem) {
    RecordingWindow parent;
    ASSERT_TRUE(parent.Create({"", WS_POPUP | WS_VISIBLE, 0, Rect::FromSize(0, 0, 100, 50)}));
    SelfDrawnButton button;
    ASSERT_TRUE(button.Create("", WS_VISIBLE | BS_OWNERDRAW, Rect::FromSize(0, 0, 40, 20), parent.GetSafeHwnd(), 9));
    test::MouseDown(parent.GetSafeHwnd(), {5, 5});
    auto pressed = CaptureWindow(parent.GetSafeHwnd());
    test::MouseUp(parent.GetSafeHwnd(), {5, 5});
    auto released = CaptureWindow(parent.GetSafeHwnd());
    ASSERT_TRUE(pressed && released);
    EXPECT_EQ(pressed->Pixel(5, 5), 0xFFFF0000u);
    EXPECT_EQ(released->Pixel(5, 5), 0xFF0000FFu);
    ASSERT_GE(button.states.size(), 2u);
    EXPECT_TRUE(std::any_of(button.states.begin(), button.states.end(), [](UINT s) { return s & ODS_SELECTED; }));
    EXPECT_FALSE(button.states.back() & ODS_SELECTED);
    EXPECT_EQ(button.clicks, 1);
    EXPECT_FALSE(parent.Only({WM_DRAWITEM}).empty());
}

TEST_F(DialogTest, StaticNotifiesOnlyWithSsNotify) {
    RecordingWindow parent;
    ASSERT_TRUE(parent.Create({"", WS_POPUP | WS_VISIBLE, 0, Rect::FromSize(0, 0, 200, 50)}));
    Static plain, notifying;
    ASSERT_TRUE(plain.Create("plain", WS_VISIBLE, Rect::FromSize(0, 0, 50, 20), parent.GetSafeHwnd(), 1));
    ASSERT_TRUE(notifying.Create("link", WS_VISIBLE | SS_NOTIFY, Rect::FromSize(60, 0, 50, 20), parent.GetSafeHwnd(), 2));
    test::Click(parent.GetSafeHwnd(), {5, 5});
    test::Click(parent.GetSafeHwnd(), {65, 5});
    std::vector<WPARAM> commands;
    for (const auto& r : parent.seen) {
        if (r.message == WM_COMMAND) commands.push_back(r.wParam);
    }
    EXPECT_EQ(commands, (std::vector<WPARAM>{MAKEWPARAM(2, STN_CLICKED)}));
    EXPECT_EQ(parent.Only({WM_LBUTTONDOWN}).size(), 1u);  // the plain static let it through
}

}  // namespace
}  // namespace plat
