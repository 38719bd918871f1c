/*
 * Checks which window platform name is chosen from the session's environment. An empty result
 * leaves the choice to Qt, "xcb" is picked when a Wayland session also has an X display, and
 * "offscreen" is picked when there is no display at all. An explicit platform suppresses any
 * choice, and empty strings count as unset.
 */
#include <gtest/gtest.h>

#include "plat/ui/App.h"

namespace plat {
namespace {

TEST(AppTest, WindowPlatformFollowsTheSession) {
    struct Case {
        const char* name;
        WindowEnvironment env;
        const char* platform;
    };
    const Case cases[] = {
        {"X11 session: Qt's own choice", {nullptr, ":0", nullptr, "x11"}, ""},
        {"Wayland with XWayland: xcb", {nullptr, ":0", "wayland-0", "wayland"}, "xcb"},
        {"Wayland named by the session type only", {nullptr, ":1", nullptr, "wayland"}, "xcb"},
        {"Wayland without an X server: Qt's own choice", {nullptr, nullptr, "wayland-0", "wayland"}, ""},
        {"an explicit platform wins", {"wayland", ":0", "wayland-0", "wayland"}, ""},
        {"an empty platform counts as none", {"", ":0", "wayland-0", nullptr}, "xcb"},
        {"no display at all: offscreen", {nullptr, nullptr, nullptr, nullptr}, "offscreen"},
        {"empty display values count as none", {nullptr, "", "", "tty"}, "offscreen"},
    };
    // The case name is streamed so that a failure says which session layout went wrong.
    for (const Case& c : cases) EXPECT_EQ(ChooseWindowPlatform(c.env), c.platform) << c.name;
}

}  // namespace
}  // namespace plat
