#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "XDrive.h"

namespace e2e {

// The packed demo's windows as a person sees them on the screen, with the places of the
// shipped skin's controls: tabs in the strip under the caption band, the page's buttons in
// its bottom band, the close button at the right of the caption band.
class DemoScreen {
public:
    static constexpr const char* kTitle = "Talven 演示 · Talven demo";
    // Script page buttons.
    static constexpr int kStart = 1001;
    static constexpr int kPause = 1002;
    static constexpr int kStop = 1003;
    static constexpr int kSave = 1005;
    static constexpr int kRestore = 1006;

    DemoScreen(const xdrive::Display& display, int pid) : display_(display), pid_(pid) {}

    bool WaitForMainWindow(std::chrono::milliseconds timeout);
    const xdrive::WindowInfo& Main() const { return main_; }
    // Whether the main window is still shown.
    bool MainWindowShown() const;

    void ClickTab(int index) const;
    // Moves the pointer off the tab strip and back onto tab `index`.
    void HoverTab(int index) const;
    void ClickButton(int controlId) const;
    void ClickClose() const;

    // The pages into which the engine has drawn a settings window, in stacking order.
    std::vector<xdrive::WindowInfo> ScriptPages() const;
    bool WaitForScriptPages(std::size_t count, std::chrono::milliseconds timeout) const;
    // The script page shown now, if any.
    std::optional<xdrive::WindowInfo> ShownScriptPage() const;
    bool WaitForShownScriptPage(xdrive::WindowId page, std::chrono::milliseconds timeout) const;

    // A shown dialog of the program other than the main window (a message box).
    std::optional<xdrive::WindowInfo> WaitForDialog(std::chrono::milliseconds timeout) const;
    // The rich tooltip the tab strip shows under a tab the pointer is on.
    std::optional<xdrive::WindowInfo> WaitForTabTip(std::chrono::milliseconds timeout) const;
    // Gives `window` the keyboard and presses a key in it ("Return", "Escape").
    void PressKeyIn(const xdrive::WindowInfo& window, const std::string& key) const;
    // What `window` shows, written as a PNG named `name` among the tests' screenshots;
    // returns the file's path (empty when it could not be written).
    std::string Screenshot(const xdrive::WindowInfo& window, const std::string& name) const;

private:
    const xdrive::Display& display_;
    int pid_;
    xdrive::WindowInfo main_;
};

}  // namespace e2e
