// The CLIPBOARD's two sides on a private Xvfb: the engine's owner and the fetch of another
// program's text, each on a connection of its own.
#include <gtest/gtest.h>

#include <optional>
#include <thread>

#include "support/PrivateDisplay.h"

// Last: Xlib's macros (Status, None, ...) clash with names in the headers above.
#include "desktop/X11Clipboard.h"

namespace {

using namespace std::chrono_literals;

// A connection with a window of its own, closed at the end.
struct Client {
    explicit Client(const std::string& name) : display(XOpenDisplay(name.c_str()))
    {
        if (display)
            window = XCreateSimpleWindow(display, DefaultRootWindow(display), 0, 0, 1, 1, 0, 0, 0);
    }
    ~Client()
    {
        if (display)
            XCloseDisplay(display);
    }
    Display* display;
    Window window = 0;
};

class X11ClipboardTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        if (!display_.Get())
            GTEST_SKIP() << "no Xvfb to run a private display";
        ASSERT_TRUE(owner_.display && requestor_.display);
        clipboard_.emplace(owner_.display, owner_.window);
    }

    // Handles the owner's next event of `type`, as the event thread would.
    void HandleNext(int type)
    {
        for (;;) {
            XEvent event;
            XNextEvent(owner_.display, &event);
            if (event.type == type) {
                clipboard_->Handle(event);
                return;
            }
        }
    }
    void AnswerOneRequest() { HandleNext(SelectionRequest); }

    std::optional<std::string> Fetch(std::chrono::milliseconds wait)
    {
        return Morvane::FetchClipboard(requestor_.display, requestor_.window, wait);
    }

    test::PrivateDisplay display_;
    Client owner_ {display_.Name()};
    Client requestor_ {display_.Name()};
    std::optional<Morvane::CClipboardOwner> clipboard_;
};

TEST_F(X11ClipboardTest, AnAnswerThatCameTooLateIsNotTakenForTheNextOne)
{
    ASSERT_TRUE(clipboard_->Take("first"));
    EXPECT_EQ(Fetch(100ms), std::nullopt);  // nobody answers in time
    AnswerOneRequest();                     // the late answer

    ASSERT_TRUE(clipboard_->Take("second"));
    std::thread answering([&] { AnswerOneRequest(); });
    EXPECT_EQ(Fetch(5s), std::string("second"));
    answering.join();
}

TEST_F(X11ClipboardTest, TheOwnerKeepsItsTextWhenItTookTheClipboardBackAfterLosingIt)
{
    ASSERT_TRUE(clipboard_->Take("first"));
    XSetSelectionOwner(requestor_.display, XInternAtom(requestor_.display, "CLIPBOARD", False), requestor_.window, CurrentTime);
    XSync(requestor_.display, False);
    ASSERT_TRUE(clipboard_->Take("second"));
    HandleNext(SelectionClear);  // the loss, heard only now
    EXPECT_EQ(clipboard_->Owned(), std::string("second"));

    XSetSelectionOwner(requestor_.display, XInternAtom(requestor_.display, "CLIPBOARD", False), requestor_.window, CurrentTime);
    XSync(requestor_.display, False);
    HandleNext(SelectionClear);
    EXPECT_EQ(clipboard_->Owned(), std::nullopt);
}

}  // namespace
