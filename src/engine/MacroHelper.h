#pragma once

#include <cstdint>
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include "engine/MacroRecord.h"
#include "engine/VornClientBLL.h"

namespace VornClient {

// The area a macro's settings window needs in the main window.
struct SetupWindowRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// How an attempt of the start-up brings the engine up, and how a stuck one is ended before
// the second attempt.
struct RunnerSteps {
    std::function<bool()> launch;
    std::function<void()> terminate;
};

// The program's face towards the runner engine: starts it, hands it the macros, runs and
// stops them, and keeps the records the engine returned, in the order they were added.
class CMacroHelper {
public:
    static constexpr int kMinSetupWidth = 605;
    static constexpr int kMinSetupHeight = 246;
    static constexpr unsigned kListColumn1String = 106;
    static constexpr unsigned kListColumn2String = 107;
    static constexpr unsigned kNoUserVarString = 108;

    // The process-wide helper, made on first use and destroyed at exit.
    static CMacroHelper& GetInstance();

    explicit CMacroHelper(std::uint32_t hostId = CVornClientBLL::kHostId);
    // Forgets the engine-ended callback, then unregisters when started; the engine process
    // itself is left running (it ends by itself once no host is left).
    ~CMacroHelper();
    CMacroHelper(const CMacroHelper&) = delete;
    CMacroHelper& operator=(const CMacroHelper&) = delete;

    void SetRunner(RunnerSteps steps) { runner_ = std::move(steps); }
    // Called once per macro run request, before it is sent (usage statistics).
    void SetMacroRunReport(std::function<void()> report) { macroRunReport_ = std::move(report); }
    // Told, on a transport thread, when the engine's process has ended while the helper is
    // registered. The main window turns it into its engine-ended message.
    void SetEngineEndedCallback(std::function<void()> callback);
    // Told, on a transport thread, of the engine's status notices (macro id, status) and its
    // taskbar tips.
    void SetEngineNoticeCallbacks(std::function<void(const std::string& macroId, int status)> status,
                                  std::function<void(const std::string& tip)> tip);

    bool Start(int hotkeyMode, std::uint32_t stopAllHotkey);
    bool AddMacro(const std::string& macroFile, bool isEncoded);
    bool RunMacro(const std::string& macroId);
    // Mode 0 stops the macro; 1 stops every macro with the settings windows' threads; any
    // other mode every macro without them.
    bool StopMacro(const std::string& macroId, int mode);
    bool ShowSetupWindow(const std::string& macroId, std::uint32_t window, int left, int top,
                         int right, int bottom);
    // Hotkeys as key | modifiers << 16. False without sending when there is no such macro
    // or nothing changes.
    bool SetMacroHotkeys(std::uint32_t begin, std::uint32_t pause, std::uint32_t stop,
                         const std::string& macroId);

    SetupWindowRect GetSetupWindowSize() const;
    bool FindMacro(const std::string& macroId, MacroRecord& record) const;
    int GetSetupUiType(const std::string& macroId) const;

    // Reached by the windows without the started check.
    bool FlipMacroState(const std::string& macroId);
    bool SaveOrRestroeVornUIAttr(const std::string& macroId, bool isSave);
    bool SetBeep(bool on);
    bool EnableHotkey(int hotkeyMode, std::uint32_t stopAllHotkey);
    bool NotifyHostExit();

    bool IsStarted() const { return started_; }
    int HotkeyMode() const { return hotkeyMode_; }
    const std::vector<MacroRecord>& Macros() const { return macros_; }

private:
    bool Attempt();
    const MacroRecord* Find(const std::string& macroId) const;

    int hotkeyMode_ = 0;
    bool started_ = false;
    RunnerSteps runner_;
    std::function<void()> macroRunReport_;
    std::mutex endedMutex_;
    std::function<void()> engineEnded_;
    std::vector<MacroRecord> macros_;
    CVornClientBLL client_;  // last: its transport threads call back into the members above
};

}  // namespace VornClient
