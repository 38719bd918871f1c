#include "DemoScreen.h"

#include <filesystem>
#include <thread>

#include "support/WaitUntil.h"

namespace e2e {

namespace {

using namespace std::chrono_literals;

// The shipped skin's places, in the main window's coordinates.
constexpr int kTabStripLeft = 1;
constexpr int kTabStripTop = 30;
constexpr int kTabStripHeight = 28;
constexpr int kTabWidth = 98;  // every demo tab's text is shorter than the smallest tab
// The page's buttons: centres from the page's left edge (left group) or right edge (right
// group), 24 pixels above the window's bottom edge.
constexpr int kButtonsFromBottom = 24;
struct ButtonPlace {
    int id;
    int centre;
    bool fromRight;
};
constexpr ButtonPlace kButtons[] = {
    {DemoScreen::kStart, 1 + 12 + 50, false},   {DemoScreen::kPause, 1 + 120 + 60, false},
    {DemoScreen::kStop, 1 + 248 + 75, false},   {DemoScreen::kSave, 605 - 417 - 42, true},
    {DemoScreen::kRestore, 605 - 509 - 42, true},
};
constexpr int kCloseFromRight = 16;  // the close button's centre, from the right edge
constexpr int kCloseTop = 15;
constexpr const char* kEngineWindowKind = "Morvane.exe";
// How often the screen is looked at again while waiting: each look is a round of X requests.
constexpr auto kPoll = 50ms;

}  // namespace

bool DemoScreen::WaitForMainWindow(std::chrono::milliseconds timeout)
{
    const auto window = display_.WaitForWindow(pid_, kTitle, timeout);
    if (window)
        main_ = *window;
    return window.has_value();
}

bool DemoScreen::MainWindowShown() const
{
    const auto now = display_.Describe(main_.id);
    return now && now->viewable;
}

void DemoScreen::ClickTab(int index) const
{
    display_.Click(main_.box.x + kTabStripLeft + kTabWidth * index + kTabWidth / 2,
                   main_.box.y + kTabStripTop + kTabStripHeight / 2);
}

void DemoScreen::HoverTab(int index) const
{
    display_.MovePointer(main_.box.x + main_.box.width / 2, main_.box.y + main_.box.height / 2);
    std::this_thread::sleep_for(100ms);
    // Onto the tab and a little further, as a hand moves: a single jump from a page's
    // window onto the strip is not always taken as the pointer entering it.
    const int x = main_.box.x + kTabStripLeft + kTabWidth * index + kTabWidth / 2;
    const int y = main_.box.y + kTabStripTop + kTabStripHeight / 2;
    display_.MovePointer(x - 4, y);
    std::this_thread::sleep_for(100ms);
    display_.MovePointer(x, y);
}

void DemoScreen::ClickButton(int controlId) const
{
    for (const ButtonPlace& place : kButtons) {
        if (place.id != controlId)
            continue;
        // The right group follows the page's right edge, one pixel inside the window's border.
        const int x = place.fromRight ? main_.box.x + main_.box.width - 1 - place.centre : main_.box.x + place.centre;
        display_.Click(x, main_.box.y + main_.box.height - kButtonsFromBottom);
    }
}

void DemoScreen::ClickClose() const
{
    display_.Click(main_.box.x + main_.box.width - kCloseFromRight, main_.box.y + kCloseTop);
}

std::vector<xdrive::WindowInfo> DemoScreen::ScriptPages() const
{
    std::vector<xdrive::WindowInfo> pages;
    for (const xdrive::WindowInfo& child : display_.Children(main_.id)) {
        for (const xdrive::WindowInfo& inner : display_.Descendants(child.id)) {
            if (inner.kind == kEngineWindowKind) {
                pages.push_back(child);
                break;
            }
        }
    }
    return pages;
}

bool DemoScreen::WaitForScriptPages(std::size_t count, std::chrono::milliseconds timeout) const
{
    return test::WaitUntil([&] { return ScriptPages().size() >= count; }, timeout, kPoll);
}

std::optional<xdrive::WindowInfo> DemoScreen::ShownScriptPage() const
{
    for (const xdrive::WindowInfo& page : ScriptPages()) {
        if (page.viewable)
            return page;
    }
    return std::nullopt;
}

bool DemoScreen::WaitForShownScriptPage(xdrive::WindowId page, std::chrono::milliseconds timeout) const
{
    return test::WaitUntil(
        [&] {
            const auto shown = ShownScriptPage();
            return shown && shown->id == page;
        },
        timeout, kPoll);
}

std::optional<xdrive::WindowInfo> DemoScreen::WaitForDialog(std::chrono::milliseconds timeout) const
{
    std::optional<xdrive::WindowInfo> found;
    test::WaitUntil(
        [&] {
            for (const xdrive::WindowInfo& window : display_.WindowsOf(pid_)) {
                if (window.viewable && window.type == "DIALOG" && window.id != main_.id) {
                    found = window;
                    return true;
                }
            }
            return false;
        },
        timeout, kPoll);
    return found;
}

void DemoScreen::PressKeyIn(const xdrive::WindowInfo& window, const std::string& key) const
{
    display_.Focus(window.id);
    std::this_thread::sleep_for(200ms);
    display_.Key(key);
}

std::optional<xdrive::WindowInfo> DemoScreen::WaitForTabTip(std::chrono::milliseconds timeout) const
{
    std::optional<xdrive::WindowInfo> found;
    test::WaitUntil(
        [&] {
            for (const xdrive::WindowInfo& window : display_.WindowsOf(pid_)) {
                // The tab strip's rich tooltip: a small tool window just below the strip.
                if (window.viewable && window.type == "UTILITY" && window.box.y >= main_.box.y + kTabStripTop &&
                    window.box.y <= main_.box.y + kTabStripTop + 2 * kTabStripHeight) {
                    found = window;
                    return true;
                }
            }
            return false;
        },
        timeout, kPoll);
    return found;
}

std::string DemoScreen::Screenshot(const xdrive::WindowInfo& window, const std::string& name) const
{
    const std::string folder = std::string(TALVEN_BINARY_DIR) + "/e2e-screenshots/";
    std::filesystem::create_directories(folder);
    // A window just shown may not have painted yet, and the screen would show what lies
    // under it; a picture is no check, so a short rest is enough here.
    std::this_thread::sleep_for(300ms);
    const auto now = display_.Describe(window.id);
    const xdrive::Box box = now ? now->box : window.box;
    const std::string path = folder + name + ".png";
    return xdrive::WritePng(path, display_.Capture(box), box.width, box.height) ? path : std::string();
}

}  // namespace e2e
