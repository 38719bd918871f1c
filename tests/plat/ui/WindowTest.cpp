#include <gtest/gtest.h>

#include <thread>

#include "RecordingWindow.h"
#include "plat/ui/App.h"
#include "plat/ui/TestInput.h"

namespace plat {
namespace {

using testing::RecordingWindow;

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { InitWindowSystem(); }

    void MakeTop(RecordingWindow& w, std::uint32_t style = WS_POPUP | WS_VISIBLE, std::uint32_t classStyle = 0) {
        ASSERT_TRUE(w.Create({"top", style, 0, Rect::FromSize(100, 100, 200, 150), 0, 0, classStyle}));
    }
};

TEST_F(WindowTest, CreationAndFirstPaintComeInWindowsOrder) {
    RecordingWindow w;
    MakeTop(w);
    EXPECT_NE(w.GetSafeHwnd(), 0u);
    EXPECT_EQ(Window::FromHandle(w.GetSafeHwnd()), &w);
    test::WaitUntil([&] { return !w.Only({WM_PAINT}).empty(); });
    EXPECT_EQ(w.Only({WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_ERASEBKGND, WM_PAINT}),
              (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_ERASEBKGND, WM_PAINT}));
    EXPECT_EQ(w.seen[2].message, WM_SIZE);
    EXPECT_EQ(w.seen[2].lParam, MAKELPARAM(200, 150));
}

TEST_F(WindowTest, RefusedCreationLeavesNoWindow) {
    for (const UINT refuse : {WM_NCCREATE, WM_CREATE}) {
        RecordingWindow w;
        w.handler = [refuse](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
            if (m == refuse) return refuse == WM_NCCREATE ? 0 : -1;
            return std::nullopt;
        };
        EXPECT_FALSE(w.Create({"", WS_POPUP, 0, Rect::FromSize(0, 0, 10, 10)}));
        EXPECT_EQ(w.GetSafeHwnd(), 0u);
    }
}

TEST_F(WindowTest, ClickProducesHitTestCursorAndButtonMessages) {
    struct Case {
        std::uint32_t classStyle;
        UINT secondPress;
    };
    for (const Case c : {Case{0, WM_LBUTTONDOWN}, Case{CS_DBLCLKS, WM_LBUTTONDBLCLK}}) {
        RecordingWindow w;
        MakeTop(w, WS_POPUP | WS_VISIBLE, c.classStyle);
        test::MouseMove(w.GetSafeHwnd(), {10, 20});
        test::DoubleClick(w.GetSafeHwnd(), {10, 20});
        const auto order = w.Only({WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP,
                                   WM_LBUTTONDBLCLK});
        const std::vector<UINT> expected{WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEMOVE,  WM_NCHITTEST,
                                         WM_SETCURSOR, WM_LBUTTONDOWN, WM_NCHITTEST, WM_SETCURSOR,
                                         WM_LBUTTONUP, WM_NCHITTEST, WM_SETCURSOR, c.secondPress,
                                         WM_NCHITTEST, WM_SETCURSOR, WM_LBUTTONUP};
        EXPECT_EQ(order, expected) << "class style " << c.classStyle;
        const auto down = std::find_if(w.seen.begin(), w.seen.end(), [](auto& r) { return r.message == WM_LBUTTONDOWN; });
        EXPECT_EQ(down->lParam, MAKELPARAM(10, 20));
        EXPECT_EQ(down->wParam & MK_LBUTTON, MK_LBUTTON);
    }
}

TEST_F(WindowTest, MouseLeaveOnlyAfterTracking) {
    RecordingWindow w;
    MakeTop(w);
    test::MouseMove(w.GetSafeHwnd(), {5, 5});
    test::MouseAway();
    EXPECT_TRUE(w.Only({WM_MOUSELEAVE}).empty());
    test::MouseMove(w.GetSafeHwnd(), {5, 5});
    w.TrackMouseLeave();
    test::MouseAway();
    test::MouseMove(w.GetSafeHwnd(), {6, 6});
    test::MouseAway();
    EXPECT_EQ(w.Only({WM_MOUSELEAVE}).size(), 1u);
}

TEST_F(WindowTest, CaptionHitMovesTheWindowWithTheMouse) {
    RecordingWindow w;
    w.handler = [](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_NCHITTEST) return HTCAPTION;
        return std::nullopt;
    };
    MakeTop(w);
    const Rect before = w.GetWindowRect();
    test::MouseDown(w.GetSafeHwnd(), {5, 5});
    test::MouseMove(w.GetSafeHwnd(), {25, 15});
    test::MouseUp(w.GetSafeHwnd(), {25, 15});
    test::Pump();
    const Rect after = w.GetWindowRect();
    EXPECT_EQ(after.left - before.left, 20);
    EXPECT_EQ(after.top - before.top, 10);
    EXPECT_TRUE(w.Only({WM_LBUTTONDOWN}).empty());
    EXPECT_FALSE(w.Only({WM_MOVE}).empty());
}

TEST_F(WindowTest, PostedMessagesFromAnotherThreadArriveInOrder) {
    RecordingWindow w;
    MakeTop(w);
    constexpr int kCount = 200;
    std::thread poster([hwnd = w.GetSafeHwnd()] {
        for (int i = 0; i < kCount; ++i) PostMessage(hwnd, WM_USER + 1, static_cast<WPARAM>(i), 0);
    });
    poster.join();
    ASSERT_TRUE(test::WaitUntil([&] { return w.Only({WM_USER + 1}).size() == kCount; }));
    int expected = 0;
    for (const auto& r : w.seen) {
        if (r.message == WM_USER + 1) {
            EXPECT_EQ(r.wParam, static_cast<WPARAM>(expected++));
        }
    }
}

TEST_F(WindowTest, PostedMessagesToAGoneWindowAreDropped) {
    auto w = std::make_unique<RecordingWindow>();
    MakeTop(*w);
    const HWND hwnd = w->GetSafeHwnd();
    int delivered = 0;
    RecordingWindow other;
    MakeTop(other);
    other.handler = [&](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER + 2) ++delivered;
        return std::nullopt;
    };
    EXPECT_TRUE(PostMessage(hwnd, WM_USER + 2));
    w.reset();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(PostMessage(hwnd, WM_USER + 2));
    EXPECT_TRUE(PostMessage(other.GetSafeHwnd(), WM_USER + 2));
    ASSERT_TRUE(test::WaitUntil([&] { return delivered == 1; }));
    test::Pump(20);
    EXPECT_EQ(delivered, 1);
}

TEST_F(WindowTest, SendMessageFromAnotherThreadRunsOnTheWindowThread) {
    RecordingWindow w;
    MakeTop(w);
    const auto uiThread = std::this_thread::get_id();
    bool ranOnUiThread = false;
    w.handler = [&](UINT m, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
        if (m != WM_USER + 3) return std::nullopt;
        ranOnUiThread = std::this_thread::get_id() == uiThread;
        return static_cast<LRESULT>(wParam * 2);
    };
    LRESULT answer = 0;
    bool done = false;
    std::thread sender([&, hwnd = w.GetSafeHwnd()] {
        answer = SendMessage(hwnd, WM_USER + 3, 21, 0);
        done = true;
    });
    test::WaitUntil([&] { return done; });
    sender.join();
    EXPECT_EQ(answer, 42);
    EXPECT_TRUE(ranOnUiThread);
}

TEST_F(WindowTest, WindowManagerCloseBecomesWmCloseAndTheWindowDecides) {
    RecordingWindow w;
    bool refuse = true;
    w.handler = [&](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_CLOSE && refuse) return 0;
        return std::nullopt;
    };
    MakeTop(w);
    RecordingWindow child;
    ASSERT_TRUE(child.Create({"", WS_CHILD | WS_VISIBLE, 0, Rect::FromSize(0, 0, 10, 10), w.GetSafeHwnd(), 7}));
    test::CloseFromWindowManager(w.GetSafeHwnd());
    EXPECT_TRUE(IsWindow(w.GetSafeHwnd()));
    refuse = false;
    const HWND childHwnd = child.GetSafeHwnd();
    EXPECT_EQ(w.GetDlgItem(7), childHwnd);
    test::CloseFromWindowManager(w.GetSafeHwnd());
    EXPECT_EQ(w.GetSafeHwnd(), 0u);
    EXPECT_FALSE(IsWindow(childHwnd));
    EXPECT_EQ(w.Only({WM_CLOSE, WM_DESTROY, WM_NCDESTROY}), (std::vector<UINT>{WM_CLOSE, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
    EXPECT_EQ(child.Only({WM_DESTROY, WM_NCDESTROY}), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
}

TEST_F(WindowTest, TimersTickWithTheirIdUntilKilled) {
    RecordingWindow w;
    MakeTop(w);
    ASSERT_TRUE(w.SetTimer(5, 10));
    ASSERT_TRUE(test::WaitUntil([&] { return w.Only({WM_TIMER}).size() >= 2; }));
    EXPECT_EQ(w.seen.back().wParam, 5u);
    EXPECT_TRUE(w.KillTimer(5));
    EXPECT_FALSE(w.KillTimer(5));
    const auto ticks = w.Only({WM_TIMER}).size();
    test::Pump(40);
    EXPECT_EQ(w.Only({WM_TIMER}).size(), ticks);
}

TEST_F(WindowTest, SubclassSeesMessagesFirstAndChainsOn) {
    RecordingWindow w;
    MakeTop(w);
    std::vector<std::string> order;
    w.handler = [&](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_USER + 4) order.push_back("window");
        return std::nullopt;
    };
    w.Subclass([&](HWND, UINT m, WPARAM wParam, LPARAM lParam, const auto& next) -> LRESULT {
        if (m != WM_USER + 4) return next(m, wParam, lParam);
        order.push_back("subclass");
        if (wParam == 1) return 99;  // swallowed
        return next(m, wParam, lParam);
    });
    EXPECT_EQ(w.SendMessage(WM_USER + 4, 1), 99);
    w.SendMessage(WM_USER + 4, 0);
    EXPECT_EQ(order, (std::vector<std::string>{"subclass", "subclass", "window"}));
}

TEST_F(WindowTest, KeysBecomeKeyDownAndCharWithUnicode) {
    RecordingWindow w;
    MakeTop(w);
    test::TypeText(w.GetSafeHwnd(), "a中");
    std::vector<WPARAM> chars;
    for (const auto& r : w.seen) {
        if (r.message == WM_CHAR) chars.push_back(r.wParam);
    }
    EXPECT_EQ(chars, (std::vector<WPARAM>{'a', 0x4E2D}));
    EXPECT_EQ(w.Only({WM_KEYDOWN, WM_CHAR, WM_KEYUP}),
              (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
}

TEST_F(WindowTest, GeometryStateAndTextRoundTrip) {
    RecordingWindow parent;
    MakeTop(parent);
    RecordingWindow child;
    ASSERT_TRUE(child.Create({"子窗口", WS_CHILD, 0, Rect::FromSize(10, 20, 30, 40), parent.GetSafeHwnd(), 3}));
    EXPECT_EQ(child.GetRectInParent(), Rect::FromSize(10, 20, 30, 40));
    EXPECT_EQ(child.GetClientRect(), Rect::FromSize(0, 0, 30, 40));
    EXPECT_EQ(child.GetWindowText(), "子窗口");
    EXPECT_FALSE(child.IsWindowVisible());
    child.ShowWindow(SW_SHOW);
    EXPECT_TRUE(child.IsWindowVisible());
    parent.ShowWindow(SW_HIDE);
    EXPECT_FALSE(child.IsWindowVisible());
    child.seen.clear();
    child.MoveWindow(Rect::FromSize(12, 20, 50, 40));
    EXPECT_EQ(child.Only({WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}),
              (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
    child.EnableWindow(false);
    EXPECT_FALSE(child.IsWindowEnabled());
    EXPECT_EQ(child.Only({WM_ENABLE}).size(), 1u);
    char small[4];
    EXPECT_EQ(child.SendMessage(WM_GETTEXT, sizeof small, reinterpret_cast<LPARAM>(small)), 3);
    EXPECT_STREQ(small, "子");
}

}  // namespace
}  // namespace plat
