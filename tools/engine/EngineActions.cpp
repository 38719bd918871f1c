#include "EngineActions.h"

#include "Desktop.h"
#include "EngineLog.h"
#include "HostLink.h"
#include "app/HotkeyText.h"

namespace Morvane {

void CEngineActions::Log(const std::string& macroName, const std::string& text)
{
    log_.Write("[" + macroName + "] " + text);
}

void CEngineActions::Tip(const std::string& text)
{
    host_.Tip(text);
}

void CEngineActions::Beep()
{
    if (!beep_)
        return;
    if (desktop_)
        desktop_->Bell();
    else
        log_.Write("beep (no display)");
}

void CEngineActions::Key(Hotkey key, KeyAction action)
{
    if (desktop_) {
        desktop_->Key(key, action);
        return;
    }
    static constexpr const char* kVerbs[] = {"key", "key down", "key up"};
    log_.Write(std::string(kVerbs[static_cast<int>(action)]) + " " + HotkeyText(key.key, key.modifiers, 0) +
               " (no display)");
}

void CEngineActions::Move(int x, int y)
{
    if (desktop_)
        desktop_->Move(x, y);
    else
        log_.Write("move to " + std::to_string(x) + "," + std::to_string(y) + " (no display)");
}

void CEngineActions::Click(MouseButton button)
{
    static constexpr const char* kButtons[] = {"", "left", "middle", "right"};
    if (desktop_)
        desktop_->Button(button, ButtonAction::Click);
    else
        log_.Write(std::string(kButtons[static_cast<int>(button)]) + " click (no display)");
}

}  // namespace Morvane
