/*
 * Tests the web page control, a frame window with a browser child, built from a WebBrowser tag in
 * a test dialog. The HtmlFrame fixture opens the control, waits for its first load and swaps the
 * shell's open action for a recorder, so targets sent to the user's browser land in opened_;
 * RecordReady installs a ready callback that logs each reported load in ready_. Tests drive the
 * frame with SetUrl, SetHtml, Refresh, moves and show or hide calls, pump messages until the
 * browser reports ready, then check placement, visibility, callbacks and captured pixels. TearDown
 * drops the recorder and closes popups so that nothing carries over into the next test.
 */
#include "skin/controls/CUIHtmlFrame.h"

#include <filesystem>
#include <ostream>

#include <gtest/gtest.h>

#include "plat/sys/Folders.h"
#include "plat/sys/Process.h"
#include "plat/ui/Shell.h"
#include "plat/ui/TestInput.h"
#include "skin/SkinShots.h"
#include "skin/controls/ControlTestDialog.h"
#include "skin/controls/PixelScan.h"
#include "support/ScratchFolder.h"

namespace {

using test::Rgb;

// kFrameId matches the ControlId in Open's markup; kFramePlace is Pos 10,20 plus the 300 by 200
// size, as left, top, right, bottom.
constexpr int kFrameId = 7;
constexpr plat::Rect kFramePlace{10, 20, 310, 220};

// One call of the ready callback: the owner passed in, the reported URL, and the document title
// read during the call.
struct ReadyCall {
    std::shared_ptr<CIDialogBuilder> owner;
    std::string url;
    std::string title;
};

// A page whose only content is one large link at the top left.
std::string LinkPage(const std::string& attributes)
{
    // A zero margin and 40-pixel text put the link under (30, 20), the point the tests click.
    return "<html><body style=\"margin:0\"><a " + attributes +
           " style=\"font-size:40px\">LINKLINKLINK</a></body></html>";
}

// A web page control of 300 × 200 pixels at (10, 20) that has loaded "about:blank".
class HtmlFrame : public testing::Test {
protected:
    // Subclasses that need other attributes override SetUp and call Open themselves.
    void SetUp() override { Open(""); }
    void TearDown() override
    {
        plat::test::SetShellOpenRecorder(nullptr);
        plat::test::ClosePopups();
    }

    // ASSERT_* in a void helper returns from the helper only; gtest still marks the test failed,
    // but the caller carries on.
    void Open(const std::string& attributes)
    {
        dialog_ = test::OpenControls(R"(<WebBrowser ControlId="7" Pos="10,20" ControlSize="0,0,300,200" )" +
                                     attributes + "/>");
        frame_ = std::dynamic_pointer_cast<CUIHtmlFrame>(dialog_->FindControl(kFrameId));
        ASSERT_NE(frame_, nullptr);
        // Waits for the initial "about:blank" load, so each test starts from a loaded frame.
        ASSERT_TRUE(plat::test::WaitUntil([&] { return frame_->IsLoaded(); }));
        // The recorder returns true for each target after storing it.
        plat::test::SetShellOpenRecorder([this](const std::string& target) {
            opened_.push_back(target);
            return true;
        });
    }

    // Records the ready calls; the callback answers `answer`.
    void RecordReady(int answer)
    {
        // answer is captured by value, so each call returns the number given to RecordReady; the
        // title is read from the document while the call runs.
        frame_->SetReadyCallback([this, answer](std::shared_ptr<CIDialogBuilder> owner, CWebBrowser2Ex& document,
                                                const std::string& url) {
            ready_.push_back({std::move(owner), url, document.GetDocumentTitle()});
            return answer;
        });
    }

    // Sends the frame to `url` and waits until the page has loaded or failed.
    void Go(const std::string& url)
    {
        // Waits for the browser to be ready, which also holds after a failed load, then pumps
        // briefly so messages posted during the load are handled before the checks.
        ASSERT_TRUE(frame_->SetUrl(url));
        ASSERT_TRUE(plat::test::WaitUntil([&] { return Browser().IsReady(); }));
        plat::test::Pump(20);
    }

    CWebBrowser2Ex& Browser() { return frame_->GetBrowser(); }
    plat::HWND BrowserHwnd() { return Browser().GetSafeHwnd(); }
    bool FrameShown() { return (frame_->GetStyle() & plat::WS_VISIBLE) != 0; }
    bool BrowserShown() { return (Browser().GetStyle() & plat::WS_VISIBLE) != 0; }
    std::string FileUrl(const std::string& path) const { return "file://" + path; }

    ::test::ScratchFolder scratch_;
    std::shared_ptr<test::SkinDialog> dialog_;
    std::shared_ptr<CUIHtmlFrame> frame_;
    std::vector<ReadyCall> ready_;
    // Every target the frame handed to the shell, in order.
    std::vector<std::string> opened_;
};

TEST_F(HtmlFrame, AFrameWindowWithABrowserOverItsWholeClientArea)
{
    EXPECT_EQ(frame_->GetControlType(), kControlHtmlFrame);
    EXPECT_EQ(frame_->GetWindowText(), "HtmlWebFrame");
    // The control sits where Pos and ControlSize put it.
    EXPECT_EQ(frame_->GetRectInParent(), kFramePlace);
    EXPECT_EQ(Browser().GetDlgCtrlID(), CWebBrowser2Ex::kBrowserId);
    EXPECT_EQ(Browser().GetParent(), frame_->GetSafeHwnd());
    // The browser fills the frame's client area.
    EXPECT_EQ(Browser().GetRectInParent(), (plat::Rect{0, 0, 300, 200}));
    EXPECT_EQ(frame_->GetHomeUrl(), "about:blank");
    EXPECT_EQ(Browser().GetLocationURL(), "about:blank");
    EXPECT_TRUE(FrameShown());
    EXPECT_TRUE(BrowserShown());

    // The browser follows the frame's size; moves keep the size.
    frame_->MoveWindow({10, 20, 210, 120});
    EXPECT_EQ(Browser().GetRectInParent(), (plat::Rect{0, 0, 200, 100}));
    // MoveBy returns 1 and shifts by (5, -5): {10, 20} moves to {15, 15} with the size kept.
    EXPECT_EQ(frame_->MoveBy(5, -5), 1);
    EXPECT_EQ(frame_->GetRectInParent(), (plat::Rect{15, 15, 215, 115}));
    EXPECT_EQ(Browser().GetRectInParent(), (plat::Rect{0, 0, 200, 100}));

    // WM_ENABLE reaches the frame only; the browser inside goes with it.
    frame_->ApplyState(plat::WM_ENABLE, 0, 0);
    // The window is disabled while the control's own enabled state still reports true.
    EXPECT_FALSE(frame_->IsWindowEnabled());
    EXPECT_TRUE(frame_->IsEnabled());
}

TEST_F(HtmlFrame, EveryLoadIsReportedOnceWithItsAddressAndTitle)
{
    RecordReady(0);
    const std::string first = scratch_.Write("first.htm", "<html><head><title>第一页</title></head><body>1</body></html>");
    const std::string second = scratch_.Write("second.htm", "<html><head><title>second</title></head></html>");
    Go(first);
    ASSERT_EQ(ready_.size(), 1u);
    // The owner passed to the callback is the dialog that holds the frame.
    EXPECT_EQ(ready_[0].owner, std::static_pointer_cast<CIDialogBuilder>(dialog_));
    EXPECT_EQ(ready_[0].url, FileUrl(first));
    EXPECT_EQ(ready_[0].title, "第一页");
    EXPECT_EQ(frame_->GetTitle(), "第一页");
    EXPECT_EQ(frame_->GetHomeUrl(), first);
    EXPECT_TRUE(frame_->IsLoaded());

    Go(second);
    ASSERT_EQ(ready_.size(), 2u);
    EXPECT_EQ(ready_[1].url, FileUrl(second));
    EXPECT_EQ(frame_->GetTitle(), "second");

    // A refresh of a loaded page is no new load.
    ASSERT_TRUE(frame_->Refresh());
    // Gives a reload time to report; none does.
    plat::test::Pump(50);
    EXPECT_EQ(ready_.size(), 2u);

    // An ordinary link navigates inside the frame and is a load like any other.
    Go(scratch_.Write("links.htm", LinkPage("href=\"first.htm\"")));
    ASSERT_EQ(ready_.size(), 3u);
    // Clicks the link that LinkPage puts at the top left.
    plat::test::Click(BrowserHwnd(), {30, 20});
    ASSERT_TRUE(plat::test::WaitUntil([&] { return ready_.size() == 4u; }));
    EXPECT_EQ(ready_[3].url, FileUrl(first));
    EXPECT_EQ(Browser().GetLocationURL(), FileUrl(first));
    // Ordinary links never go to the shell.
    EXPECT_TRUE(opened_.empty());
}

TEST_F(HtmlFrame, WithoutABrowserWindowNothingChanges)
{
    // Constructed with an empty owner and never created: every call reports failure and the home
    // URL keeps its default.
    CUIHtmlFrame unborn{std::weak_ptr<CIDialogBuilder>()};
    EXPECT_FALSE(unborn.SetUrl("file:///tmp/x.htm"));
    EXPECT_EQ(unborn.GetHomeUrl(), "about:blank");
    EXPECT_FALSE(unborn.Refresh());
    EXPECT_FALSE(unborn.SetHtml("<p>x</p>"));
    // A control needs its dialog to make its window.
    EXPECT_FALSE(unborn.CreateControlWindow());
    EXPECT_EQ(unborn.GetSafeHwnd(), 0u);
}

// A refresh asked for before the page has loaded waits for it, then happens once.
TEST_F(HtmlFrame, ARefreshBeforeTheFirstLoadHappensOnceThePageIsThere)
{
    const std::string page = scratch_.Write("page.htm", "<title>old</title>");
    ASSERT_TRUE(frame_->SetUrl(page));
    // The page is not loaded yet, so this refresh is held back rather than run at once.
    ASSERT_TRUE(frame_->Refresh());
    ASSERT_TRUE(plat::test::WaitUntil([&] { return frame_->IsLoaded(); }));
    EXPECT_EQ(Browser().GetDocumentTitle(), "old");
    scratch_.Write("page.htm", "<title>new</title>");
    // The held-back refresh picks up the rewritten file within three seconds.
    EXPECT_TRUE(plat::test::WaitUntil([&] { return Browser().GetDocumentTitle() == "new"; }, 3000));
    scratch_.Write("page.htm", "<title>newer</title>");
    // After another rewrite and 1.3 seconds of pumping the title is unchanged, so the held-back
    // refresh ran only once.
    plat::test::Pump(1300);
    EXPECT_EQ(Browser().GetDocumentTitle(), "new");

    // Once loaded, a refresh is immediate.
    ASSERT_TRUE(frame_->Refresh());
    // No waiting: the new title is there as soon as Refresh returns.
    EXPECT_EQ(Browser().GetDocumentTitle(), "newer");
}

// One visibility scenario: the markup visibility value, whether a callback is installed, what it
// answers, and whether the frame should end up shown.
struct ReadyCase {
    const char* name;
    const char* visible;  // bVisable
    bool callback;
    int answer;
    bool shown;
};

// Lets gtest print a case by its name instead of its bytes.
void PrintTo(const ReadyCase& c, std::ostream* out) { *out << c.name; }

class HtmlFrameReady : public HtmlFrame, public testing::WithParamInterface<ReadyCase> {
protected:
    // Empty, so each case opens its own control with its visibility attribute.
    void SetUp() override {}
};

TEST_P(HtmlFrameReady, OnlyACallbackThatAnswersNonZeroShowsTheFrame)
{
    const ReadyCase& c = GetParam();
    Open(std::string("bVisable=\"") + c.visible + "\"");
    if (c.callback)
        RecordReady(c.answer);
    Go(scratch_.Write("page.htm", "<title>page</title>"));
    EXPECT_EQ(ready_.size(), c.callback ? 1u : 0u);
    EXPECT_EQ(FrameShown(), c.shown);
    EXPECT_EQ(BrowserShown(), c.shown);
    EXPECT_EQ(frame_->IsVisible(), c.shown);
}

// A hidden frame is shown only by a callback answering non-zero; with no callback it stays hidden;
// a frame shown from the start stays shown even when the answer is 0.
INSTANTIATE_TEST_SUITE_P(Cases, HtmlFrameReady,
                         testing::Values(ReadyCase{"HiddenWithoutCallback", "0", false, 0, false},
                                         ReadyCase{"HiddenAnswerZero", "0", true, 0, false},
                                         ReadyCase{"HiddenAnswerOne", "0", true, 1, true},
                                         ReadyCase{"ShownAnswerZero", "1", true, 0, true}),
                         [](const auto& info) { return std::string(info.param.name); });

// Whatever the frame goes through while hidden (its own messages, loads, moves), it stays
// hidden until it is shown.
TEST_F(HtmlFrame, AHiddenControlStaysHidden)
{
    // Replaces the control that SetUp opened with a hidden one.
    Open("bVisable=\"0\"");
    EXPECT_FALSE(FrameShown());
    EXPECT_FALSE(BrowserShown());
    Go(scratch_.Write("page.htm", "<title>page</title>"));
    frame_->MoveBy(1, 1);
    // The refresh timer message is sent straight to the frame as one of its own messages.
    frame_->SendMessage(plat::WM_TIMER, CHtmlFrameWnd::kRefreshTimer);
    EXPECT_FALSE(FrameShown());
    EXPECT_FALSE(BrowserShown());

    frame_->SetVisible(true);
    EXPECT_TRUE(FrameShown());
    EXPECT_TRUE(BrowserShown());
    frame_->SetVisible(false);
    // Hidden again by SetVisible(false), the frame stays hidden through a load, as no callback is
    // installed.
    Go(scratch_.Write("other.htm", "<title>other</title>"));
    EXPECT_FALSE(FrameShown());
    EXPECT_FALSE(frame_->IsVisible());

    // WM_SHOWWINDOW with wParam 1 shows the frame and browser; with 0 it hides them, and a later
    // move does not bring them back.
    frame_->ApplyState(plat::WM_SHOWWINDOW, 1, 0);
    EXPECT_TRUE(FrameShown());
    EXPECT_TRUE(BrowserShown());
    frame_->ApplyState(plat::WM_SHOWWINDOW, 0, 0);
    frame_->MoveBy(1, 1);
    EXPECT_FALSE(FrameShown());
    EXPECT_FALSE(BrowserShown());
}

TEST_F(HtmlFrame, APinnedFrameGoesBackToItsPlaceAfterTheNextMessage)
{
    const plat::Rect pin{30, 40, 230, 190};
    // Pins the frame at {30, 40, 230, 190}, a 200 by 150 rectangle.
    frame_->SetPinRect(true, pin);
    // Any message, even WM_NULL, puts a pinned frame back in its place.
    frame_->SendMessage(plat::WM_NULL);
    EXPECT_EQ(frame_->GetRectInParent(), pin);
    EXPECT_EQ(Browser().GetRectInParent(), (plat::Rect{0, 0, 200, 150}));

    // Both an explicit move and a relative move are undone at once.
    frame_->MoveWindow({0, 0, 100, 100});
    EXPECT_EQ(frame_->GetRectInParent(), pin);
    frame_->MoveBy(7, 7);
    EXPECT_EQ(frame_->GetRectInParent(), pin);
    EXPECT_EQ(Browser().GetRectInParent(), (plat::Rect{0, 0, 200, 150}));

    // Showing and hiding keeps the pin but forgets the place: moves last again.
    frame_->SetVisible(false);
    frame_->SetVisible(true);
    EXPECT_TRUE(frame_->IsPinned());
    // The pin flag survives, but the pinned rectangle is emptied.
    EXPECT_TRUE(frame_->GetPinRect().IsEmpty());
    frame_->MoveWindow({5, 5, 105, 105});
    EXPECT_EQ(frame_->GetRectInParent(), (plat::Rect{5, 5, 105, 105}));

    // Unpinned, moves and sizes take effect and the browser follows.
    frame_->SetPinRect(false, {});
    frame_->MoveWindow({0, 0, 120, 80});
    EXPECT_EQ(frame_->GetRectInParent(), (plat::Rect{0, 0, 120, 80}));
    EXPECT_EQ(Browser().GetRectInParent(), (plat::Rect{0, 0, 120, 80}));
}

// One new-window scenario: the link's attributes and the targets the shell should receive.
struct NewWindowCase {
    const char* name;
    std::string link;
    std::vector<std::string> opened;
};

void PrintTo(const NewWindowCase& c, std::ostream* out) { *out << c.name; }

class HtmlFrameNewWindow : public HtmlFrame, public testing::WithParamInterface<NewWindowCase> {};

// Pages never open windows: what a link asks for in a new window goes to the user's
// browser (except blank pages), and the frame keeps its page.
TEST_P(HtmlFrameNewWindow, GoesToTheUsersBrowserAndTheFrameKeepsItsPage)
{
    const NewWindowCase& c = GetParam();
    scratch_.Write("second.htm", "<title>second</title>");
    const std::string page = scratch_.Write("links.htm", LinkPage(c.link));
    RecordReady(0);
    Go(page);
    // Clears the load of the page itself, so only loads caused by the click would count.
    ready_.clear();
    plat::test::Click(BrowserHwnd(), {30, 20});
    // Gives the click time to reach the shell or to navigate.
    plat::test::Pump(100);
    std::vector<std::string> expected;
    for (const std::string& target : c.opened)
        expected.push_back(target == "second.htm" ? FileUrl(scratch_.Path() + target) : target);
    EXPECT_EQ(opened_, expected);
    // The frame still shows the page with the link.
    EXPECT_EQ(Browser().GetLocationURL(), FileUrl(page));
    EXPECT_TRUE(ready_.empty());
}

// The &amp; in the markup reaches the shell as a plain &; a named target such as "other" counts as
// a new window too; an "about:blank" target opens nothing.
INSTANTIATE_TEST_SUITE_P(
    Links, HtmlFrameNewWindow,
    testing::Values(NewWindowCase{"Remote", "target=\"_blank\" href=\"https://example.org/x?a=1&amp;b=2\"",
                                  {"https://example.org/x?a=1&b=2"}},
                    NewWindowCase{"LocalFile", "href=\"second.htm\" target=\"other\"", {"second.htm"}},
                    NewWindowCase{"Blank", "target=\"_blank\" href=\"about:blank\"", {}}),
    [](const auto& info) { return std::string(info.param.name); });

// Only local files and blank pages are shown; anything else gets the browser's error page,
// which names the address, and is no load.
TEST_F(HtmlFrame, RemoteAndMissingPagesShowAnErrorPage)
{
    // The answer 1 never matters here, since neither URL may count as a load.
    RecordReady(1);
    // One remote address and one local file that was never written.
    for (const std::string& url : {std::string("https://example.org/page"), scratch_.Path() + "missing.htm"}) {
        Go(url);
        EXPECT_FALSE(frame_->IsLoaded()) << url;
        EXPECT_EQ(Browser().GetDocumentTitle(), "无法显示此页") << url;
        // The home URL still records the address asked for.
        EXPECT_EQ(frame_->GetHomeUrl(), url);
    }
    EXPECT_TRUE(ready_.empty());
    EXPECT_TRUE(opened_.empty());
    // Saves the capture as an image file for inspection.
    test::SaveShot(test::Capture(frame_->GetSafeHwnd()), "html-frame-error.png");
}

// The page fills the frame edge to edge: no border and no scroll bars, even when the page
// is larger than the frame.
TEST_F(HtmlFrame, NoBorderAndNoScrollBars)
{
    std::string lines;
    // One hundred paragraphs of 200 characters each, far more than 300 by 200 pixels, so the page
    // would need both scroll bars.
    for (int i = 0; i < 100; ++i)
        lines += "<p>" + std::string(200, 'x') + "</p>";
    // Text in the background colour makes every pixel of the page 0xFFD700.
    Go(scratch_.Write("large.htm", "<html><body style=\"background:#ffd700;color:#ffd700\">" + lines + "</body></html>"));
    const plat::Bitmap frame = test::Capture(frame_->GetSafeHwnd());
    test::SaveShot(frame, "html-frame-large-page.png");
    ASSERT_EQ(frame.Width(), 300);
    ASSERT_EQ(frame.Height(), 200);
    constexpr std::uint32_t kPage = 0xFFD700;
    for (int x = 0; x < 300; ++x) {
        ASSERT_EQ(Rgb(frame, x, 0), kPage) << x;
        ASSERT_EQ(Rgb(frame, x, 199), kPage) << x;
    }
    for (int y = 0; y < 200; ++y) {
        ASSERT_EQ(Rgb(frame, 0, y), kPage) << y;
        ASSERT_EQ(Rgb(frame, 299, y), kPage) << y;
        // x = 290 is where a vertical scroll bar would be drawn.
        ASSERT_EQ(Rgb(frame, 290, y), kPage) << y;
    }
    // Nothing of the browser outside the frame: the dialog around it is untouched.
    const plat::Bitmap around = test::Capture(dialog_->GetSafeHwnd());
    // One pixel outside each side of the frame: right and bottom are exclusive, so 310 and 220 lie
    // just outside.
    for (const plat::Point p : {plat::Point{9, 100}, plat::Point{310, 100}, plat::Point{150, 19}, plat::Point{150, 220}})
        EXPECT_EQ(Rgb(around, p.x, p.y), test::kDialogBackground) << p.x << "," << p.y;
}

// A context menu opens over selected text only: not over pictures, links or empty page.
TEST_F(HtmlFrame, ContextMenuOnlyOverSelectedText)
{
    // A 60 by 40 PNG that should read back as 0x2060C0.
    const auto picture = test::SolidPng(60, 40, 0xFF2060C0);
    scratch_.Write("pic.png", std::string(picture.begin(), picture.end()));
    Go(scratch_.Write("menu.htm", "<html><body style=\"margin:0;font-size:30px\">"
                                  "<p style=\"margin:0\">WORD</p>"
                                  "<p style=\"margin:0\"><a href=\"x.htm\">LINK</a></p>"
                                  "<p style=\"margin:0\"><img src=\"pic.png\" width=\"60\" height=\"40\"></p>"
                                  "</body></html>"));
    const plat::HWND browser = BrowserHwnd();
    // Reports whether a popup menu appeared after the click, closing it so the next click starts
    // clean.
    const auto rightClick = [&](plat::Point p) {
        plat::test::MouseDown(browser, p, true);
        plat::test::MouseUp(browser, p, true);
        const bool menu = !plat::test::PopupMenuItems().empty();
        plat::test::ClosePopups();
        return menu;
    };
    const plat::Point word{20, 15}, link{20, 50}, onPicture{20, 90}, empty{250, 180};
    // Confirms the picture really is under onPicture before its click is tested.
    EXPECT_EQ(Rgb(test::Capture(browser), onPicture.x, onPicture.y), 0x2060C0u);
    for (const plat::Point p : {word, link, onPicture, empty})
        EXPECT_FALSE(rightClick(p)) << p.x << "," << p.y;
    plat::test::DoubleClick(browser, word);  // selects the word
    EXPECT_TRUE(rightClick(word));
    for (const plat::Point p : {link, onPicture, empty})
        EXPECT_FALSE(rightClick(p)) << p.x << "," << p.y;
}

TEST_F(HtmlFrame, HtmlTextIsShownThroughTheProcesssPageFile)
{
    // The page file sits in the temp folder, named with the process id in lowercase hex followed
    // by a fixed name.
    const std::string path = CHtmlFrameWnd::PageFilePath();
    char id[16];
    // "%x" writes hex without a prefix: process 4660 gives "1234".
    std::snprintf(id, sizeof id, "%x", static_cast<unsigned>(plat::Process::CurrentId()));
    EXPECT_EQ(path, plat::TempFolder() + id + "talven.htm");

    RecordReady(0);
    const std::string html = "<html><head><title>说明</title></head><body>你好</body></html>";
    ASSERT_TRUE(frame_->SetHtml(html));
    ASSERT_TRUE(plat::test::WaitUntil([&] { return frame_->IsLoaded(); }));
    // The file holds exactly the HTML text given.
    EXPECT_EQ(test::ReadFileText(path), html);
    ASSERT_EQ(ready_.size(), 1u);
    EXPECT_EQ(ready_[0].title, "说明");
    // The home URL is the page file's path.
    EXPECT_EQ(frame_->GetHomeUrl(), path);

    // A second text replaces the first.
    ASSERT_TRUE(frame_->SetHtml("<title>two</title>"));
    ASSERT_TRUE(plat::test::WaitUntil([&] { return frame_->IsLoaded(); }));
    EXPECT_EQ(frame_->GetTitle(), "two");

    // A text larger than the browser takes is refused before anything is written.
    EXPECT_FALSE(frame_->SetHtml(std::string(static_cast<std::size_t>(plat::Browser::kMaxPageBytes) + 1, 'x')));
    EXPECT_EQ(test::ReadFileText(path), "<title>two</title>");
    // Deletes the page file so that later runs start without it.
    std::filesystem::remove(path);
}

}  // namespace
