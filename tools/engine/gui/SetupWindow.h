#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "SetupWindows.h"

class QSize;
class QWindow;

namespace Morvane {

class CSetupList;

// The settings window's rows, for whoever must find them on the screen.
constexpr int kSetupHeaderHeight = 30;
constexpr int kSetupRowHeight = 30;

// One macro's settings window inside a host's page: the user variables in two columns (the
// description, or the name when there is none, and the value), a value edited in place
// after a click, or the host's prompt when the macro has none. An X child window of the
// page; lives on Qt's thread.
class CSetupWindow {
public:
    // Nothing when Qt cannot take the page as a parent.
    static std::unique_ptr<CSetupWindow> Open(SetupPage page, QSize size);
    CSetupWindow(const CSetupWindow&) = delete;
    CSetupWindow& operator=(const CSetupWindow&) = delete;
    ~CSetupWindow();

    std::uint32_t Host() const { return page_.host; }
    std::uint32_t PageWindow() const { return page_.window; }
    const std::string& MacroId() const { return page_.macroId; }

    void Resize(QSize size);
    void ShowValues(const VarValues& values);
    // What is typed into a value's editor becomes the value, and the editor closes.
    void CommitEdit();

private:
    CSetupWindow(SetupPage page, std::unique_ptr<QWindow> pageWindow, QSize size);
    void Fill();
    void OnEdited(int row, const std::string& value);

    SetupPage page_;
    std::unique_ptr<QWindow> pageWindow_;
    // Goes before the page's stand-in, which Qt made its parent.
    std::unique_ptr<CSetupList> list_;
    bool filling_ = false;
};

}  // namespace Morvane
