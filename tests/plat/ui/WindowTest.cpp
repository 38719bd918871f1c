/*
 * Checks that Window delivers messages in Windows' order and with Windows' meaning, using
 * RecordingWindow's log and handler hook. It covers creation, mouse and keyboard input,
 * cross-thread posting and sending, close, minimise, timers, subclassing, style changes,
 * activation, hover and disabling. Input comes from the test:: helpers, which pump the message
 * loop; WaitUntil and Pump give queued messages a chance to run. SetUp initialises the window
 * system, and MakeTop builds a 200×150 top-level window at (100, 100) with the given style and
 * class style.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>
#include <tuple>

#include "RecordingWindow.h"
#include "plat/ui/App.h"
#include "plat/ui/Button.h"
#include "plat/ui/Edit.h"
#include "plat/ui/Screenshot.h"
#include "plat/ui/TestInput.h"

namespace plat {
namespace {

using testing::Recorded;
using testing::RecordingWindow;

class WindowTest : public ::testing::Test {
protected:
    void SetUp() override { InitWindowSystem(); }

    // ASSERT_TRUE inside this void helper returns only from the helper, so the calling test goes
    // on even when Create fails.
    void MakeTop(RecordingWindow& w, std::uint32_t style = WS_POPUP | WS_VISIBLE, std::uint32_t classStyle = 0) {
        ASSERT_TRUE(w.Create({"top", style, 0, Rect::FromSize(100, 100, 200, 150), 0, 0, classStyle}));
    }
};

TEST_F(WindowTest, CreationAndFirstPaintComeInWindowsOrder) {
    RecordingWindow w;
    MakeTop(w);
    EXPECT_NE(w.GetSafeHwnd(), 0u);
    EXPECT_EQ(Window::FromHandle(w.GetSafeHwnd()), &w);
    // WM_PAINT needs a turn of the message loop, so the test waits for it before checking the
    // order.
    test::WaitUntil([&] { return !w.Only({WM_PAINT}).empty(); });
    EXPECT_EQ(w.Only({WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_ERASEBKGND, WM_PAINT}),
              (std::vector<UINT>{WM_NCCREATE, WM_CREATE, WM_SIZE, WM_MOVE, WM_SHOWWINDOW, WM_ERASEBKGND, WM_PAINT}));
    // seen is indexed directly, so WM_SIZE must be the third message of everything recorded, not
    // just of the filtered list. Its lParam packs width 200 in the low word and height 150 in the
    // high word.
    EXPECT_EQ(w.seen[2].message, WM_SIZE);
    EXPECT_EQ(w.seen[2].lParam, MAKELPARAM(200, 150));
}

TEST_F(WindowTest, RefusedCreationLeavesNoWindow) {
    // WM_NCCREATE refuses with 0 and WM_CREATE with -1. Either one makes Create return false and
    // leaves no handle.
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
    // Without CS_DBLCLKS, the second press of a double click arrives as a plain WM_LBUTTONDOWN;
    // with CS_DBLCLKS it becomes WM_LBUTTONDBLCLK.
    for (const Case c : {Case{0, WM_LBUTTONDOWN}, Case{CS_DBLCLKS, WM_LBUTTONDBLCLK}}) {
        RecordingWindow w;
        MakeTop(w, WS_POPUP | WS_VISIBLE, c.classStyle);
        test::MouseMove(w.GetSafeHwnd(), {10, 20});
        test::DoubleClick(w.GetSafeHwnd(), {10, 20});
        const auto order = w.Only({WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEMOVE, WM_LBUTTONDOWN, WM_LBUTTONUP,
                                   WM_LBUTTONDBLCLK});
        // The expected sequence is a move followed by press, release, press and release. Each
        // mouse message comes after its own WM_NCHITTEST and WM_SETCURSOR.
        const std::vector<UINT> expected{WM_NCHITTEST, WM_SETCURSOR, WM_MOUSEMOVE,  WM_NCHITTEST,
                                         WM_SETCURSOR, WM_LBUTTONDOWN, WM_NCHITTEST, WM_SETCURSOR,
                                         WM_LBUTTONUP, WM_NCHITTEST, WM_SETCURSOR, c.secondPress,
                                         WM_NCHITTEST, WM_SETCURSOR, WM_LBUTTONUP};
        EXPECT_EQ(order, expected) << "class style " << c.classStyle;
        const auto down = std::find_if(w.seen.begin(), w.seen.end(), [](auto& r) { return r.message == WM_LBUTTONDOWN; });
        EXPECT_EQ(down->lParam, MAKELPARAM(10, 20));
        // The first press carries the client point (10, 20), and its wParam includes MK_LBUTTON.
        EXPECT_EQ(down->wParam & MK_LBUTTON, MK_LBUTTON);
    }
}

TEST_F(WindowTest, MouseLeaveOnlyAfterTracking) {
    RecordingWindow w;
    MakeTop(w);
    test::MouseMove(w.GetSafeHwnd(), {5, 5});
    test::MouseAway();
    // An untracked leave produces no WM_MOUSELEAVE.
    EXPECT_TRUE(w.Only({WM_MOUSELEAVE}).empty());
    test::MouseMove(w.GetSafeHwnd(), {5, 5});
    w.TrackMouseLeave();
    test::MouseAway();
    test::MouseMove(w.GetSafeHwnd(), {6, 6});
    test::MouseAway();
    // Tracking ends with the one WM_MOUSELEAVE it produces, so the second leave, which is not
    // tracked, adds nothing.
    EXPECT_EQ(w.Only({WM_MOUSELEAVE}).size(), 1u);
}

TEST_F(WindowTest, CaptionHitMovesTheWindowWithTheMouse) {
    RecordingWindow w;
    // The whole window reports HTCAPTION, so a press starts a move rather than reaching the client
    // as a button message.
    w.handler = [](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        if (m == WM_NCHITTEST) return HTCAPTION;
        return std::nullopt;
    };
    MakeTop(w);
    const Rect before = w.GetWindowRect();
    test::MouseDown(w.GetSafeHwnd(), {5, 5});
    test::MouseMove(w.GetSafeHwnd(), {25, 15});
    test::MouseUp(w.GetSafeHwnd(), {25, 15});
    // The pump lets the move finish. The window then follows the mouse delta of (20, 10) and
    // receives WM_MOVE.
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
    // Only the handle crosses to the other thread. wParam carries the sequence number, so the loop
    // below requires 0 to 199 in posting order.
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
    // This message is queued for w before w is destroyed. It must be dropped, not handed to
    // another window, so delivered must stay at 1.
    EXPECT_TRUE(PostMessage(hwnd, WM_USER + 2));
    // Destroying the C++ object destroys its window, so the handle stops being valid.
    w.reset();
    EXPECT_FALSE(IsWindow(hwnd));
    EXPECT_FALSE(PostMessage(hwnd, WM_USER + 2));
    EXPECT_TRUE(PostMessage(other.GetSafeHwnd(), WM_USER + 2));
    ASSERT_TRUE(test::WaitUntil([&] { return delivered == 1; }));
    // The extra 20 ms of pumping gives a stray delivery time to show up before the count is
    // checked.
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
        // The answer is 21 * 2 = 42, and the cross-thread sender receives it as SendMessage's
        // result.
        return static_cast<LRESULT>(wParam * 2);
    };
    LRESULT answer = 0;
    bool done = false;
    std::thread sender([&, hwnd = w.GetSafeHwnd()] {
        answer = SendMessage(hwnd, WM_USER + 3, 21, 0);
        done = true;
    });
    // The UI thread handles the send while WaitUntil runs. Calling join first would block the very
    // thread the handler has to run on.
    test::WaitUntil([&] { return done; });
    sender.join();
    EXPECT_EQ(answer, 42);
    EXPECT_TRUE(ranOnUiThread);
}

TEST_F(WindowTest, WindowManagerCloseBecomesWmCloseAndTheWindowDecides) {
    RecordingWindow w;
    bool refuse = true;
    w.handler = [&](UINT m, WPARAM, LPARAM) -> std::optional<LRESULT> {
        // Returning 0 from WM_CLOSE refuses the close. Default processing, once refuse is false,
        // destroys the window.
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
    // The child is found by its control id 7, and its handle is kept because the child object
    // loses it on destruction.
    EXPECT_EQ(w.GetDlgItem(7), childHwnd);
    test::CloseFromWindowManager(w.GetSafeHwnd());
    EXPECT_EQ(w.GetSafeHwnd(), 0u);
    EXPECT_FALSE(IsWindow(childHwnd));
    // One WM_CLOSE is refused and one accepted; destruction then reaches the parent and the child,
    // each getting WM_DESTROY and WM_NCDESTROY.
    EXPECT_EQ(w.Only({WM_CLOSE, WM_DESTROY, WM_NCDESTROY}), (std::vector<UINT>{WM_CLOSE, WM_CLOSE, WM_DESTROY, WM_NCDESTROY}));
    EXPECT_EQ(child.Only({WM_DESTROY, WM_NCDESTROY}), (std::vector<UINT>{WM_DESTROY, WM_NCDESTROY}));
}

TEST_F(WindowTest, TimersTickWithTheirIdUntilKilled) {
    RecordingWindow w;
    MakeTop(w);
    ASSERT_TRUE(w.SetTimer(5, 10));
    ASSERT_TRUE(test::WaitUntil([&] { return w.Only({WM_TIMER}).size() >= 2; }));
    // seen.back() is read right after the wait, so this expects the latest message to be a tick
    // whose wParam is the timer id 5.
    EXPECT_EQ(w.seen.back().wParam, 5u);
    EXPECT_TRUE(w.KillTimer(5));
    // The second KillTimer fails because the timer is already gone. The 40 ms pump then shows that
    // no tick comes after the kill.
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
    // The subclass procedure runs before WindowProc, and next passes a message on down the chain.
    // With wParam 1 it returns 99 without reaching the window; with 0 both see it.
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
    // Each character gives WM_KEYDOWN, WM_CHAR and WM_KEYUP.
    test::TypeText(w.GetSafeHwnd(), "a中");
    std::vector<WPARAM> chars;
    for (const auto& r : w.seen) {
        if (r.message == WM_CHAR) chars.push_back(r.wParam);
    }
    // The second character arrives as one WM_CHAR carrying its code point, not as separate UTF-8
    // bytes.
    EXPECT_EQ(chars, (std::vector<WPARAM>{'a', 0x4E2D}));
    EXPECT_EQ(w.Only({WM_KEYDOWN, WM_CHAR, WM_KEYUP}),
              (std::vector<UINT>{WM_KEYDOWN, WM_CHAR, WM_KEYUP, WM_KEYDOWN, WM_CHAR, WM_KEYUP}));
}

TEST_F(WindowTest, GeometryStateAndTextRoundTrip) {
    RecordingWindow parent;
    MakeTop(parent);
    RecordingWindow child;
    // The child is created without WS_VISIBLE, so it starts hidden. Its rectangle is relative to
    // the parent, and its client rectangle starts at 0, 0.
    ASSERT_TRUE(child.Create({"子窗口", WS_CHILD, 0, Rect::FromSize(10, 20, 30, 40), parent.GetSafeHwnd(), 3}));
    EXPECT_EQ(child.GetRectInParent(), Rect::FromSize(10, 20, 30, 40));
    EXPECT_EQ(child.GetClientRect(), Rect::FromSize(0, 0, 30, 40));
    EXPECT_EQ(child.GetWindowText(), "子窗口");
    EXPECT_FALSE(child.IsWindowVisible());
    child.ShowWindow(SW_SHOW);
    EXPECT_TRUE(child.IsWindowVisible());
    parent.ShowWindow(SW_HIDE);
    // A shown child counts as invisible once its parent is hidden.
    EXPECT_FALSE(child.IsWindowVisible());
    child.seen.clear();
    // Moving and widening sends WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE and WM_SIZE, in
    // that order.
    child.MoveWindow(Rect::FromSize(12, 20, 50, 40));
    EXPECT_EQ(child.Only({WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}),
              (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED, WM_MOVE, WM_SIZE}));
    child.EnableWindow(false);
    EXPECT_FALSE(child.IsWindowEnabled());
    EXPECT_EQ(child.Only({WM_ENABLE}).size(), 1u);
    // The 4-byte buffer holds 3 bytes plus a terminator. The first character is three UTF-8 bytes,
    // so it fits whole and WM_GETTEXT returns 3.
    char small[4];
    EXPECT_EQ(child.SendMessage(WM_GETTEXT, sizeof small, reinterpret_cast<LPARAM>(small)), 3);
    EXPECT_STREQ(small, "子");
}


// One log across windows, for the order in which several windows hear of something.
struct Heard {
    HWND hwnd;
    UINT message;
    WPARAM wParam;
    LPARAM lParam;
    // The defaulted == compares all four fields, which both EXPECT_EQ and std::count rely on.
    bool operator==(const Heard&) const = default;
};

// Listen replaces any handler w already had. The wanted ids are copied because the initializer
// list's array ends with the call; w and log are captured by reference and must outlive the
// handler.
void Listen(RecordingWindow& w, std::vector<Heard>& log, std::initializer_list<UINT> messages) {
    const std::vector<UINT> wanted(messages);
    w.handler = [&w, &log, wanted](UINT m, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
        if (std::find(wanted.begin(), wanted.end(), m) != wanted.end()) log.push_back({w.GetSafeHwnd(), m, wParam, lParam});
        return std::nullopt;
    };
}

TEST_F(WindowTest, ActivationMessagesComeInWindowsOrder) {
    std::vector<Heard> log;
    RecordingWindow a;
    RecordingWindow b;
    MakeTop(a);
    ASSERT_TRUE(test::WaitUntil([&] { return GetActiveWindow() == a.GetSafeHwnd(); }));
    // The listeners are attached before b exists, so everything b hears while it is created is
    // logged. a's own activation happened before Listen and is not logged.
    Listen(a, log, {WM_ACTIVATE, WM_NCACTIVATE, WM_ACTIVATEAPP});
    Listen(b, log, {WM_ACTIVATE, WM_NCACTIVATE, WM_ACTIVATEAPP});
    MakeTop(b);
    ASSERT_TRUE(test::WaitUntil([&] { return GetActiveWindow() == b.GetSafeHwnd(); }));
    const HWND ha = a.GetSafeHwnd();
    const HWND hb = b.GetSafeHwnd();
    // The old window is told first, WM_NCACTIVATE then WM_ACTIVATE, with the other window's handle
    // in lParam. The new window follows in the same order.
    EXPECT_EQ(log, (std::vector<Heard>{{ha, WM_NCACTIVATE, 0, 0},
                                       {ha, WM_ACTIVATE, WA_INACTIVE, static_cast<LPARAM>(hb)},
                                       {hb, WM_NCACTIVATE, 1, 0},
                                       {hb, WM_ACTIVATE, WA_ACTIVE, static_cast<LPARAM>(ha)}}));

    // Another program takes over: the active window first, then every top-level window.
    log.clear();
    // The window taking over belongs to no window of this program, so lParam is 0. Each top-level
    // window gets exactly one WM_ACTIVATEAPP with wParam 0.
    test::ActivateOtherApplication();
    ASSERT_GE(log.size(), 4u);
    EXPECT_EQ(log[0], (Heard{hb, WM_NCACTIVATE, 0, 0}));
    EXPECT_EQ(log[1], (Heard{hb, WM_ACTIVATE, WA_INACTIVE, 0}));
    EXPECT_EQ(std::count(log.begin(), log.end(), Heard{ha, WM_ACTIVATEAPP, 0, 0}), 1);
    EXPECT_EQ(std::count(log.begin(), log.end(), Heard{hb, WM_ACTIVATEAPP, 0, 0}), 1);

    // And back: the program first, then the window.
    log.clear();
    // Coming back, both windows hear WM_ACTIVATEAPP first, in an order left open. Each is expected
    // to carry 1, which is checked only through the sum of 2.
    a.SetForegroundWindow();
    ASSERT_TRUE(test::WaitUntil([&] { return GetActiveWindow() == ha; }));
    ASSERT_EQ(log.size(), 4u);
    EXPECT_EQ(log[0].message, WM_ACTIVATEAPP);
    EXPECT_EQ(log[1].message, WM_ACTIVATEAPP);
    EXPECT_EQ(log[0].wParam + log[1].wParam, 2u);
    EXPECT_EQ(log[2], (Heard{ha, WM_NCACTIVATE, 1, 0}));
    EXPECT_EQ(log[3], (Heard{ha, WM_ACTIVATE, WA_ACTIVE, 0}));
}

TEST_F(WindowTest, WindowManagerMinimiseAndRestoreAskTheWindowFirst) {
    struct Case {
        const char* name;
        // What the window procedure does with WM_SYSCOMMAND; nullopt: default processing.
        std::function<std::optional<LRESULT>(RecordingWindow&, WPARAM)> onSysCommand;
        bool minimised;
    };
    // Three cases: default processing minimises; a handler that minimises by itself also counts as
    // minimised; a handler that returns 0 without acting refuses.
    const Case cases[] = {
        {"default processing", [](RecordingWindow&, WPARAM) { return std::nullopt; }, true},
        {"its own branch", [](RecordingWindow& w, WPARAM command) -> std::optional<LRESULT> {
             w.ShowWindow(command == SC_MINIMIZE ? SW_SHOWMINIMIZED : SW_RESTORE);
             return 0;
         }, true},
        {"refused", [](RecordingWindow&, WPARAM) -> std::optional<LRESULT> { return 0; }, false},
    };
    for (const Case& c : cases) {
        RecordingWindow w;
        // c and w are captured by reference, and both outlive w's handler within one iteration.
        w.handler = [&](UINT m, WPARAM wParam, LPARAM) -> std::optional<LRESULT> {
            return m == WM_SYSCOMMAND ? c.onSysCommand(w, wParam) : std::nullopt;
        };
        MakeTop(w);
        test::MinimizeFromWindowManager(w.GetSafeHwnd());
        EXPECT_EQ(w.IsIconic(), c.minimised) << c.name;
        std::vector<WPARAM> sizes;
        for (const auto& r : w.seen) {
            if (r.message == WM_SIZE) sizes.push_back(r.wParam);
        }
        // A minimise must produce exactly one WM_SIZE with SIZE_MINIMIZED, and a refused one none.
        EXPECT_EQ(std::count(sizes.begin(), sizes.end(), SIZE_MINIMIZED), c.minimised ? 1 : 0) << c.name;
        // A refused minimise was undone on screen, so the next one is a change again.
        w.seen.clear();
        if (c.minimised) test::RestoreFromWindowManager(w.GetSafeHwnd());
        else test::MinimizeFromWindowManager(w.GetSafeHwnd());
        const auto syscommand = std::find_if(w.seen.begin(), w.seen.end(), [](auto& r) { return r.message == WM_SYSCOMMAND; });
        ASSERT_NE(syscommand, w.seen.end()) << c.name;
        // The second step also asks the window first, through WM_SYSCOMMAND, and either way the
        // window ends up not iconic.
        EXPECT_EQ(syscommand->wParam, c.minimised ? SC_RESTORE : SC_MINIMIZE) << c.name;
        EXPECT_FALSE(w.IsIconic()) << c.name;
    }
}

TEST_F(WindowTest, StyleChangesAreAnnouncedAndCanBeAdjusted) {
    RecordingWindow w;
    MakeTop(w, WS_POPUP | WS_VISIBLE | WS_CAPTION);
    std::vector<std::tuple<UINT, WPARAM, STYLESTRUCT>> notes;
    w.handler = [&](UINT m, WPARAM wParam, LPARAM lParam) -> std::optional<LRESULT> {
        if (m != WM_STYLECHANGING && m != WM_STYLECHANGED) return std::nullopt;
        auto* change = reinterpret_cast<STYLESTRUCT*>(lParam);
        notes.emplace_back(m, wParam, *change);
        // wParam tells which style is changing. Only the GWL_STYLE change is adjusted, by adding
        // WS_MINIMIZEBOX to the style about to be set.
        if (m == WM_STYLECHANGING && wParam == static_cast<WPARAM>(GWL_STYLE)) change->styleNew |= WS_MINIMIZEBOX;
        return 0;
    };
    const std::uint32_t before = w.GetStyle();
    EXPECT_TRUE(w.ModifyStyle(WS_CAPTION, WS_DISABLED | WS_THICKFRAME));
    // The expected style drops WS_CAPTION, adds WS_THICKFRAME from the request and adds
    // WS_MINIMIZEBOX from the handler's adjustment.
    const std::uint32_t after = (before & ~WS_CAPTION) | WS_THICKFRAME | WS_MINIMIZEBOX;
    EXPECT_EQ(w.GetStyle(), after);  // WS_DISABLED only follows EnableWindow
    EXPECT_TRUE(w.IsWindowEnabled());
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(std::get<0>(notes[0]), WM_STYLECHANGING);
    EXPECT_EQ(std::get<1>(notes[0]), static_cast<WPARAM>(GWL_STYLE));
    EXPECT_EQ(std::get<2>(notes[0]).styleOld, before);
    EXPECT_EQ(std::get<0>(notes[1]), WM_STYLECHANGED);
    // WM_STYLECHANGED reports the adjusted style, not the one originally requested.
    EXPECT_EQ(std::get<2>(notes[1]).styleNew, after);

    notes.clear();
    // WS_THICKFRAME is already set, so ModifyStyle returns false.
    EXPECT_FALSE(w.ModifyStyle(0, WS_THICKFRAME));  // nothing changes: nothing is sent
    EXPECT_TRUE(notes.empty());
    w.seen.clear();
    // With SWP_FRAMECHANGED, an extended-style change also goes through WM_WINDOWPOSCHANGING and
    // WM_WINDOWPOSCHANGED.
    EXPECT_TRUE(w.ModifyStyleEx(0, WS_EX_TOOLWINDOW, SWP_FRAMECHANGED));
    ASSERT_EQ(notes.size(), 2u);
    EXPECT_EQ(std::get<1>(notes[1]), static_cast<WPARAM>(GWL_EXSTYLE));
    EXPECT_EQ(std::get<2>(notes[1]).styleNew, static_cast<std::uint32_t>(WS_EX_TOOLWINDOW));
    EXPECT_EQ(w.GetExStyle(), static_cast<std::uint32_t>(WS_EX_TOOLWINDOW));
    EXPECT_EQ(w.Only({WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}), (std::vector<UINT>{WM_WINDOWPOSCHANGING, WM_WINDOWPOSCHANGED}));
}

TEST_F(WindowTest, HoverComesOnceAfterTheMouseRests) {
    RecordingWindow w;
    MakeTop(w);
    test::MouseMove(w.GetSafeHwnd(), {10, 10});
    // Hover tracking starts with a 30 ms time.
    w.TrackMouseEvent(TME_HOVER, 30);
    test::Pump(10);
    test::MouseMove(w.GetSafeHwnd(), {11, 11});  // inside the hover box: the time goes on
    // The second argument raises the wait limit to 1000 ms.
    ASSERT_TRUE(test::WaitUntil([&] { return !w.Only({WM_MOUSEHOVER}).empty(); }, 1000));
    const auto hover = std::find_if(w.seen.begin(), w.seen.end(), [](auto& r) { return r.message == WM_MOUSEHOVER; });
    // The hover reports (10, 10) even though the mouse last moved to (11, 11).
    EXPECT_EQ(hover->lParam, MAKELPARAM(10, 10));
    test::Pump(80);
    EXPECT_EQ(w.Only({WM_MOUSEHOVER}).size(), 1u);  // tracking ended with the message

    // Leaving before the time is up ends it without a hover.
    w.TrackMouseEvent(TME_HOVER | TME_LEAVE, 30);
    // Leaving before the 30 ms are up ends tracking with a WM_MOUSELEAVE and no hover.
    test::MouseAway();
    test::Pump(80);
    EXPECT_EQ(w.Only({WM_MOUSEHOVER}).size(), 1u);
    EXPECT_EQ(w.Only({WM_MOUSELEAVE}).size(), 1u);
}

// Pixel equality of two captures.
bool SamePixels(const Bitmap& a, const Bitmap& b) {
    // Two bitmaps of different sizes are never equal; otherwise every pixel is compared.
    if (a.Width() != b.Width() || a.Height() != b.Height()) return false;
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            if (a.Pixel(x, y) != b.Pixel(x, y)) return false;
        }
    }
    return true;
}

TEST_F(WindowTest, DisablingATopLevelWindowNeitherGreysItsControlsNorLetsInputThrough) {
    RecordingWindow top;
    MakeTop(top);
    Edit edit;
    ASSERT_TRUE(edit.Create("text", WS_VISIBLE | WS_TABSTOP, Rect::FromSize(10, 10, 120, 24), top.GetSafeHwnd(), 5));
    Button button;
    ASSERT_TRUE(button.Create("OK", WS_VISIBLE | WS_TABSTOP, Rect::FromSize(10, 50, 80, 26), top.GetSafeHwnd(), 6));
    // This capture is the reference for checking that disabling changes nothing on screen.
    auto before = CaptureWindow(top.GetSafeHwnd());
    ASSERT_TRUE(before);

    top.EnableWindow(false);
    EXPECT_FALSE(top.IsWindowEnabled());
    EXPECT_TRUE(edit.IsWindowEnabled());  // a child's state stays its own
    EXPECT_TRUE(button.IsWindowEnabled());
    auto during = CaptureWindow(top.GetSafeHwnd());
    ASSERT_TRUE(during);
    EXPECT_TRUE(SamePixels(*before, *during));

    // The point (20, 60) lies on the button (10 to 90 across, 50 to 76 down). While the top window
    // is disabled, the click yields no WM_COMMAND and typing leaves the edit's text unchanged.
    test::Click(top.GetSafeHwnd(), {20, 60});
    edit.SetFocus();
    test::TypeText(edit.GetSafeHwnd(), "x");
    EXPECT_TRUE(top.Only({WM_COMMAND}).empty());
    EXPECT_EQ(edit.GetWindowText(), "text");
    EXPECT_TRUE(top.Only({WM_LBUTTONDOWN}).empty());

    top.EnableWindow(true);
    test::Click(top.GetSafeHwnd(), {20, 60});
    // Once the top window is enabled again, the same click reaches the button, which reports one
    // WM_COMMAND to its parent.
    EXPECT_EQ(top.Only({WM_COMMAND}).size(), 1u);
}

TEST_F(WindowTest, DisablingAWindowForAMomentRepaintsNoChild) {
    // What a tab strip does while it shows one page and hides the others.
    RecordingWindow top;
    MakeTop(top);
    RecordingWindow page;
    ASSERT_TRUE(page.Create({"", WS_CHILD | WS_VISIBLE, 0, Rect::FromSize(0, 0, 100, 100), top.GetSafeHwnd(), 1}));
    Edit edit;
    ASSERT_TRUE(edit.Create("text", WS_VISIBLE, Rect::FromSize(10, 10, 80, 24), page.GetSafeHwnd(), 2));
    ASSERT_TRUE(test::WaitUntil([&] { return !page.Only({WM_PAINT}).empty(); }));
    // Five pump rounds give queued paints time to run before anything is counted.
    const auto settle = [] {
        for (int round = 0; round < 5; ++round) test::Pump();
    };
    settle();  // the edit paints once more with its parent's colours
    int editPaints = 0;
    // The paint counter is installed only after settling, so it sees only paints caused by the
    // disable and enable.
    edit.Subclass([&](HWND, UINT m, WPARAM w, LPARAM l, const auto& next) {
        if (m == WM_PAINT) ++editPaints;
        return next(m, w, l);
    });
    page.seen.clear();
    top.EnableWindow(false);
    top.EnableWindow(true);
    settle();
    // Briefly disabling and re-enabling the top window sends two WM_ENABLE to it alone. The page
    // hears nothing, and the edit does not repaint.
    EXPECT_TRUE(page.Only({WM_PAINT, WM_ENABLE}).empty());
    EXPECT_EQ(editPaints, 0);
    EXPECT_EQ(top.Only({WM_ENABLE}).size(), 2u);
}

TEST_F(WindowTest, NoNativeIdWithoutX11) {
    RecordingWindow w;
    MakeTop(w);
    EXPECT_EQ(w.NativeWindowId(), 0u);  // the offscreen platform has no X windows
    RecordingWindow gone;
    // A window that was never created also reports 0.
    EXPECT_EQ(gone.NativeWindowId(), 0u);
}

TEST_F(WindowTest, MouseInputOverADisabledChildGoesToItsParent) {
    RecordingWindow top;
    MakeTop(top);
    RecordingWindow child;
    ASSERT_TRUE(child.Create({"", WS_CHILD | WS_VISIBLE, 0, Rect::FromSize(20, 30, 50, 40), top.GetSafeHwnd(), 1}));
    child.EnableWindow(false);
    top.seen.clear();
    // The point (25, 35) lies inside the disabled child, which spans 20 to 70 across and 30 to 70
    // down. The press and release go to the parent instead.
    test::Click(top.GetSafeHwnd(), {25, 35});
    EXPECT_TRUE(child.Only({WM_LBUTTONDOWN, WM_LBUTTONUP}).empty());
    const auto down = std::find_if(top.seen.begin(), top.seen.end(), [](auto& r) { return r.message == WM_LBUTTONDOWN; });
    ASSERT_NE(down, top.seen.end());
    EXPECT_EQ(down->lParam, MAKELPARAM(25, 35));  // in the parent's client coordinates
    EXPECT_EQ(top.Only({WM_LBUTTONUP}).size(), 1u);
}

}  // namespace
}  // namespace plat
