// The window platform on a real X server (a private Xvfb, no window manager): what only X11
// gives, a native window id other programs can use and the stacking of top-level windows.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <memory>
#include <vector>

#include "RecordingWindow.h"
#include "plat/ui/App.h"
#include "plat/ui/LayeredWindow.h"
#include "plat/ui/TestInput.h"

#include "support/PrivateDisplay.h"

// Last: Xlib's macros clash with names in the headers above.
#include <X11/Xlib.h>
#include <X11/Xutil.h>

namespace plat {
namespace {

using testing::RecordingWindow;

// One X server for the process; the window system starts on it (xcb), whatever CTest says.
class X11Environment : public ::testing::Environment {
public:
    // Runs once before any test. If PrivateDisplay cannot start a server, Get() is null and
    // nothing else is set, so every test skips in its own SetUp. Otherwise DISPLAY is pointed at
    // the private server, the xcb platform is forced and WAYLAND_DISPLAY is removed before
    // InitWindowSystem, so the window system can only reach this server.
    void SetUp() override {
        display_ = std::make_unique<::test::PrivateDisplay>();
        if (!display_->Get()) return;
        setenv("DISPLAY", display_->Name().c_str(), 1);
        setenv("QT_QPA_PLATFORM", "xcb", 1);
        unsetenv("WAYLAND_DISPLAY");
        InitWindowSystem();
    }
    // Releasing the display here ends the private server after the last test; X() returns null
    // from then on.
    void TearDown() override { display_.reset(); }
    // Null in two cases: no server could be started, or TearDown has already run.
    static Display* X() { return display_ ? display_->Get() : nullptr; }

private:
    // Static so the environment and every fixture share the one display; inline so it needs no
    // definition outside the class.
    static inline std::unique_ptr<::test::PrivateDisplay> display_;
};

// Registering during static initialisation makes the environment exist before any test runs.
// GoogleTest takes ownership of the object, and the returned pointer is kept only so the call
// happens at all.
[[maybe_unused]] const auto* const kEnvironment = ::testing::AddGlobalTestEnvironment(new X11Environment);

class X11WindowTest : public ::testing::Test {
protected:
    void SetUp() override {
        // Skipping rather than failing keeps machines without Xvfb green.
        if (!X11Environment::X()) GTEST_SKIP() << "no Xvfb to run a private display";
    }
    Display* X() const { return X11Environment::X(); }

    // The root's children, bottom first.
    std::vector<::Window> Stack() const {
        ::Window root = 0, parent = 0;
        ::Window* children = nullptr;
        unsigned count = 0;
        // XSync waits until the server has handled every request sent so far, so the tree includes
        // the window system's latest restacking. XQueryTree lists children bottom to top. Xlib
        // allocates the array, hence the XFree. If the query fails, the result is an empty vector.
        XSync(X(), False);
        std::vector<::Window> out;
        if (XQueryTree(X(), DefaultRootWindow(X()), &root, &parent, &children, &count)) {
            out.assign(children, children + count);
            XFree(children);
        }
        return out;
    }
    // Whether `lower` lies directly below `upper` among the mapped windows.
    bool DirectlyBelow(::Window lower, ::Window upper) const {
        // Only viewable windows count, so an unmapped window between two mapped ones does not
        // break their adjacency.
        std::vector<::Window> mapped;
        for (const ::Window w : Stack()) {
            XWindowAttributes a;
            if (XGetWindowAttributes(X(), w, &a) && a.map_state == IsViewable) mapped.push_back(w);
        }
        const auto at = std::find(mapped.begin(), mapped.end(), lower);
        // Example: mapped [a, shadow, owner, other] gives at = index 1 and index 2 == owner, so
        // the result is true. If lower is last or absent, the result is false.
        return at != mapped.end() && at + 1 != mapped.end() && *(at + 1) == upper;
    }
};

TEST_F(X11WindowTest, NativeIdIsAnXWindowThatAnotherClientCanPutItsWindowIn) {
    RecordingWindow top;
    ASSERT_TRUE(top.Create({"top", WS_POPUP | WS_VISIBLE, 0, Rect::FromSize(10, 10, 300, 200)}));
    RecordingWindow page;
    ASSERT_TRUE(page.Create({"", WS_CHILD | WS_VISIBLE, 0, Rect::FromSize(20, 30, 200, 120), top.GetSafeHwnd(), 1}));
    const std::uint32_t topId = top.NativeWindowId();
    const std::uint32_t pageId = page.NativeWindowId();
    ASSERT_NE(topId, 0u);
    ASSERT_NE(pageId, 0u);
    // A second call returns the same id rather than creating another window.
    EXPECT_EQ(top.NativeWindowId(), topId);  // made once
    // Pump lets the window system send its pending requests; XSync then makes the server's state
    // current before it is queried.
    test::Pump(50);
    XSync(X(), False);

    XWindowAttributes attributes;
    // X reports geometry relative to the parent, so the child's (20, 30) is measured from top's
    // origin.
    ASSERT_TRUE(XGetWindowAttributes(X(), pageId, &attributes));
    EXPECT_EQ(attributes.x, 20);
    EXPECT_EQ(attributes.y, 30);
    EXPECT_EQ(attributes.width, 200);
    EXPECT_EQ(attributes.height, 120);
    ::Window root = 0, parent = 0;
    ::Window* children = nullptr;
    unsigned count = 0;
    ASSERT_TRUE(XQueryTree(X(), pageId, &root, &parent, &children, &count));
    // XQueryTree allocates the children array even when only the parent is wanted.
    if (children) XFree(children);
    EXPECT_EQ(parent, topId);

    // What the engine does with the id: a window of its own inside the page.
    const ::Window foreign = XCreateSimpleWindow(X(), pageId, 0, 0, 50, 40, 0, 0, 0xFF0000);
    XMapWindow(X(), foreign);
    XSync(X(), False);
    ASSERT_TRUE(XQueryTree(X(), foreign, &root, &parent, &children, &count));
    if (children) XFree(children);
    EXPECT_EQ(parent, pageId);
    // Destroying and syncing here means the foreign window is gone before page is torn down at
    // scope exit.
    XDestroyWindow(X(), foreign);
    XSync(X(), False);
}

TEST_F(X11WindowTest, AWindowWithoutASizingBorderAsksForItsOneSize) {
    // Sizes of the window manager's hints: minimum and maximum, or none.
    const auto hints = [&](RecordingWindow& w) {
        XSync(X(), False);
        XSizeHints size{};
        long supplied = 0;
        std::vector<int> out;
        if (XGetWMNormalHints(X(), w.NativeWindowId(), &size, &supplied)) {
            if (size.flags & PMinSize) out.insert(out.end(), {size.min_width, size.min_height});
            if (size.flags & PMaxSize) out.insert(out.end(), {size.max_width, size.max_height});
        }
        return out;
    };
    RecordingWindow fixed;
    ASSERT_TRUE(fixed.Create({"fixed", WS_POPUP | WS_VISIBLE, 0, Rect::FromSize(10, 10, 300, 200)}));
    test::Pump(50);
    // A popup without WS_THICKFRAME sets both its minimum and maximum to its own 300x200, so a
    // window manager cannot resize it.
    EXPECT_EQ(hints(fixed), (std::vector<int>{300, 200, 300, 200}));
    fixed.MoveWindow(Rect::FromSize(10, 10, 320, 210), false);
    test::Pump(50);
    EXPECT_EQ(hints(fixed), (std::vector<int>{320, 210, 320, 210})) << "a new size is the new one size";

    RecordingWindow sizable;
    ASSERT_TRUE(sizable.Create({"sizable", WS_POPUP | WS_THICKFRAME | WS_VISIBLE, 0, Rect::FromSize(10, 10, 300, 200)}));
    test::Pump(50);
    const auto open = hints(sizable);
    // Passes when fewer than four values are set, or when the minimum width differs from the
    // maximum width.
    EXPECT_TRUE(open.size() < 4 || open[0] != open[2]) << "a window with a sizing border keeps any size";
}

TEST_F(X11WindowTest, ShadowStaysDirectlyBelowItsOwner) {
    RecordingWindow owner;
    ASSERT_TRUE(owner.Create({"owner", WS_POPUP | WS_VISIBLE, 0, Rect::FromSize(100, 100, 200, 150)}));
    LayeredWindow shadow;
    ASSERT_TRUE(shadow.Create(owner.GetSafeHwnd()));
    // SW_SHOWNA shows the shadow without activating it.
    shadow.ShowWindow(SW_SHOWNA);
    RecordingWindow other;
    // Created last, so it starts above owner and overlaps it. The shadow then has another window
    // it could wrongly sit under.
    ASSERT_TRUE(other.Create({"other", WS_POPUP | WS_VISIBLE, 0, Rect::FromSize(150, 150, 200, 150)}));
    test::Pump(50);
    const ::Window ownerId = owner.NativeWindowId();
    const ::Window shadowId = shadow.NativeWindowId();
    const ::Window otherId = other.NativeWindowId();

    // Passing owner as the insert-after window asks for the shadow directly below it. The rect
    // reaches 5 px past owner's left and top edges (95 vs 100) and 7 px past its right and bottom
    // (307 vs 300, 257 vs 250). Restacking is asynchronous, hence WaitUntil.
    shadow.SetWindowPos(owner.GetSafeHwnd(), 95, 95, 212, 162, SWP_NOACTIVATE);
    EXPECT_TRUE(test::WaitUntil([&] { return DirectlyBelow(shadowId, ownerId); })) << "after the first placement";
    // The owner comes to the top; the shadow follows it there.
    owner.SetWindowPos(HWND_TOP, 0, 0, 0, 0, SWP_NOMOVE | SWP_NOSIZE);
    shadow.SetWindowPos(owner.GetSafeHwnd(), 95, 95, 212, 162, SWP_NOACTIVATE);
    EXPECT_TRUE(test::WaitUntil([&] { return DirectlyBelow(shadowId, ownerId); })) << "after the owner was raised";
    // Once the shadow is between them, other can no longer be directly below owner.
    EXPECT_FALSE(DirectlyBelow(otherId, ownerId));
}

// The window manager's part, played by hand: ICCCM's WM_STATE on the client window.
void SetWmState(Display* x, ::Window window, long state) {
    // WM_STATE holds two 32-bit items: the state and an icon window, here 0 for none. Format-32
    // data is passed to Xlib as an array of long. PropModeReplace overwrites any earlier state,
    // and XSync sends the change before the test starts polling.
    const Atom wmState = XInternAtom(x, "WM_STATE", False);
    const long data[2] = {state, 0};
    XChangeProperty(x, window, wmState, wmState, 32, PropModeReplace, reinterpret_cast<const unsigned char*>(data), 2);
    XSync(x, False);
}

// No window manager runs, so the test changes WM_STATE itself. The window system is expected to
// turn that property change into WM_SYSCOMMAND messages.
TEST_F(X11WindowTest, WindowManagerIconifyingBecomesSysCommand) {
    RecordingWindow top;
    ASSERT_TRUE(top.Create({"top", WS_POPUP | WS_CAPTION | WS_VISIBLE, 0, Rect::FromSize(10, 10, 200, 100)}));
    test::Pump(50);
    const ::Window id = top.NativeWindowId();
    SetWmState(X(), id, IconicState);
    ASSERT_TRUE(test::WaitUntil([&] { return top.IsIconic(); }));
    // Collects the wParam of every recorded WM_SYSCOMMAND, in arrival order.
    const auto commands = [&] {
        std::vector<WPARAM> out;
        for (const auto& r : top.seen) {
            if (r.message == WM_SYSCOMMAND) out.push_back(r.wParam);
        }
        return out;
    };
    // Exactly one SC_MINIMIZE: the state change must not be reported twice.
    EXPECT_EQ(commands(), (std::vector<WPARAM>{SC_MINIMIZE}));
    SetWmState(X(), id, NormalState);
    ASSERT_TRUE(test::WaitUntil([&] { return !top.IsIconic(); }));
    // The restore is appended after the minimize, and nothing else is.
    EXPECT_EQ(commands(), (std::vector<WPARAM>{SC_MINIMIZE, SC_RESTORE}));
}

}  // namespace
}  // namespace plat
