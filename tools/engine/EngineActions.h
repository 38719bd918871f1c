#pragma once

#include <atomic>

#include "MacroActions.h"

namespace Morvane {

class CEngineLog;
class CHostLink;
class IDesktop;

// What macros do, for real: log lines into the engine's log, tips to the host, keys, mouse
// and beeps on the display. Without a display, keys and clicks are written to the log.
class CEngineActions : public IMacroActions {
public:
    CEngineActions(CEngineLog& log, CHostLink& host, IDesktop* desktop) : log_(log), host_(host), desktop_(desktop) {}

    // The host's beep switch: "beep" commands are silent while it is off.
    void SetBeep(bool on) { beep_ = on; }

    void Log(const std::string& macroName, const std::string& text) override;
    void Tip(const std::string& text) override;
    void Beep() override;
    void Key(Hotkey key, KeyAction action) override;
    void Move(int x, int y) override;
    void Click(MouseButton button) override;

private:
    CEngineLog& log_;
    CHostLink& host_;
    IDesktop* desktop_;
    std::atomic<bool> beep_ {true};
};

}  // namespace Morvane
