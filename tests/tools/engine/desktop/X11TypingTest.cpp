// Typing through lent key codes on a private Xvfb, on the lender's own connection.
#include <gtest/gtest.h>

#include "support/PrivateDisplay.h"

// Last: Xlib's macros (Status, None, ...) clash with names in the headers above.
#include "desktop/X11Typing.h"

namespace {

TEST(X11TypingTest, ChangingTheMapLeavesNoEventsQueuedOnTheLendersConnection)
{
    test::PrivateDisplay display;
    if (!display.Get())
        GTEST_SKIP() << "no Xvfb to run a private display";
    Morvane::CKeyLender lender(display.Get());
    lender.Type("жλ");
    ASSERT_TRUE(lender.Lends());
    lender.GiveBack();
    XSync(display.Get(), False);
    EXPECT_EQ(XPending(display.Get()), 0);
}

}  // namespace
