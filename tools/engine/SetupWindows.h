#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "MacroScript.h"

namespace Morvane {

// What a host's page shows of one macro: the texts the host chose and the macro's user
// variables with their current values.
struct SetupPage {
    std::uint32_t host = 0;     // the client that asked, by its source id
    std::uint32_t window = 0;   // the page's X window
    std::string macroId;
    std::string nameTitle;      // the first column's title
    std::string valueTitle;     // the second column's title
    std::string emptyPrompt;    // shown when the macro has no user variables
    std::vector<UserVar> vars;  // `value` is the current value
    // Called on the windows' thread with a value the user edited in the page.
    std::function<void(const std::string& name, const std::string& value)> edited;
};

// The settings windows the engine draws into its hosts' pages. Callable from any thread:
// the windows are made and changed later, on the thread that owns them.
class ISetupWindows {
public:
    virtual ~ISetupWindows() = default;
    // One window per host and macro: a page shown again replaces the earlier window.
    virtual void Show(SetupPage page) = 0;
    // The variables of the host's macro changed outside the window (restored, or set by a run).
    virtual void ShowValues(std::uint32_t host, const std::string& macroId, const VarValues& values) = 0;
    // What the user is typing into the macro's window becomes its value (through `edited`)
    // before this returns, so that a save or a run that follows takes it. The caller must
    // hold no lock that `edited` takes.
    virtual void CommitEdits(std::uint32_t host, const std::string& macroId) = 0;
    // The host left: its windows go.
    virtual void CloseHost(std::uint32_t host) = 0;
};

}  // namespace Morvane
