/*
 * Drives a Browser control inside a recording parent and checks the notifications it sends, in
 * order, for navigation, titles, completion, errors and links to other windows. The fixture stores
 * each WM_NOTIFY as an Event. A test can set answer_, which may set cancel or newWindow on the
 * notification before the handler returns, and so steer the browser. SetUp swaps the shell-open
 * hook for a recorder and TearDown removes it, so URLs passed to the user's browser land in
 * opened_. Navigate returns after the first notification, and the page itself arrives while
 * messages are pumped.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "RecordingWindow.h"
#include "plat/ui/App.h"
#include "plat/ui/Browser.h"
#include "plat/ui/Screenshot.h"
#include "plat/ui/Shell.h"
#include "plat/ui/TestInput.h"
#include "support/ScratchFolder.h"

namespace plat {
namespace {

using testing::RecordingWindow;

// One recorded browser notification. A null url or title is stored as an empty string.
struct Event {
    UINT code;
    std::string url;
    std::string title;
    std::int32_t status;
};

// A page whose only content is one large link at the top left.
std::string LinkPage(const std::string& attributes) {
    // With the body margin at 0 and a 40px font, a click at (30, 20) in the browser lands on the
    // link.
    return "<html><body style=\"margin:0\"><a " + attributes +
           " style=\"font-size:40px\">LINKLINKLINK</a></body></html>";
}

class BrowserTest : public ::testing::Test {
protected:
    void SetUp() override {
        InitWindowSystem();
        // Only WM_NOTIFY is answered, with 0; other messages return nullopt and are left to the
        // window. The event is recorded before answer_ runs, so events_ shows each notification as
        // the browser sent it.
        parent_.handler = [this](UINT message, WPARAM, LPARAM lParam) -> std::optional<LRESULT> {
            if (message != WM_NOTIFY) return std::nullopt;
            auto* nm = reinterpret_cast<NMBROWSER*>(lParam);
            events_.push_back({nm->hdr.code, nm->url ? nm->url : "", nm->title ? nm->title : "", nm->statusCode});
            if (answer_) answer_(*nm);
            return 0;
        };
        ASSERT_TRUE(parent_.Create({"", WS_POPUP | WS_VISIBLE, 0, Rect::FromSize(0, 0, 400, 300)}));
        ASSERT_TRUE(browser_.Create(WS_VISIBLE, Rect::FromSize(0, 0, 400, 300), parent_.GetSafeHwnd(), 100));
        // The recorder reports success, as a shell open that worked would.
        test::SetShellOpenRecorder([this](const std::string& target) {
            opened_.push_back(target);
            return true;
        });
    }
    void TearDown() override { test::SetShellOpenRecorder(nullptr); }

    std::vector<UINT> Codes() const {
        std::vector<UINT> out;
        for (const auto& e : events_) out.push_back(e.code);
        return out;
    }
    bool Saw(UINT code) const {
        return std::any_of(events_.begin(), events_.end(), [&](const Event& e) { return e.code == code; });
    }
    // Navigates and waits until the load has finished one way or the other.
    void Load(const std::string& url) {
        // Clearing first means Saw finds only this load's events, not a completion left from the
        // previous page.
        events_.clear();
        ASSERT_TRUE(browser_.Navigate(url));
        // A failing URL ends with DISPID_NAVIGATEERROR and no completion, so either event ends the
        // wait.
        ASSERT_TRUE(test::WaitUntil([&] { return browser_.IsReady() && (Saw(DISPID_DOCUMENTCOMPLETE) || Saw(DISPID_NAVIGATEERROR)); }));
    }
    // The URL the browser is expected to report for a local file path.
    std::string FileUrl(const std::string& path) const { return "file://" + path; }

    ::test::ScratchFolder scratch_;
    RecordingWindow parent_;
    Browser browser_;
    std::vector<Event> events_;
    std::function<void(NMBROWSER&)> answer_;
    std::vector<std::string> opened_;
};

TEST_F(BrowserTest, NavigationAsksFirstThenLoadsLaterAndReportsTitleAndCompletion) {
    const std::string page = scratch_.Write("说明.htm", "<html><head><title>软件说明</title></head><body>你好</body></html>");
    ASSERT_TRUE(browser_.Navigate(page));
    // The parent is asked at once; the page arrives only after the caller has returned.
    EXPECT_EQ(Codes(), std::vector<UINT>{DISPID_BEFORENAVIGATE2});
    // The navigation was given a plain path, but the notification carries it as a file URL.
    EXPECT_EQ(events_[0].url, FileUrl(page));
    ASSERT_TRUE(test::WaitUntil([&] { return Saw(DISPID_DOCUMENTCOMPLETE); }));
    // The title change comes before completion.
    EXPECT_EQ(Codes(), (std::vector<UINT>{DISPID_BEFORENAVIGATE2, DISPID_TITLECHANGE, DISPID_DOCUMENTCOMPLETE}));
    EXPECT_EQ(events_[1].title, "软件说明");
    EXPECT_EQ(events_[2].url, FileUrl(page));
    EXPECT_EQ(browser_.GetDocumentTitle(), "软件说明");
    EXPECT_EQ(browser_.GetLocationURL(), FileUrl(page));

    Load("about:blank");
    // about:blank still sends a title change, with an empty title.
    EXPECT_EQ(Codes(), (std::vector<UINT>{DISPID_BEFORENAVIGATE2, DISPID_TITLECHANGE, DISPID_DOCUMENTCOMPLETE}));
    EXPECT_EQ(browser_.GetLocationURL(), "about:blank");
    EXPECT_EQ(browser_.GetDocumentTitle(), "");

    // A Browser that was never created refuses both calls and returns false.
    Browser unborn;
    EXPECT_FALSE(unborn.Navigate("about:blank"));
    EXPECT_FALSE(unborn.Refresh());
}

TEST_F(BrowserTest, TheParentCanRefuseANavigation) {
    const std::string first = scratch_.Write("first.htm", "<title>first</title>");
    const std::string second = scratch_.Write("second.htm", "<title>second</title>");
    Load(first);
    // Cancelling BEFORENAVIGATE2 stops the load outright, so no further events follow and the
    // first page and its URL stay.
    answer_ = [](NMBROWSER& nm) {
        if (nm.hdr.code == DISPID_BEFORENAVIGATE2) nm.cancel = true;
    };
    events_.clear();
    ASSERT_TRUE(browser_.Navigate(second));
    // Pumps for a while so that any late events from the refused load would have arrived.
    test::Pump(50);
    EXPECT_EQ(Codes(), std::vector<UINT>{DISPID_BEFORENAVIGATE2});
    EXPECT_EQ(browser_.GetDocumentTitle(), "first");
    EXPECT_EQ(browser_.GetLocationURL(), FileUrl(first));
}

TEST_F(BrowserTest, PagesThatCannotBeLoadedReportAnErrorAndShowTheErrorPageUnlessCancelled) {
    const std::string big = scratch_.Path() + "big.htm";
    { std::ofstream(big) << "<title>big</title>"; }
    // Growing the file to one byte past kMaxPageBytes makes it too large to load. resize_file pads
    // it with zero bytes after the title.
    std::filesystem::resize_file(big, Browser::kMaxPageBytes + 1);
    struct Case {
        std::string url;
        std::int32_t status;
    };
    // Each failure has its own status. A missing file and a folder give RESOURCE_NOT_FOUND, an
    // https URL gives UNKNOWN_PROTOCOL, and an oversized file gives DOWNLOAD_FAILURE.
    const Case cases[] = {
        {scratch_.Path() + "missing.htm", INET_E_RESOURCE_NOT_FOUND},
        {scratch_.Path(), INET_E_RESOURCE_NOT_FOUND},
        {"https://example.org/page", INET_E_UNKNOWN_PROTOCOL},
        {big, INET_E_DOWNLOAD_FAILURE},
    };
    for (const Case& c : cases) {
        Load(c.url);
        ASSERT_EQ(Codes(), (std::vector<UINT>{DISPID_BEFORENAVIGATE2, DISPID_NAVIGATEERROR})) << c.url;
        EXPECT_EQ(events_[1].status, c.status) << c.url;
        // Without a cancel the browser shows its error page, recognised here by its fixed title.
        EXPECT_EQ(browser_.GetDocumentTitle(), "无法显示此页") << c.url;
    }

    const std::string good = scratch_.Write("good.htm", "<title>good</title>");
    Load(good);
    // Cancelling the error notification keeps the last good page on screen with its URL.
    answer_ = [](NMBROWSER& nm) {
        if (nm.hdr.code == DISPID_NAVIGATEERROR) nm.cancel = true;
    };
    Load(scratch_.Path() + "missing.htm");
    EXPECT_TRUE(Saw(DISPID_NAVIGATEERROR));
    EXPECT_EQ(browser_.GetDocumentTitle(), "good");
    EXPECT_EQ(browser_.GetLocationURL(), FileUrl(good));
}

TEST_F(BrowserTest, RefreshReloadsTheFileWithoutEvents) {
    const std::string page = scratch_.Write("page.htm", "<title>old</title>");
    Load(page);
    // Rewriting the same file shows that Refresh reads it again from disk.
    scratch_.Write("page.htm", "<title>new</title>");
    events_.clear();
    ASSERT_TRUE(browser_.Refresh());
    EXPECT_EQ(browser_.GetDocumentTitle(), "new");
    // Refresh sends no notifications at all.
    EXPECT_TRUE(events_.empty());

    // A refresh while another page is on its way does not stop that page.
    const std::string next = scratch_.Write("next.htm", "<title>next</title>");
    ASSERT_TRUE(browser_.Navigate(next));
    ASSERT_TRUE(browser_.Refresh());
    ASSERT_TRUE(test::WaitUntil([&] { return Saw(DISPID_DOCUMENTCOMPLETE); }));
    // The pending page still arrives in full after the refresh.
    EXPECT_EQ(browser_.GetLocationURL(), FileUrl(next));
    EXPECT_EQ(browser_.GetDocumentTitle(), "next");
}

TEST_F(BrowserTest, LinksNavigateInsideTheBrowserUnlessTheirTargetIsAnotherWindow) {
    scratch_.Write("second.htm", "<title>second</title>");
    struct Case {
        const char* attributes;
        bool newWindow;
    };
    // The parser accepts either kind of quote or none, any case, spaces around "=" and a newline
    // between attributes. _self or no target stays in the browser, while a named target or _blank
    // counts as another window.
    const Case cases[] = {
        {"href=\"second.htm\"", false},
        {"href='second.htm' target=_self", false},
        {"TARGET = 'main'\nhref=second.htm", true},
        {"target=\"_blank\" href=\"second.htm\"", true},
    };
    for (const Case& c : cases) {
        // first.htm is rewritten each round with that round's attributes.
        const std::string first = scratch_.Write("first.htm", LinkPage(c.attributes));
        Load(first);
        events_.clear();
        opened_.clear();
        test::Click(browser_.GetSafeHwnd(), {30, 20});
        // Either the in-browser load completes or the shell recorder is called. The checks below
        // decide the outcome, so WaitUntil's result is not asserted.
        test::WaitUntil([&] { return Saw(DISPID_DOCUMENTCOMPLETE) || !opened_.empty(); });
        ASSERT_FALSE(events_.empty()) << c.attributes;
        EXPECT_EQ(events_.front().code, c.newWindow ? DISPID_NEWWINDOW2 : DISPID_BEFORENAVIGATE2) << c.attributes;
        // The relative href is resolved against the page's folder.
        EXPECT_EQ(events_.front().url, FileUrl(scratch_.Path() + "second.htm")) << c.attributes;
        // A link to another window leaves the browser on the first page. With no answer from the
        // parent, it ends in exactly one shell open.
        EXPECT_EQ(browser_.GetLocationURL(), FileUrl(c.newWindow ? first : scratch_.Path() + "second.htm")) << c.attributes;
        EXPECT_EQ(opened_.size(), c.newWindow ? 1u : 0u) << c.attributes;
    }
}

TEST_F(BrowserTest, ALinkToAnotherWindowGoesWhereTheParentSays) {
    const std::string target = "https://example.org/x?a=1&b=2";
    // The href writes & as &amp;, and the notification must carry the decoded URL.
    const std::string page = scratch_.Write("links.htm", LinkPage("href=\"https://example.org/x?a=1&amp;b=2\" target=\"_blank\""));

    // The hidden browser's navigation is handed to the user's browser and cancelled.
    Browser hidden;
    // A hidden browser with id 101, created with no style and an empty rectangle.
    ASSERT_TRUE(hidden.Create(0, {}, parent_.GetSafeHwnd(), 101));
    enum class Answer { Nothing, Cancel, Hidden };
    struct Case {
        Answer answer;
        std::vector<std::string> opened;
    };
    // With no answer the URL goes to the shell, and a cancel opens nothing. With Hidden the parent
    // hands over the hidden browser. Its BEFORENAVIGATE2, from id 101, is answered with ShellOpen
    // and a cancel, so the URL still reaches the shell and the hidden browser never loads
    // anything.
    const Case cases[] = {
        {Answer::Nothing, {target}},
        {Answer::Cancel, {}},
        {Answer::Hidden, {target}},
    };
    for (const Case& c : cases) {
        // Cleared so that loading the page runs without the previous round's answers.
        answer_ = nullptr;
        Load(page);
        opened_.clear();
        answer_ = [&](NMBROWSER& nm) {
            if (nm.hdr.code == DISPID_NEWWINDOW2) {
                nm.cancel = c.answer == Answer::Cancel;
                if (c.answer == Answer::Hidden) nm.newWindow = hidden.GetSafeHwnd();
            }
            if (nm.hdr.code == DISPID_BEFORENAVIGATE2 && nm.hdr.idFrom == 101) {
                ShellOpen(nm.url);
                nm.cancel = true;
            }
        };
        events_.clear();
        test::Click(browser_.GetSafeHwnd(), {30, 20});
        test::Pump(50);
        ASSERT_FALSE(events_.empty());
        // The click sends NEWWINDOW2 before anything else, with the URL already resolved.
        EXPECT_EQ(events_.front().code, DISPID_NEWWINDOW2);
        EXPECT_EQ(events_.front().url, target);
        EXPECT_EQ(opened_, c.opened) << static_cast<int>(c.answer);
        // The visible browser stays on its page in every case.
        EXPECT_EQ(browser_.GetLocationURL(), FileUrl(page));
        // The hidden browser's navigation was cancelled, so it has no location.
        EXPECT_TRUE(hidden.GetLocationURL().empty());
    }
}

// A right-click must show a popup only when it is over selected text. It shows none over
// unselected text and none away from the selection, and it shows a popup over the selected word.
TEST_F(BrowserTest, ContextMenuOnlyOverSelectedText) {
    Load(scratch_.Write("text.htm", "<html><body style=\"margin:0;font-size:30px\">WORD</body></html>"));
    test::MouseDown(browser_.GetSafeHwnd(), {20, 15}, true);
    test::MouseUp(browser_.GetSafeHwnd(), {20, 15}, true);
    EXPECT_TRUE(test::PopupMenuItems().empty());

    test::DoubleClick(browser_.GetSafeHwnd(), {20, 15});  // selects the word
    test::MouseDown(browser_.GetSafeHwnd(), {20, 200}, true);
    test::MouseUp(browser_.GetSafeHwnd(), {20, 200}, true);
    EXPECT_TRUE(test::PopupMenuItems().empty());

    test::MouseDown(browser_.GetSafeHwnd(), {20, 15}, true);
    test::MouseUp(browser_.GetSafeHwnd(), {20, 15}, true);
    EXPECT_FALSE(test::PopupMenuItems().empty());
    // Closes the popup so that it does not outlive the test.
    test::ClosePopups();
}

TEST_F(BrowserTest, NoBorderAndNoScrollBarsEvenForLongPages) {
    std::string lines;
    // 200 paragraphs are far taller than the 300-pixel browser, so a scroll bar would normally be
    // needed.
    for (int i = 0; i < 200; ++i) lines += "<p>x</p>";
    Load(scratch_.Write("long.htm", "<html><body style=\"background:#ffffff\">" + lines + "</body></html>"));
    auto picture = CaptureWindow(browser_.GetSafeHwnd());
    ASSERT_TRUE(picture);
    // Opaque white, in the 0xAARRGGBB layout that Pixel returns.
    const std::uint32_t white = 0xFFFFFFFF;
    const int w = picture->Width(), h = picture->Height();
    // The points cover the top-left corner, the right edge where a vertical scroll bar would sit,
    // and near the bottom-right. They also cover the bottom edge where a horizontal bar would sit
    // and the top-right corner, so a border or scroll bar would turn one of them non-white.
    for (const Point p : {Point{0, 0}, Point{w - 1, h / 2}, Point{w - 4, h - 4}, Point{w / 2, h - 1}, Point{w - 1, 0}}) {
        EXPECT_EQ(picture->Pixel(p.x, p.y), white) << p.x << "," << p.y;
    }
}

}  // namespace
}  // namespace plat
