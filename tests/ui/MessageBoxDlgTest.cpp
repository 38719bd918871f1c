// Message boxes in the shipped skin's look: the answers of each type on its buttons, Enter,
// Esc, Tab, Space and clicks answering with the right codes, the plain box for a skin
// without one, and the tests' responder still answering first.
#include "ui/CMessageBoxDlg.h"

#include <gtest/gtest.h>

#include <functional>

#include "plat/sys/Resources.h"
#include "plat/ui/Accessibility.h"
#include "plat/ui/MessageLoop.h"
#include "plat/ui/Shell.h"
#include "plat/ui/TestInput.h"
#include "plat/ui/Window.h"
#include "skin/SkinShots.h"
#include "skin/SkinTestDialog.h"
#include "support/PinnedLanguage.h"

namespace {

// A private message posted to the courier window; the courier's handler runs the current act_ on
// the box. WM_USER + 1 keeps it apart from the window system's own messages.
constexpr plat::UINT kAct = plat::WM_USER + 1;

// Present blocks until the box answers, so each test drives the box from inside the box's own
// loop: Ask posts kAct first, and the courier handles it once that loop dispatches it.
class MessageBoxDlgTest : public testing::Test {
protected:
    MessageBoxDlgTest()
    {
        test::UseShippedSkin();
        // The owner is visible and is the box's owner; BoxWindow tells the box from the owner by
        // comparing their handles.
        EXPECT_TRUE(owner_.Create({"owner", plat::WS_POPUP | plat::WS_VISIBLE, 0, plat::Rect::FromSize(0, 0, 700, 500)}));
        // The act reaches the box's loop through a window of its own, so that it may end the owner.
        EXPECT_TRUE(courier_.Create({"courier", plat::WS_POPUP, 0, plat::Rect::FromSize(0, 0, 10, 10)}));
        // Every message but kAct goes on through next, so the courier otherwise acts as a plain
        // window.
        courier_.Subclass([this](plat::HWND, plat::UINT message, plat::WPARAM wParam, plat::LPARAM lParam,
                               const std::function<plat::LRESULT(plat::UINT, plat::WPARAM, plat::LPARAM)>& next) {
            if (message != kAct)
                return next(message, wParam, lParam);
            // The box takes the focus once the window system has shown it; a box that never
            // shows ends the wait with a quit.
            plat::test::WaitUntil([this] { return BoxWindow() != nullptr; });
            plat::Window* box = BoxWindow();
            // With no box the quit ends Present's loop, yet act_ still runs with nullptr; Ask's
            // wrapper then fails its ASSERT_NE and returns without acting.
            if (!box)
                plat::PostQuitMessage(0);
            act_(box);
            // kAct is handled here, so nothing further sees it.
            return plat::LRESULT{0};
        });
    }
    // The destructor runs after failed tests as well, so MouseAway follows every test.
    ~MessageBoxDlgTest() override { plat::test::MouseAway(); }

    // The box shown now: the window of the focused button.
    plat::Window* BoxWindow() const
    {
        // The box is found through the focus: the parent of the focused window. With nothing
        // focused the result is null.
        const plat::Window* focused = plat::Window::FromHandle(plat::GetFocus());
        plat::Window* box = focused ? plat::Window::FromHandle(focused->GetParent()) : nullptr;
        // A parent that is the owner itself is not a box, so focus on one of the owner's own
        // children gives null too.
        return box && box->GetSafeHwnd() != owner_.GetSafeHwnd() ? box : nullptr;
    }

    // box is dereferenced, so it must not be null; the control is looked up by its dialog id.
    static plat::Window* Button(plat::Window* box, int id) { return plat::Window::FromHandle(box->GetDlgItem(id)); }

    // Shows a box of `type` and does `act` to it once it shows; its answer.
    std::optional<int> Ask(plat::UINT type, std::function<void(plat::Window*)> act)
    {
        // act is moved into the wrapper, which replaces act_ on each call; a missing box fails the
        // test instead of handing null to act.
        act_ = [act = std::move(act)](plat::Window* box) {
            ASSERT_NE(box, nullptr) << "no box has the focus";
            act(box);
        };
        // Posted before Present, the act waits in the queue until Present's loop dispatches it, by
        // which time the box can show.
        courier_.PostMessage(kAct);
        // An empty optional is what Present gives when the skin has no message box, as the
        // plain-box test checks.
        return CMessageBoxDlg::Present({owner_.GetSafeHwnd(), "您设置的内容都会被恢复为默认，确认吗？", "Talven", type});
    }

    plat::Window owner_;
    plat::Window courier_;
    std::function<void(plat::Window*)> act_;
};

TEST_F(MessageBoxDlgTest, EachTypeShowsItsAnswersOnTheSkinsButtonsTheDefaultFocused)
{
    struct Case {
        plat::UINT type;
        const char* first;
        const char* second;  // nullptr: hidden
    };
    // first is the default answer's caption, second the refusal's; a single-answer type such as
    // MB_OK keeps the refusal button hidden.
    for (const Case& c : {Case{plat::MB_OK | plat::MB_ICONINFORMATION, "确定", nullptr},
                          Case{plat::MB_OKCANCEL | plat::MB_ICONWARNING, "确定", "取消"},
                          Case{plat::MB_YESNO | plat::MB_ICONQUESTION, "是", "否"}}) {
        SCOPED_TRACE(c.type);
        const auto answer = Ask(c.type, [&](plat::Window* box) {
            EXPECT_EQ(box->GetWindowText(), "Talven");
            EXPECT_EQ(plat::DescribeAccessible(box->GetSafeHwnd()).role, plat::AccessibleRole::Dialog);
            // The accessible description carries the same text that the text control shows.
            EXPECT_EQ(plat::DescribeAccessible(box->GetSafeHwnd()).description, "您设置的内容都会被恢复为默认，确认吗？");
            EXPECT_EQ(Button(box, CMessageBoxDlg::kText)->GetWindowText(), "您设置的内容都会被恢复为默认，确认吗？");
            plat::Window* first = Button(box, CMessageBoxDlg::kDefaultButton);
            plat::Window* second = Button(box, CMessageBoxDlg::kRefusalButton);
            // The default answer takes the focus, which is why Enter on it gives the first answer.
            EXPECT_EQ(first->GetSafeHwnd(), plat::GetFocus());
            EXPECT_EQ(first->GetWindowText(), c.first);
            EXPECT_EQ(second->IsWindowVisible(), c.second != nullptr);
            if (c.second) {
                EXPECT_EQ(second->GetWindowText(), c.second);
                // The default answer sits left of the refusal, with no overlap.
                EXPECT_LT(first->GetRectInParent().right, second->GetRectInParent().left);
            }
            // The answers sit in the bottom band, inside the box.
            const plat::Rect client = box->GetClientRect();
            // Band check, e.g. for a client 200 high: a button's bottom must be at most 199 and
            // its top at least 148.
            EXPECT_LE(first->GetRectInParent().bottom, client.bottom - 1);
            EXPECT_GE(first->GetRectInParent().top, client.bottom - 52);
            // Enter answers and closes the box, which lets Ask return.
            plat::test::Key(first->GetSafeHwnd(), plat::VK_RETURN);
        });
        // The first of MessageBoxAnswers(type) is the answer Enter on the default gives.
        EXPECT_EQ(answer, plat::MessageBoxAnswers(c.type).front());
    }
}

TEST_F(MessageBoxDlgTest, KeysAndClicksAnswerWithTheirButtonsCode)
{
    using Act = std::function<void(plat::Window*)>;
    // The key goes to whatever has focus when the act runs, so after a Tab it reaches the button
    // that Tab moved to.
    const auto key = [](plat::UINT vk, bool shift = false) {
        return [vk, shift](plat::Window*) { plat::test::Key(plat::GetFocus(), vk, {}, shift); };
    };
    const auto click = [](int id) {
        // (10, 10) is inside each button's window, in its own coordinates.
        return [id](plat::Window* box) { plat::test::Click(Button(box, id)->GetSafeHwnd(), {10, 10}); };
    };
    // Runs two acts in order on the same box, e.g. Tab then Enter.
    const auto then = [](Act first, Act second) {
        return [first, second](plat::Window* box) {
            first(box);
            second(box);
        };
    };
    struct Case {
        const char* what;
        plat::UINT type;
        Act act;
        int answer;
    };
    // Esc answers with the refusal, or with the only answer when there is one; the close button
    // answers like the refusal, and a quit posted inside the box's loop ends a yes/no box with
    // IDNO.
    const Case cases[] = {
        {"Enter", plat::MB_YESNO, key(plat::VK_RETURN), plat::IDYES},
        {"Esc", plat::MB_YESNO, key(plat::VK_ESCAPE), plat::IDNO},
        {"Esc with one answer", plat::MB_OK, key(plat::VK_ESCAPE), plat::IDOK},
        {"Space", plat::MB_OKCANCEL, key(plat::VK_SPACE, false), plat::IDOK},
        {"Tab, Enter", plat::MB_OKCANCEL, then(key(plat::VK_TAB), key(plat::VK_RETURN)), plat::IDCANCEL},
        {"Tab, Space", plat::MB_YESNO, then(key(plat::VK_TAB), key(plat::VK_SPACE)), plat::IDNO},
        {"click the default", plat::MB_YESNO, click(CMessageBoxDlg::kDefaultButton), plat::IDYES},
        {"click the refusal", plat::MB_OKCANCEL, click(CMessageBoxDlg::kRefusalButton), plat::IDCANCEL},
        {"click the close button", plat::MB_YESNO, click(CMessageBoxDlg::kCloseButton), plat::IDNO},
        {"a quit", plat::MB_YESNO, [](plat::Window*) { plat::PostQuitMessage(0); }, plat::IDNO},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case runs its own box through Ask, so act_ is replaced case by case.
        EXPECT_EQ(Ask(c.type, c.act), c.answer);
    }
}

// Rendered into <build>/skin-shots/ in each language, a short question and a long message.
TEST_F(MessageBoxDlgTest, ALongTextGrowsTheBoxAndTheAnswersStayInItsBand)
{
    // Twelve lines, each ended by a newline, make the text far taller than the one-line question.
    std::string longText;
    for (int i = 0; i < 12; ++i)
        longText += "软件包已损坏，以下部分未能读取 The package is damaged; these parts could not be read.\n";
    for (const plat::res::Language language : {plat::res::Language::kChinese, plat::res::Language::kEnglish}) {
        // The language stays pinned only for one pass of the loop, while both boxes show.
        test::PinnedLanguage pinned(language);
        const std::string code(plat::res::LanguageCode(language));
        SCOPED_TRACE(code);
        // Set by the short box's act, read by the long box's act.
        int shortHeight = 0;
        EXPECT_EQ(Ask(plat::MB_YESNO | plat::MB_ICONQUESTION,
                      [&](plat::Window* box) {
                          shortHeight = box->GetClientRect().Height();
                          test::SaveShot(test::Capture(box->GetSafeHwnd()), "shipped-message-box-" + code + ".png");
                          plat::test::Key(plat::GetFocus(), plat::VK_ESCAPE);
                      }),
                  plat::IDNO);
        // This box is driven by setting act_ directly, bypassing Ask's wrapper, so the null check
        // is done here.
        act_ = [&](plat::Window* box) {
            ASSERT_NE(box, nullptr);
            const plat::Rect client = box->GetClientRect();
            const plat::Rect text = Button(box, CMessageBoxDlg::kText)->GetRectInParent();
            EXPECT_GT(client.Height(), shortHeight);
            // The text must end above the 52-pixel band, so it never runs into the answers.
            EXPECT_LE(text.bottom, client.bottom - 52);
            for (const int id : {CMessageBoxDlg::kDefaultButton, CMessageBoxDlg::kRefusalButton}) {
                const plat::Rect button = Button(box, id)->GetRectInParent();
                EXPECT_GE(button.top, client.bottom - 52) << id;
                EXPECT_LE(button.bottom, client.bottom - 1) << id;
                EXPECT_LE(button.right, client.right - 1) << id;
            }
            test::SaveShot(test::Capture(box->GetSafeHwnd()), "shipped-message-box-long-" + code + ".png");
            plat::test::Key(plat::GetFocus(), plat::VK_RETURN);
        };
        courier_.PostMessage(kAct);
        // Enter on the default answer of an OK/Cancel box gives IDOK.
        EXPECT_EQ(CMessageBoxDlg::Present({owner_.GetSafeHwnd(), longText, "Talven", plat::MB_OKCANCEL | plat::MB_ICONERROR}),
                  plat::IDOK);
    }
}

TEST_F(MessageBoxDlgTest, ABoxWithoutACaptionTakesItsOwnersTitle)
{
    // A child of the owner, passed as the box's owner with an empty caption: the box shows the
    // title of the top-level window above it, not the child's.
    plat::Window page;
    ASSERT_TRUE(page.Create({"page", plat::WS_CHILD | plat::WS_VISIBLE, 0, plat::Rect::FromSize(0, 0, 50, 50),
                             owner_.GetSafeHwnd()}));
    act_ = [](plat::Window* box) {
        ASSERT_NE(box, nullptr);
        EXPECT_EQ(box->GetWindowText(), "owner");
        plat::test::Key(plat::GetFocus(), plat::VK_RETURN);
    };
    courier_.PostMessage(kAct);
    EXPECT_EQ(CMessageBoxDlg::Present({page.GetSafeHwnd(), "text", "", plat::MB_OK}), plat::IDOK);
}

TEST_F(MessageBoxDlgTest, ASkinWithoutAMessageBoxLeavesItToThePlainBox)
{
    // This skin has a page dialog but no message box, so Present returns an empty optional and
    // leaves the caller to show the plain box; no act is posted, since no box shows.
    test::UseSkin({{"Skin.xml", R"(<Root><Dialog WndControlID="104" XmlFileName="Page.xml"/></Root>)"},
                   {"Page.xml", R"(<Dialog Size="100,100"><Container/></Dialog>)"}});
    EXPECT_EQ(CMessageBoxDlg::Present({owner_.GetSafeHwnd(), "text", "", plat::MB_OK}), std::nullopt);
}

TEST_F(MessageBoxDlgTest, TheTestsResponderAnswersBeforeAnyBoxShows)
{
    int presented = 0;
    // The presenter counts its calls and would answer IDOK.
    plat::SetMessageBoxPresenter([&](const plat::MessageBoxCall&) {
        ++presented;
        return std::optional<int>(plat::IDOK);
    });
    // With a responder set, MessageBox takes its IDNO and the presenter is not called.
    plat::test::SetMessageBoxResponder([](const plat::MessageBoxCall&) { return plat::IDNO; });
    EXPECT_EQ(plat::MessageBox(owner_.GetSafeHwnd(), "?", "", plat::MB_YESNO), plat::IDNO);
    // Clearing the responder lets the presenter answer, so only the second call reaches it, giving
    // a count of one.
    plat::test::SetMessageBoxResponder(nullptr);
    EXPECT_EQ(plat::MessageBox(owner_.GetSafeHwnd(), "?", "", plat::MB_YESNO), plat::IDOK);
    EXPECT_EQ(presented, 1);
    // Clearing the presenter keeps it from answering boxes in later tests.
    plat::SetMessageBoxPresenter(nullptr);
}

// The owner's window may go while the box shows (a message the box's loop dispatches can
// close it): the box ends unanswered.
TEST_F(MessageBoxDlgTest, AnOwnerThatGoesWhileTheBoxShowsEndsItUnanswered)
{
    const auto answer = Ask(plat::MB_OKCANCEL, [this](plat::Window* box) {
        // The handle is kept before the owner goes; FromHandle gives null once the box has gone
        // with it, and then nothing is pressed.
        const plat::HWND boxWindow = box->GetSafeHwnd();
        owner_.DestroyWindow();
        if (plat::Window* still = plat::Window::FromHandle(boxWindow))
            plat::test::Key(still->GetDlgItem(CMessageBoxDlg::kDefaultButton), plat::VK_ESCAPE);
    });
    // Either way the answer is IDCANCEL: a box that ends unanswered gives it, and so does Esc on a
    // box still standing.
    EXPECT_EQ(answer, plat::IDCANCEL);
}

}  // namespace
