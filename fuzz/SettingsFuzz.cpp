// Arbitrary text as the INI files a program reads when it starts: the package's configuration
// (unpacked from a package, then read by the macro list with its instructions text) and the
// user's settings file (read by the engine start-up and the settings page, whose autostart
// entry is named after the configuration's file name). The input is the configuration, a zero
// byte, the settings file, a zero byte and the autostart entry's text.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>

#include "FuzzScratch.h"
#include "app/HotkeyText.h"
#include "app/MacroList.h"
#include "app/PackageStream.h"
#include "engine/EngineStart.h"
#include "plat/sys/Autostart.h"
#include "plat/sys/LittleEndian.h"
#include "plat/sys/Profile.h"

namespace fs = std::filesystem;

namespace {

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

std::string_view NextPart(std::string_view& rest)
{
    const std::size_t end = rest.find('\0');
    const std::string_view part = rest.substr(0, end);
    rest = end == std::string_view::npos ? std::string_view() : rest.substr(end + 1);
    return part;
}

// A package of no macros and no archives whose configuration is `text`, behind one byte of
// program image.
std::string PackageOf(std::string_view text)
{
    std::string package(9, '\0');
    plat::StoreLittle32(reinterpret_cast<std::uint8_t*>(package.data() + 5), static_cast<std::uint32_t>(text.size()));
    package.append(text);
    TogglePackageMask(reinterpret_cast<std::uint8_t*>(package.data() + 9), text.size());
    package.append(12, '\0');
    return package;
}

void WriteFile(const fs::path& path, std::string_view text)
{
    std::ofstream(path, std::ios::binary | std::ios::trunc).write(text.data(), static_cast<std::streamsize>(text.size()));
}

}  // namespace

extern "C" int LLVMFuzzerInitialize(int*, char***)
{
    // The autostart entries go to a folder of ours, never the user's.
    ::setenv("XDG_CONFIG_HOME", (fuzz::ScratchFolder::Name() / "config").c_str(), 1);
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    std::string_view rest(reinterpret_cast<const char*>(data), size);
    const std::string_view configurationText = NextPart(rest);
    const std::string_view settingsText = NextPart(rest);
    const std::string_view autostartText = rest;

    static const fuzz::MemoryFile program;
    const std::string package = PackageOf(configurationText);
    program.Assign(package.data(), package.size());
    const fuzz::ScratchFolder folder;
    const fs::path& scratch = folder.Path();
    const fs::path temp = scratch / "temp";
    const fs::path autostartFolder = scratch / "config" / "autostart";
    fs::create_directories(temp);
    fs::create_directories(autostartFolder);
    // The configuration's [Rename] moves this file within the temporary folder.
    WriteFile(temp / "uservar.ini", "[Var]\n");

    UnpackEnvironment environment;
    environment.executablePath = program.Path();
    environment.packageOffset = 1;
    environment.tempFolder = temp.string() + "/";
    environment.appDataFolder = (scratch / "data").string() + "/";
    environment.nameStorePath = (scratch / "names.ini").string();
    const CMacroList list(environment);
    Require(list.LostParts().empty() && list.MacroCount() == 0);
    Require(list.Values().fileName.find('\\') == std::string::npos);
    std::string comment;
    // An empty configuration is an empty entry, which makes no file.
    Require(CMacroList::ReadCommentText(list.ConfigurationPath(), comment) == !configurationText.empty());
    Require(comment.size() <= CMacroList::kCommentTextLimit);

    const fs::path settingsPath = scratch / "settings.ini";
    WriteFile(settingsPath, settingsText);
    const plat::Profile settings(settingsPath.string());
    const auto engine = VornClient::ReadEngineSettings(settings, list.StopAllHotkey());
    Require(engine.hotkeyMode >= 0 && engine.hotkeyMode <= 4);
    (void)HotkeyText(static_cast<std::uint16_t>(engine.stopAllHotkey), static_cast<std::uint16_t>(engine.stopAllHotkey >> 16),
                     kMouseHotkeyMenu);
    // What the settings page reads besides.
    for (const char* key : {"ProcessPriority", "Beep", "RefusedPriority"})
        (void)settings.GetInt("Setup", key, -1);
    Require(settings.GetString("Setup", "HotkeyMode", "", 8).size() < 8);

    // The package names the autostart entry: whatever the name, the entry stays in its folder.
    if (const auto entry = plat::Autostart::ForName("Talven_", list.Values().fileName)) {
        Require(fuzz::IsInside(entry->Path(), autostartFolder));
        WriteFile(entry->Path(), autostartText);
        (void)entry->IsOn();
    }

    for (const auto& item : fs::directory_iterator(scratch)) {
        const auto name = item.path().filename();
        Require(name == "temp" || name == "data" || name == "config" || name == "names.ini" || name == "settings.ini");
    }
    for (const auto& item : fs::recursive_directory_iterator(temp))
        Require(item.is_regular_file());
    return 0;
}
