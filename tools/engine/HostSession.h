#pragma once

#include <cstdint>
#include <memory>
#include <string>

#include "EngineActions.h"
#include "HostLink.h"
#include "HotkeyOwners.h"
#include "MacroTable.h"

namespace Common {
class CMessageUnit;
}

namespace Morvane {

class CEngineLog;
class CTranscript;
class CUserVarStore;
class ISetupWindows;

// One registered host and what belongs to it alone: its macros with their runs, its share of
// the hotkeys, its settings windows, its beep switch, and the link that carries the engine's
// own requests (15, 16, 17) about them to this host, whoever started the run (the host or a
// hotkey).
class CHostSession {
public:
    struct Address {
        std::uint32_t destination = 0;  // also the host's source id
        std::string key;
        int processId = 0;
        std::string queueName;
    };

    // `display` and `windows` are null without a display.
    CHostSession(Address address, Common::CMessageUnit& unit, CTranscript& transcript, CEngineLog& log,
                 const CUserVarStore& store, IDesktop* display, CHotkeyOwners& hotkeys, ISetupWindows* windows);
    CHostSession(const CHostSession&) = delete;
    CHostSession& operator=(const CHostSession&) = delete;
    // Gives up the host's hotkeys, stops its runs and waits for them and for its link.
    ~CHostSession();

    const Address& GetAddress() const { return address_; }
    CMacroTable& Macros() { return table_; }
    CEngineActions& Actions() { return actions_; }

private:
    const Address address_;
    std::unique_ptr<CHotkeyOwners::CHolder> hotkeys_;
    CHostLink link_;
    CEngineActions actions_;
    CMacroTable table_;  // last: its runs use the members above
};

}  // namespace Morvane
