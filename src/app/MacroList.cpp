#include "app/MacroList.h"

#include <cstdio>
#include <random>

#include "app/PackageStream.h"
#include "app/UserVarRelocation.h"
#include "archive/UnzipToFolder.h"
#include "plat/sys/FileAttributes.h"
#include "plat/sys/Folders.h"
#include "plat/sys/PackageOffset.h"
#include "plat/sys/Profile.h"
#include "plat/sys/ProgramValues.h"
#include "plat/sys/Resources.h"

namespace {

constexpr const char* kUserVarFile = "uservar.ini";

PackageValues& GlobalPackageValues()
{
    static PackageValues values;
    return values;
}

void ReportOnStandardError(unsigned stringId)
{
    std::fprintf(stderr, "%s\n", plat::res::LoadString(stringId).c_str());
}

}  // namespace

const PackageValues& CurrentPackageValues()
{
    return GlobalPackageValues();
}

UnpackEnvironment UnpackEnvironment::ForRunningProgram()
{
    UnpackEnvironment environment;
    environment.executablePath = plat::RunningExecutablePath();
    environment.fallbackPath = plat::Program().folder + plat::Program().baseName;
    environment.packageOffset = plat::PackageOffset();
    environment.tempFolder = plat::TempFolder();
    environment.appDataFolder = plat::AppDataFolder();
    environment.nameStorePath = plat::AppDataFolder() + "Talven/names.ini";
    environment.showError = ReportOnStandardError;
    return environment;
}

CMacroList::CMacroList() : CMacroList(UnpackEnvironment::ForRunningProgram()) {}

CMacroList::CMacroList(UnpackEnvironment environment) : environment_(std::move(environment))
{
    UnpackPackage();
    ReadConfiguration();
}

CMacroList::~CMacroList() = default;

std::string CMacroList::MakeConfigurationName() const
{
    if (auto path = plat::MakeTempFile(environment_.tempFolder, "macro"))
        return *path;
    std::random_device random;
    char name[64];
    std::snprintf(name, sizeof name, "macro%u_%u_[%d]_tmp", random() % 100000, random() % 100000, errno);
    return environment_.tempFolder + name;
}

bool CMacroList::ExtractPackageEntry(PackageStream& stream, const std::string& target)
{
    const EntryStatus status = stream.ExtractEntry(target);
    return status != EntryStatus::kTruncated && status != EntryStatus::kWriteFailed;
}

void CMacroList::UnpackPackage()
{
    if (environment_.packageOffset <= 0)
        return;
    auto opened = PackageStream::Open(environment_.executablePath, environment_.packageOffset);
    if (!opened)
        opened = PackageStream::Open(environment_.fallbackPath, environment_.packageOffset);
    if (!opened) {
        if (environment_.showError)
            environment_.showError(kLoadScriptFailedString);
        return;
    }
    PackageStream& stream = *opened;

    std::uint32_t macroCount = 0;
    if (!stream.ReadUInt32(macroCount))
        return;

    const std::string configuration = MakeConfigurationName();
    if (!ExtractPackageEntry(stream, configuration))
        return;
    configurationPath_ = configuration;

    for (std::uint32_t i = 0; i < macroCount; ++i) {
        auto macro = plat::MakeTempFile(environment_.tempFolder, "");
        if (!macro)
            return;
        if (!ExtractPackageEntry(stream, *macro))
            return;
        macroFiles_.push_back(*macro);
    }
    ExtractArchives(stream);
}

void CMacroList::ExtractArchives(PackageStream& stream)
{
    const std::string runnerFolder = environment_.appDataFolder + "Talven/";
    const struct {
        const char* archiveName;
        std::string destination;
    } archives[] = {
        {"plugin.zip", runnerFolder + "plugin"},
        {"talven.zip", environment_.tempFolder},
        {"Runner.zip", runnerFolder},
    };
    for (const auto& archive : archives) {
        const std::string path = environment_.tempFolder + archive.archiveName;
        const bool intact = ExtractPackageEntry(stream, path);
        if (plat::FileExists(path)) {
            UnzipToFolder(path, archive.destination, "");
            plat::DeleteFile(path);
        }
        if (!intact)
            return;
    }
}

void CMacroList::ReadConfiguration()
{
    // Without a package the path is empty and every key takes its default.
    const plat::Profile configuration(configurationPath_);

    PackageValues values;
    values.fileName = configuration.GetString("SetupFile", "FileName", "unknown");
    std::erase(values.fileName, '\\');

    const int modifiers = configuration.GetInt("General", "EndHotkeyMod", 0);
    const int key = configuration.GetInt("General", "EndHotkey", 123);
    stopAllHotkey_ = (static_cast<std::uint32_t>(modifiers) & 0xFFFF) << 16 | (static_cast<std::uint32_t>(key) & 0xFFFF);

    values.hideScriptPage = configuration.GetInt("General", "HideScriptPage", 0);
    values.hideSettingPage = configuration.GetInt("General", "HideSettingPage", 0);
    values_ = values;
    GlobalPackageValues() = values;

    const std::string newName = configuration.GetString("Rename", kUserVarFile, kUserVarFile);
    RelocateUserVarFile(environment_.tempFolder, kUserVarFile, newName, environment_.nameStorePath);
}
