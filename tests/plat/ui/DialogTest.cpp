/*
 * Exercises dialogs and standard controls through real windows: modal loops and their end codes,
 * quit messages through nested loops, modeless child pages, button and static notifications,
 * owner-drawn buttons, templates in dialog units, Enter, Escape and Tab handling, default buttons,
 * system colours, and one control per template class. Dialogs come either from a registered
 * template id or from a DialogTemplate built in the test with Item. ScriptedDialog and KeyDialog
 * post messages from OnInitDialog that run once the loop dispatches them, and their WindowProc
 * overrides end the dialog on chosen messages. RecordingWindow parents collect what child controls
 * send.
 */
#include <gtest/gtest.h>

#include "RecordingWindow.h"
#include "plat/ui/App.h"
#include "plat/ui/Button.h"
#include "plat/ui/DC.h"
#include "plat/ui/Dialog.h"
#include "plat/ui/Edit.h"
#include "plat/ui/Font.h"
#include "plat/ui/Icon.h"
#include "plat/ui/Screenshot.h"
#include "plat/ui/Static.h"
#include "plat/ui/SystemMetrics.h"
#include "plat/ui/TestInput.h"

namespace plat {
namespace {

using testing::Recorded;
using testing::RecordingWindow;

// A dialog that runs `onInit` once its window exists and records its messages.
class ScriptedDialog : public Dialog {
public:
    using Dialog::Dialog;
    // Called from OnInitDialog, so any message it posts is handled later by the running loop.
    std::function<void(ScriptedDialog&)> onInit;
    // Every message that reaches WindowProc, in arrival order. The modal test expects WM_NCCREATE
    // first.
    std::vector<UINT> seen;
    // Counts OnInitDialog calls, and each test expects exactly one per creation.
    int initCount = 0;

protected:
    bool OnInitDialog() override {
        ++initCount;
        if (onInit) onInit(*this);
        return true;
    }
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        seen.push_back(m);
        // WM_USER + 1 ends the dialog with wParam as its code, so a test can post the result it
        // wants DoModal to return.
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
    // The dialog is owned by the visible owner window, which must be disabled while the modal loop
    // runs and enabled again afterwards.
    ScriptedDialog dialog(131, owner.GetSafeHwnd());
    bool ownerDisabledDuringLoop = false;
    const auto checkOwner = [&] { ownerDisabledDuringLoop = !owner.IsWindowEnabled(); };
    // Posting before subclassing works because the post waits in the queue until the modal loop
    // dispatches it. By then the hook is in place to check the owner.
    dialog.onInit = [&](ScriptedDialog& d) {
        d.PostMessage(WM_USER + 1, 42);
        // The hook sees WM_USER + 1 before ScriptedDialog ends the dialog with it, so the owner's
        // state is read while the loop still runs.
        d.Subclass([&](HWND, UINT m, WPARAM w, LPARAM l, const auto& next) {
            if (m == WM_USER + 1) checkOwner();
            return next(m, w, l);
        });
    };
    EXPECT_EQ(dialog.DoModal(), 42);
    EXPECT_TRUE(ownerDisabledDuringLoop);
    EXPECT_TRUE(owner.IsWindowEnabled());
    // The window is destroyed by the time DoModal returns.
    EXPECT_EQ(dialog.GetSafeHwnd(), 0u);
    EXPECT_EQ(dialog.initCount, 1);
    EXPECT_EQ(dialog.seen.front(), WM_NCCREATE);
}

TEST_F(DialogTest, CloseCancelsAndQuitEndsEveryLoopOnce) {
    ScriptedDialog closing(131);
    // A WM_CLOSE that the dialog does not handle itself ends a modal dialog with IDCANCEL.
    closing.onInit = [](ScriptedDialog& d) { d.PostMessage(WM_CLOSE); };
    EXPECT_EQ(closing.DoModal(), IDCANCEL);

    ScriptedDialog outer(131);
    ScriptedDialog inner(131);
    // The inner dialog posts a quit with code 7 from its init. That quit ends the inner loop with
    // 7 and must also end the outer loop with 7.
    inner.onInit = [](ScriptedDialog&) { PostQuitMessage(7); };
    int innerResult = 0;
    // The outer dialog starts the inner modal loop from a message its own loop dispatches, which
    // nests one loop inside the other.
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
    // A quit still pending here would end this loop with 7 instead of 3.
    EXPECT_EQ(after.DoModal(), 3);
}

TEST_F(DialogTest, ModelessChildDialogGetsInitDialog) {
    // A WS_CHILD template sized 50×40, registered under id 130 so the page below can be built from
    // that id.
    DialogTemplate pageTemplate;
    pageTemplate.style = WS_CHILD;
    pageTemplate.size = {50, 40};
    RegisterDialogTemplate(130, pageTemplate);
    RecordingWindow parent;
    ASSERT_TRUE(parent.Create({"", WS_POPUP, 0, Rect::FromSize(0, 0, 100, 100)}));
    ScriptedDialog page(130);
    ASSERT_TRUE(page.CreateModeless(parent.GetSafeHwnd()));
    EXPECT_EQ(page.initCount, 1);
    // With no units set, the template size comes out as the client size in pixels.
    EXPECT_EQ(page.GetClientRect(), Rect::FromSize(0, 0, 50, 40));
    EXPECT_EQ(page.GetParent(), parent.GetSafeHwnd());
}

TEST_F(DialogTest, ButtonClicksNotifyTheParentOnlyWhenReleasedInside) {
    RecordingWindow parent;
    ASSERT_TRUE(parent.Create({"", WS_POPUP | WS_VISIBLE, 0, Rect::FromSize(0, 0, 200, 100)}));
    Button button;
    ASSERT_TRUE(button.Create("OK", WS_VISIBLE, Rect::FromSize(10, 10, 80, 30), parent.GetSafeHwnd(), 1001));
    // A full click at (20,20), in the parent's client coordinates, lands inside the button and
    // must notify once.
    test::Click(parent.GetSafeHwnd(), {20, 20});
    // Pressing inside, dragging out to (150,80) and releasing there must not notify, so exactly
    // one WM_COMMAND is expected.
    test::MouseDown(parent.GetSafeHwnd(), {20, 20});
    test::MouseMove(parent.GetSafeHwnd(), {150, 80});
    test::MouseUp(parent.GetSafeHwnd(), {150, 80});
    std::vector<Recorded> commands;
    for (const auto& r : parent.seen) {
        if (r.message == WM_COMMAND) commands.push_back(r);
    }
    ASSERT_EQ(commands.size(), 1u);
    // The notification carries the control id and BN_CLICKED in wParam and the button's handle in
    // lParam.
    EXPECT_EQ(commands[0].wParam, MAKEWPARAM(1001, BN_CLICKED));
    EXPECT_EQ(static_cast<HWND>(commands[0].lParam), button.GetSafeHwnd());
}

// A button that draws itself from the reflected request, as the skin's buttons do.
class SelfDrawnButton : public Button {
public:
    // The itemState of each reflected draw request, in order.
    std::vector<UINT> states;
    // Counts BN_CLICKED notifications reflected back to the button as OCM_COMMAND.
    int clicks = 0;

protected:
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        // The parent's WM_DRAWITEM comes back to the button as OCM_DRAWITEM. The button paints red
        // while ODS_SELECTED is set and blue otherwise, and returning 1 marks the item drawn.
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
    // The capture is taken between press and release, so the pressed paint must show as red at
    // (5,5).
    auto pressed = CaptureWindow(parent.GetSafeHwnd());
    test::MouseUp(parent.GetSafeHwnd(), {5, 5});
    auto released = CaptureWindow(parent.GetSafeHwnd());
    ASSERT_TRUE(pressed && released);
    EXPECT_EQ(pressed->Pixel(5, 5), 0xFFFF0000u);
    EXPECT_EQ(released->Pixel(5, 5), 0xFF0000FFu);
    ASSERT_GE(button.states.size(), 2u);
    EXPECT_TRUE(std::any_of(button.states.begin(), button.states.end(), [](UINT s) { return s & ODS_SELECTED; }));
    // The last draw, after the release, must be unselected, which the blue capture also shows.
    EXPECT_FALSE(button.states.back() & ODS_SELECTED);
    EXPECT_EQ(button.clicks, 1);
    // The parent still records WM_DRAWITEM, so reflection does not hide the request from it.
    EXPECT_FALSE(parent.Only({WM_DRAWITEM}).empty());
}

TEST_F(DialogTest, StaticNotifiesOnlyWithSsNotify) {
    RecordingWindow parent;
    ASSERT_TRUE(parent.Create({"", WS_POPUP | WS_VISIBLE, 0, Rect::FromSize(0, 0, 200, 50)}));
    Static plain, notifying;
    ASSERT_TRUE(plain.Create("plain", WS_VISIBLE, Rect::FromSize(0, 0, 50, 20), parent.GetSafeHwnd(), 1));
    ASSERT_TRUE(notifying.Create("link", WS_VISIBLE | SS_NOTIFY, Rect::FromSize(60, 0, 50, 20), parent.GetSafeHwnd(), 2));
    // (5,5) hits the plain static and (65,5) hits the SS_NOTIFY one.
    test::Click(parent.GetSafeHwnd(), {5, 5});
    test::Click(parent.GetSafeHwnd(), {65, 5});
    std::vector<WPARAM> commands;
    for (const auto& r : parent.seen) {
        if (r.message == WM_COMMAND) commands.push_back(r.wParam);
    }
    // Only the SS_NOTIFY static sends STN_CLICKED, with its id 2.
    EXPECT_EQ(commands, (std::vector<WPARAM>{MAKEWPARAM(2, STN_CLICKED)}));
    EXPECT_EQ(parent.Only({WM_LBUTTONDOWN}).size(), 1u);  // the plain static let it through
}


// Builds one template item. WS_VISIBLE is always added, so a test that wants a hidden control must
// clear it afterwards, as the Tab test does.
DialogItemTemplate Item(DialogItemClass windowClass, std::uint32_t style, int id, Rect rect, std::string text = {}) {
    DialogItemTemplate item;
    item.windowClass = windowClass;
    item.style = WS_VISIBLE | style;
    item.id = id;
    item.rect = rect;
    item.text = std::move(text);
    return item;
}

// A message dialog's template for `lines` lines of text, built as the error dialog builds it.
DialogTemplate MessageTemplate(int lines) {
    DialogTemplate t;
    t.style = WS_POPUP | WS_CAPTION | WS_SYSMENU | DS_MODALFRAME;
    t.units = TemplateUnits::DialogUnits;
    const int iconWidth = GetSystemMetrics(SM_CXICON);
    const int width = 200;
    // One line gives textHeight 8 × 5 = 40 and height 79, and seven lines give 56 and 95, the
    // values the scaling test expects. The OK button sits at x (200 − 7 − 80) / 2 = 56.
    const int textHeight = 8 * std::max(lines, 5);
    t.size = {width, textHeight + 39};
    // The icon static has zero size, and the scaling test expects its size to match the icon
    // bitmap.
    DialogItemTemplate icon = Item(DialogItemClass::Static, SS_ICON, 1, Rect::FromSize(7, 7, 0, 0));
    icon.icon = IDI_QUESTION;
    t.items.push_back(icon);
    t.items.push_back(Item(DialogItemClass::Static, SS_LEFT, 0xFFFF, {7 + iconWidth, 7, width - 7, 7 + textHeight}, "#2003: 加载脚本文件失败！"));
    t.items.push_back(Item(DialogItemClass::Button, WS_TABSTOP | BS_DEFPUSHBUTTON, IDOK,
                           Rect::FromSize((width - 7 - 80) / 2, 12 + textHeight, 80, 15), "OK"));
    return t;
}

TEST_F(DialogTest, TemplateInDialogUnitsIsScaledByTheDialogFont) {
    for (const int lines : {1, 7}) {
        // Both line counts check that the client size and item rectangles scale with the dialog
        // font.
        Dialog dialog(MessageTemplate(lines));
        ASSERT_TRUE(dialog.CreateModeless(0));
        const Font* font = dialog.GetFont();
        ASSERT_NE(font, nullptr);
        // A horizontal dialog unit is a quarter of base.cx and a vertical one an eighth of
        // base.cy, hence every MulDiv by 4 and 8 below.
        const Size base = DialogBaseUnits(*font);
        // The mapped "MS Shell Dlg" 8 pt: 11 pixels high at 96 dpi, like Windows' 6 × 13 units.
        EXPECT_GE(base.cx, 5);
        EXPECT_LE(base.cx, 8);
        EXPECT_GE(base.cy, 12);
        EXPECT_LE(base.cy, 16);
        const int height = lines == 7 ? 95 : 79;
        // With a base of 6 × 13, for example, one line gives a width of 200 × 6 / 4 = 300 and a
        // height of 79 × 13 / 8 ≈ 128.
        EXPECT_EQ(dialog.GetClientRect(), Rect::FromSize(0, 0, MulDiv(200, base.cx, 4), MulDiv(height, base.cy, 8)));

        Window* icon = Window::FromHandle(dialog.GetDlgItem(1));
        ASSERT_NE(icon, nullptr);
        const Bitmap* question = LoadIcon(IDI_QUESTION);
        ASSERT_NE(question, nullptr);
        // STM_GETICON returns the same bitmap pointer that LoadIcon gives for IDI_QUESTION.
        EXPECT_EQ(icon->SendMessage(STM_GETICON), reinterpret_cast<LRESULT>(question));
        // Only the position is scaled; the size comes from the icon bitmap itself.
        EXPECT_EQ(icon->GetRectInParent(), Rect::FromSize(MulDiv(7, base.cx, 4), MulDiv(7, base.cy, 8), question->Width(),
                                                          question->Height()));
        // The icon and the button share id 1 (IDOK): the button is the only tab stop.
        Window* button = Window::FromHandle(GetNextDlgTabItem(dialog.GetSafeHwnd(), 0, false));
        ASSERT_NE(button, nullptr);
        const int textHeight = 8 * std::max(lines, 5);
        EXPECT_EQ(button->GetRectInParent(),
                  Rect::FromSize(MulDiv(56, base.cx, 4), MulDiv(12 + textHeight, base.cy, 8), MulDiv(80, base.cx, 4),
                                 MulDiv(15, base.cy, 8)));
        EXPECT_EQ(dialog.MapDialogRect({0, 0, 80, 15}), (Rect{0, 0, MulDiv(80, base.cx, 4), MulDiv(15, base.cy, 8)}));
        // The controls share the dialog's font object itself.
        EXPECT_EQ(button->GetFont(), font);
        // The BS_DEFPUSHBUTTON item makes IDOK the default id, flagged with DC_HASDEFID in the
        // high word.
        EXPECT_EQ(dialog.SendMessage(DM_GETDEFID), static_cast<LRESULT>(MAKEWPARAM(IDOK, DC_HASDEFID)));
    }
}

TEST_F(DialogTest, DialogBaseUnitsFollowTheAverageLetterWidth) {
    const Font font(FontSpec{"MS Shell Dlg", -11});
    Bitmap scratch(1, 1);
    DC dc(scratch);
    dc.SelectFont(&font);
    // The total width divided by 26 is twice the average letter width, and (x + 1) / 2 halves it
    // with rounding. A total of 312 gives (12 + 1) / 2 = 6.
    const int letters = dc.GetTextExtent("ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz").cx;
    EXPECT_EQ(DialogBaseUnits(font).cx, (letters / 26 + 1) / 2);
    // Base cy is the line height, measured here on "Ag".
    EXPECT_EQ(DialogBaseUnits(font).cy, dc.GetTextExtent("Ag").cy);
    // MulDiv rounds half away from zero.
    EXPECT_EQ(MulDiv(7, 7, 4), 12);   // 12.25
    EXPECT_EQ(MulDiv(5, 6, 4), 8);    // 7.5
    EXPECT_EQ(MulDiv(-5, 6, 4), -8);
    // A zero divisor yields -1.
    EXPECT_EQ(MulDiv(1, 2, 0), -1);
}

// A modal dialog from a template that presses one key on `focusId` once it runs; a command
// from a control id of 1000 or more ends it with that id, and -5 means nothing ended it.
struct KeyCase {
    const char* name;
    std::vector<DialogItemTemplate> items;
    // Id of the control that receives the key. When no such control exists, the dialog itself gets
    // the key.
    int focusId;
    UINT key;
    // Expected DoModal result: an id of 1000 or more, IDOK, IDCANCEL or -5.
    int result;
};

// Ends on button commands from ids of 1000 and up. Otherwise it ends itself with -5 once the key
// and everything the key queued have been handled.
class KeyDialog : public Dialog {
public:
    using Dialog::Dialog;
    std::function<void()> onRunning;

protected:
    bool OnInitDialog() override {
        // Posting defers the key press until the modal loop runs, so the key travels the normal
        // dialog message path.
        PostMessage(WM_USER + 7);
        return true;
    }
    LRESULT WindowProc(UINT m, WPARAM w, LPARAM l) override {
        // Only BN_CLICKED from ids of 1000 or more ends here. Other commands go on to
        // Dialog::WindowProc, whose endings the IDOK and IDCANCEL cases expect.
        if (m == WM_COMMAND && LOWORD(w) >= 1000 && HIWORD(w) == BN_CLICKED) {
            EndDialog(static_cast<int>(LOWORD(w)));
            return 0;
        }
        if (m == WM_USER + 7) {
            onRunning();
            // Whatever the key did not end is ended here, after what it queued.
            PostMessage(WM_USER + 8);
            return 0;
        }
        if (m == WM_USER + 8) {
            // -5 records that neither the key nor anything it queued ended the dialog.
            EndDialog(-5);
            return 0;
        }
        return Dialog::WindowProc(m, w, l);
    }
};

// Builds a template from the case's items, runs it modally and returns its end code. editText
// receives the focused control's text after the key.
int RunWithKey(const KeyCase& c, std::string* editText) {
    DialogTemplate t;
    t.size = {200, 100};
    t.units = TemplateUnits::DialogUnits;
    t.items = c.items;
    KeyDialog dialog(t);
    dialog.onRunning = [&] {
        const HWND control = dialog.GetDlgItem(c.focusId);
        // Enter also carries a "\r" character, and other keys send no text.
        test::Key(control ? control : dialog.GetSafeHwnd(), c.key, c.key == VK_RETURN ? U"\r" : U"");
        // The text is read only if the control is still a window after the key.
        if (control && IsWindow(control)) *editText = Window::FromHandle(control)->GetWindowText();
    };
    return dialog.DoModal();
}

TEST_F(DialogTest, EnterAndEscapeReachTheDialogUnlessTheControlKeepsThem) {
    const Rect at = Rect::FromSize(5, 5, 80, 14);
    const Rect below = Rect::FromSize(5, 30, 80, 14);
    const auto edit = [&](std::uint32_t style) { return Item(DialogItemClass::Edit, WS_TABSTOP | style, 10, at); };
    const auto button = [&](std::uint32_t style, int id) { return Item(DialogItemClass::Button, WS_TABSTOP | style, id, below, "B"); };
    // Each case gives the items, the focused id, the key and the expected end code. A
    // BS_DEFPUSHBUTTON with id 1001 is the default where present.
    const KeyCase cases[] = {
        {"enter presses the default button", {edit(0), button(BS_DEFPUSHBUTTON, 1001)}, 10, VK_RETURN, 1001},
        {"enter presses the focused push button", {edit(0), button(BS_DEFPUSHBUTTON, 1001),
                                                    Item(DialogItemClass::Button, WS_TABSTOP, 1002, Rect::FromSize(5, 50, 80, 14), "C")},
         1002, VK_RETURN, 1002},
        {"enter without a default button is IDOK", {edit(0)}, 10, VK_RETURN, IDOK},
        {"escape is IDCANCEL", {edit(0), button(BS_DEFPUSHBUTTON, 1001)}, 10, VK_ESCAPE, IDCANCEL},
        {"a multi-line edit without ES_WANTRETURN lets Enter go", {edit(ES_MULTILINE)}, 10, VK_RETURN, IDOK},
        {"a multi-line edit with ES_WANTRETURN keeps Enter", {edit(ES_MULTILINE | ES_WANTRETURN)}, 10, VK_RETURN, -5},
        {"a disabled default button is not pressed", {edit(0), button(BS_DEFPUSHBUTTON | WS_DISABLED, 1001)}, 10, VK_RETURN, -5},
    };
    for (const KeyCase& c : cases) {
        std::string text;
        EXPECT_EQ(RunWithKey(c, &text), c.result) << c.name;
        // The only single-item case that ends with -5 is the ES_WANTRETURN edit, which must hold
        // the Enter as "\r\n".
        if (c.result == -5 && c.items.size() == 1) {
            EXPECT_EQ(text, "\r\n") << c.name;
        }
    }
}

TEST_F(DialogTest, TabVisitsUsableTabStopsInCreationOrderAndWraps) {
    DialogTemplate t;
    t.style = WS_POPUP | WS_VISIBLE;
    t.size = {300, 200};
    t.items = {
        Item(DialogItemClass::Edit, WS_TABSTOP, 1, Rect::FromSize(5, 5, 80, 20)),
        Item(DialogItemClass::Static, 0, 2, Rect::FromSize(5, 30, 80, 20), "label"),
        Item(DialogItemClass::Edit, WS_TABSTOP, 3, Rect::FromSize(5, 55, 80, 20)),
        Item(DialogItemClass::Button, WS_TABSTOP | WS_DISABLED, 4, Rect::FromSize(5, 80, 80, 20), "off"),
        Item(DialogItemClass::Button, WS_TABSTOP, 5, Rect::FromSize(5, 105, 80, 20), "on"),
    };
    // Hides the second edit, id 3, so Tab must skip it. Tab also skips the static without
    // WS_TABSTOP and the disabled button 4.
    t.items[2].style &= ~WS_VISIBLE;
    Dialog dialog(t);
    ASSERT_TRUE(dialog.CreateModeless(0));
    // A child window that lends its controls to the dialog's tab order.
    RecordingWindow group;
    // WS_EX_CONTROLPARENT lets the dialog's tab order step into this child's controls, here inner.
    ASSERT_TRUE(group.Create({"", WS_CHILD | WS_VISIBLE, WS_EX_CONTROLPARENT, Rect::FromSize(100, 0, 150, 100), dialog.GetSafeHwnd(), 6}));
    Edit inner;
    ASSERT_TRUE(inner.Create("", WS_VISIBLE | WS_TABSTOP, Rect::FromSize(5, 5, 80, 20), group.GetSafeHwnd(), 7));
    dialog.SetForegroundWindow();
    // The test waits until the dialog is the active window before it reads the focus.
    ASSERT_TRUE(test::WaitUntil([&] { return GetActiveWindow() == dialog.GetSafeHwnd(); }));
    ASSERT_EQ(GetFocus(), dialog.GetDlgItem(1));  // the first stop has the focus from the start

    std::vector<HWND> visited;
    for (int i = 0; i < 3; ++i) {
        test::Key(GetFocus(), VK_TAB);
        visited.push_back(GetFocus());
    }
    // Forward Tab from 1 visits 5, then inner inside the group, then wraps back to 1.
    EXPECT_EQ(visited, (std::vector<HWND>{dialog.GetDlgItem(5), inner.GetSafeHwnd(), dialog.GetDlgItem(1)}));
    // The trailing true sends a backward Tab, which from 1 wraps back to inner.
    test::Key(GetFocus(), VK_TAB, {}, true);
    EXPECT_EQ(GetFocus(), inner.GetSafeHwnd());

    // A control that wants Tab gets it as its own key.
    int tabsKept = 0;
    inner.Subclass([&](HWND, UINT m, WPARAM w, LPARAM l, const auto& next) -> LRESULT {
        if (m == WM_KEYDOWN && w == VK_TAB) ++tabsKept;
        // Adding DLGC_WANTTAB to the dialog code makes the dialog pass Tab to the control as
        // WM_KEYDOWN instead of moving the focus.
        return m == WM_GETDLGCODE ? next(m, w, l) | DLGC_WANTTAB : next(m, w, l);
    });
    test::Key(GetFocus(), VK_TAB);
    EXPECT_EQ(tabsKept, 1);
}

TEST_F(DialogTest, SetDefIdMovesTheDefaultLook) {
    DialogTemplate t;
    t.items = {Item(DialogItemClass::Button, BS_DEFPUSHBUTTON, 11, Rect::FromSize(5, 5, 60, 20), "a"),
               Item(DialogItemClass::Button, BS_PUSHBUTTON, 12, Rect::FromSize(5, 30, 60, 20), "b")};
    Dialog dialog(t);
    ASSERT_TRUE(dialog.CreateModeless(0));
    EXPECT_EQ(dialog.SendMessage(DM_GETDEFID), static_cast<LRESULT>(MAKEWPARAM(11, DC_HASDEFID)));
    // DM_SETDEFID moves the default id to 12 and swaps the button styles, so 11 becomes a plain
    // push button and 12 the default one.
    dialog.SendMessage(DM_SETDEFID, 12);
    EXPECT_EQ(dialog.SendMessage(DM_GETDEFID), static_cast<LRESULT>(MAKEWPARAM(12, DC_HASDEFID)));
    EXPECT_EQ(Window::FromHandle(dialog.GetDlgItem(11))->GetStyle() & BS_TYPEMASK, BS_PUSHBUTTON);
    EXPECT_EQ(Window::FromHandle(dialog.GetDlgItem(12))->GetStyle() & BS_TYPEMASK, BS_DEFPUSHBUTTON);
}

TEST_F(DialogTest, DialogFaceAndStaticsUseTheSystemColours) {
    DialogTemplate t;
    t.size = {120, 60};
    t.items = {Item(DialogItemClass::Static, 0, 1, Rect::FromSize(0, 0, 60, 20), "")};
    Dialog dialog(t);
    ASSERT_TRUE(dialog.CreateModeless(0));
    auto shot = CaptureWindow(dialog.GetSafeHwnd());
    ASSERT_TRUE(shot);
    // Both the dialog face and an empty static must paint in COLOR_3DFACE.
    const COLORREF face = GetSysColor(COLOR_3DFACE);
    // Moves the COLORREF's channels into Pixel's 0xAARRGGBB layout with full alpha.
    const std::uint32_t argb = 0xFF000000u | (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
    EXPECT_EQ(shot->Pixel(100, 50), argb);  // the dialog
    EXPECT_EQ(shot->Pixel(10, 10), argb);   // the static
}

TEST_F(DialogTest, EveryTemplateClassMakesItsControl) {
    DialogTemplate t;
    t.size = {300, 200};
    t.items = {Item(DialogItemClass::Button, 0, 1, Rect::FromSize(0, 0, 60, 20), "b"),
               Item(DialogItemClass::Edit, 0, 2, Rect::FromSize(0, 30, 60, 20), "e"),
               Item(DialogItemClass::Static, SS_ICON | SS_CENTERIMAGE, 3, Rect::FromSize(0, 60, 60, 50)),
               Item(DialogItemClass::ComboBox, CBS_DROPDOWNLIST, 4, Rect::FromSize(100, 0, 80, 100)),
               Item(DialogItemClass::ListView, LVS_REPORT, 5, Rect::FromSize(100, 40, 80, 60)),
               Item(DialogItemClass::Slider, 0, 6, Rect::FromSize(100, 110, 80, 30))};
    t.items[2].icon = IDI_QUESTION;
    Dialog dialog(t);
    ASSERT_TRUE(dialog.CreateModeless(0));
    EXPECT_EQ(dialog.SendMessage(DM_GETDEFID), 0);  // no default push button
    EXPECT_EQ(Window::FromHandle(dialog.GetDlgItem(2))->GetWindowText(), "e");
    // Each control starts empty: the combo box has no items, the list view has no items, and the
    // slider's range tops out at 100.
    EXPECT_EQ(plat::SendMessage(dialog.GetDlgItem(4), CB_GETCOUNT), 0);
    EXPECT_EQ(plat::SendMessage(dialog.GetDlgItem(5), LVM_GETITEMCOUNT), 0);
    EXPECT_EQ(plat::SendMessage(dialog.GetDlgItem(6), TBM_GETRANGEMAX), 100);
    // A style-0 button is a plain push button, so it reports DLGC_UNDEFPUSHBUTTON.
    EXPECT_EQ(plat::SendMessage(dialog.GetDlgItem(1), WM_GETDLGCODE), DLGC_BUTTON | DLGC_UNDEFPUSHBUTTON);

    // A centred icon keeps the static's size and sits in its middle.
    Window* icon = Window::FromHandle(dialog.GetDlgItem(3));
    EXPECT_EQ(icon->GetRectInParent(), Rect::FromSize(0, 60, 60, 50));
    auto shot = CaptureWindow(icon->GetSafeHwnd());
    ASSERT_TRUE(shot);
    const COLORREF face = GetSysColor(COLOR_3DFACE);
    const std::uint32_t faceArgb = 0xFF000000u | (GetRValue(face) << 16) | (GetGValue(face) << 8) | GetBValue(face);
    EXPECT_EQ(shot->Pixel(1, 1), faceArgb);
    int iconPixels = 0;
    // The box x 14–45, y 9–40 is a 32×32 square centred in the 60×50 static, since (60 − 32) / 2 =
    // 14 and (50 − 32) / 2 = 9. More than 100 non-face pixels there shows the icon was drawn.
    for (int y = 9; y < 41; ++y) {
        for (int x = 14; x < 46; ++x) iconPixels += shot->Pixel(x, y) != faceArgb;
    }
    EXPECT_GT(iconPixels, 100);
    // STM_SETICON with 0 clears the icon and returns the previous one, after which STM_GETICON
    // returns 0.
    const Bitmap* previous = reinterpret_cast<const Bitmap*>(icon->SendMessage(STM_SETICON, 0));
    EXPECT_EQ(previous, LoadIcon(IDI_QUESTION));
    EXPECT_EQ(icon->SendMessage(STM_GETICON), 0);
}

}  // namespace
}  // namespace plat
