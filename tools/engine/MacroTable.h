#pragma once

#include <cstdint>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <vector>

#include "HotkeyOwners.h"
#include "MacroRun.h"
#include "engine/VornEngine.pb.h"
#include "plat/sys/Result.h"

namespace Morvane {

class CEngineLog;
class CHostLink;
class CUserVarStore;
class ISetupWindows;
struct SetupPage;

// The macros the host added, their runs, hotkeys and user variables, and the settings
// windows that show those variables in the hosts' pages. Every operation is quick (runs go
// on threads of their own, windows are drawn by their own thread), so that requests are
// answered at once. Results are the answer codes of EngineCodes.h.
//
// A macro hotkey that another host holds is refused, and the macro's record says it has
// none: that is what the host hears in the answer to adding the macro, and what its page
// shows. The macro keeps no claim on the key, even once the other host lets it go.
class CMacroTable {
public:
    // `windows` is null without a display: settings windows are then only kept.
    CMacroTable(IMacroActions& actions, CHostLink& host, const CUserVarStore& store, CEngineLog& log,
                CHotkeyOwners::CHolder& hotkeys, ISetupWindows* windows);
    CMacroTable(const CMacroTable&) = delete;
    CMacroTable& operator=(const CMacroTable&) = delete;
    // Stops every run and waits for them.
    ~CMacroTable();

    // Reads, checks and keeps a macro file; a macro of the same id is replaced. The macro's
    // record, or why the file was refused.
    plat::Result<VornProto::_MacroInfo> Add(const std::string& path, bool encoded);
    std::uint8_t Run(const std::string& id);
    // `runId` 0 stops whatever run the macro has.
    std::uint8_t Stop(const std::string& id, std::uint32_t runId);
    void StopAll();
    std::uint8_t Flip(const std::string& id);
    std::uint8_t SaveOrRestoreVars(const std::string& id, bool save);
    // Applies the fields `alter_flag` names.
    std::uint8_t SetMacro(const VornProto::_MacroInfo& info);
    // Draws the macro's settings into the page the request names, for the host `host`.
    std::uint8_t ShowSetupWindow(std::uint32_t host, const VornProto::_ShowSetupWindow_R& request);
    void EnableHotkeys(int mode, Hotkey stopAll);

    std::optional<VarValues> Values(const std::string& id) const;

private:
    struct Entry {
        std::string id;
        std::shared_ptr<const CMacroScript> script;
        VornProto::_MacroInfo info;
        VarValues values;
        std::shared_ptr<CMacroRun> run;
        std::uint32_t runId = 0;
        std::optional<VornProto::_ShowSetupWindow_R> setupWindow;
        std::uint32_t setupHost = 0;
    };

    Entry* Find(const std::string& id);
    const Entry* Find(const std::string& id) const;
    // Takes what the user is typing into the macro's settings window. Called without
    // mutex_, which the window's edits take.
    void CommitEdits(const std::string& id);
    // With mutex_ held.
    void StopRun(Entry& entry);
    std::uint8_t SaveVars(Entry& entry);
    void SetValue(const std::string& id, const std::string& name, const std::string& value);
    SetupPage PageOf(const Entry& entry);
    void UpdateHotkeys();
    // Takes the hotkey that another host holds off the macro's record.
    void DropRefusedHotkey(const std::string& id, int field, Hotkey refused);

    IMacroActions& actions_;
    CHostLink& host_;
    const CUserVarStore& store_;
    CEngineLog& log_;
    CHotkeyOwners::CHolder& hotkeys_;
    ISetupWindows* windows_;

    mutable std::mutex mutex_;
    std::vector<Entry> macros_;
    bool hotkeysEnabled_ = false;
    int hotkeyMode_ = 4;
    Hotkey stopAll_;

    // Orders hotkey updates. Taken before mutex_ (which is let go before the hotkeys are
    // set), never after it.
    std::mutex hotkeyMutex_;
};

}  // namespace Morvane
