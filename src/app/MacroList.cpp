#include "app/MacroList.h"

#include <cstdio>
#include <random>

#include "app/PackageStream.h"
#include "app/UserVarRelocation.h"
#include "archive/ArchiveReader.h"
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
    // Plug-ins, window files, runner.
    const std::string destinations[] = {runnerFolder + "plugin", environment_.tempFolder, runnerFolder};
    // Each archive is read where it lies in the package, unmasked on the fly: no copy of it
    // is written to the temporary folder first.
    for (const auto& destination : destinations) {
        const std::int64_t start = stream.Position() + 4;
        std::uint32_t length = 0;
        const EntryStatus status = stream.SkipEntry(length);
        if (status == EntryStatus::kTruncated)
            return;
        ArchiveReader reader;
        if (status == EntryStatus::kWritten &&
            reader.OpenPart(stream.Path(), static_cast<std::uint64_t>(start), length, kPackageMask) == kArchiveOk)
            UnzipToFolder(reader, destination, "");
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
