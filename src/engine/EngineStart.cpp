#include "engine/EngineStart.h"

#include <filesystem>

#include "app/MacroList.h"
#include "engine/MacroHelper.h"
#include "engine/RunnerLauncher.h"
#include "plat/sys/Folders.h"
#include "plat/sys/Profile.h"
#include "plat/sys/ProgramValues.h"
#include "plat/sys/QuitRequest.h"
#include "plat/sys/Resources.h"
#include "stats/Statistics.h"

namespace VornClient {
namespace {

constexpr int kDefaultHotkeyMode = 4;

// Anything but a file that is plainly not there counts as present: a file we may not look
// at is still the engine's to read.
bool MacroFilePresent(const std::string& path)
{
    std::error_code error;
    const auto status = std::filesystem::status(path, error);
    return std::filesystem::exists(status) || error == std::errc::permission_denied;
}

}  // namespace

EngineSettings ReadEngineSettings(const plat::Profile& userSettings, std::uint32_t packageStopAllHotkey)
{
    EngineSettings settings;
    settings.hotkeyMode = userSettings.GetInt("Setup", "HotkeyMode", kDefaultHotkeyMode);
    if (settings.hotkeyMode < 0 || settings.hotkeyMode > 4)
        settings.hotkeyMode = kDefaultHotkeyMode;
    const int key = userSettings.GetInt("Hotkey", "EndHotkey", static_cast<int>(packageStopAllHotkey & 0xFFFF));
    const int modifiers = userSettings.GetInt("Hotkey", "EndHotkeyMod", static_cast<int>(packageStopAllHotkey >> 16));
    settings.stopAllHotkey = (static_cast<std::uint32_t>(modifiers) & 0xFFFF) << 16 |
                             (static_cast<std::uint32_t>(key) & 0xFFFF);
    return settings;
}

bool StartEngine(CMacroList& macros, std::uint32_t& stopAllHotkey, const EngineStartUi& ui)
{
    return StartEngine(macros, stopAllHotkey, ui, CMacroHelper::GetInstance(), CRunnerLauncher::Instance());
}

bool StartEngine(CMacroList& macros, std::uint32_t& stopAllHotkey, const EngineStartUi& ui, CMacroHelper& helper,
                 CRunnerLauncher& launcher)
{
    const EngineSettings settings =
        ReadEngineSettings(plat::Profile(plat::Program().settingsFile), macros.StopAllHotkey());
    stopAllHotkey = settings.stopAllHotkey;

    const std::string runnerPath = plat::AppDataFolder() + kRunnerFolder + kRunnerFileName;
    const std::string programPath = plat::Program().path;
    helper.SetRunner({[&launcher, runnerPath, programPath] { return launcher.LaunchRunner(runnerPath, programPath); },
                      [&launcher, runnerPath] { launcher.TerminateRunner(runnerPath); }});
    // The statistics object comes to life with the first event, not before.
    launcher.SetEngineStartReport([&launcher] {
        Common::CStatistics& statistics = Common::CStatistics::Instance();
        statistics.SetRunnerVersion(launcher.RunnerVersion());
        statistics.ReportEngineStart();
    });
    // An engine found running was not started by us: its runs still carry the runner's version.
    helper.SetMacroRunReport([&launcher] {
        Common::CStatistics& statistics = Common::CStatistics::Instance();
        statistics.SetRunnerVersion(launcher.RunnerVersion());
        statistics.ReportMacroRun();
    });
    if (!helper.Start(settings.hotkeyMode, settings.stopAllHotkey)) {
        // An engine that died on the way leaves its queue and address block to nobody else.
        launcher.RemoveEndedEngine();
        if (ui.reportStartFailure)
            ui.reportStartFailure(plat::res::LoadString(kStartFailedString));
        return false;
    }
    AddMacros(macros, helper);
    return true;
}

void AddMacros(CMacroList& macros, CMacroHelper& helper)
{
    for (std::size_t i = 0; i < macros.MacroCount(); ++i) {
        if (!MacroFilePresent(macros.MacroFile(i))) {
            macros.ClearMacroFiles();
            macros.UnpackPackage();
            break;
        }
    }
    for (std::size_t i = 0; i < macros.MacroCount() && !plat::QuitRequested(); ++i) {
        const std::string& file = macros.MacroFile(i);
        // A refused macro gets no page; the user is not told.
        [[maybe_unused]] const bool added = helper.AddMacro(file, IsEncodedMacroPath(file));
    }
}

bool IsEncodedMacroPath(const std::string& path)
{
    return path.find(".Q", 1) == std::string::npos;
}

}  // namespace VornClient
