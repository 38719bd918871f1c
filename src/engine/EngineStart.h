#pragma once

#include <cstdint>
#include <functional>
#include <string>

class CMacroList;

namespace plat {
class Profile;
}

namespace VornClient {

class CMacroHelper;
class CRunnerLauncher;

// What the engine start-up reads from the user settings file.
struct EngineSettings {
    int hotkeyMode = 4;
    std::uint32_t stopAllHotkey = 0;  // key | modifiers << 16
};

// "HotkeyMode" in [Setup] (0 to 4, else 4) and "EndHotkey"/"EndHotkeyMod" in [Hotkey],
// falling back to the package's stop-all hotkey.
EngineSettings ReadEngineSettings(const plat::Profile& userSettings, std::uint32_t packageStopAllHotkey);

// Where the engine start-up reaches the window that does not exist below the user interface.
struct EngineStartUi {
    // Shows the start failure text with the stop icon, then closes the main window.
    std::function<void(const std::string& text)> reportStartFailure;
};

constexpr unsigned kStartFailedString = 115;

// Brings the engine up for the package of `macros`, hands it every macro and gives the
// stop-all hotkey in use. False (after telling the user through `ui`) when the engine could
// not be started.
bool StartEngine(CMacroList& macros, std::uint32_t& stopAllHotkey, const EngineStartUi& ui);
// The same through the given engine client and launcher (the process-wide ones above).
bool StartEngine(CMacroList& macros, std::uint32_t& stopAllHotkey, const EngineStartUi& ui, CMacroHelper& helper,
                 CRunnerLauncher& launcher);

// Hands every macro file to the engine in package order: unpacked again first when a file
// has gone; text when its path holds ".Q" after the first character, else encoded.
void AddMacros(CMacroList& macros, CMacroHelper& helper);

// True when the macro file at `path` is sent encoded.
bool IsEncodedMacroPath(const std::string& path);

}  // namespace VornClient
