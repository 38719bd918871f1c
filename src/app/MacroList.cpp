/*
 * Unpacks the package that sits inside the program's file and then reads the values of its
 * configuration. The constructor calls UnpackPackage and then ReadConfiguration. Unpacking reads,
 * from one PackageStream and in this order, a macro count, the configuration entry, each macro
 * entry and three archives. Every part that cannot be put on disk is passed to Lose, which logs it
 * and records it. When the package ends early, LoseTheRest records every later part at once.
 * ReadConfiguration stores its values in the object and also in a program-wide copy.
 */
#include "app/MacroList.h"

#include <cstdio>
#include <cstring>
#include <random>

#include "app/PackageStream.h"
#include "app/UserVarRelocation.h"
#include "archive/ArchiveReader.h"
#include "archive/UnzipToFolder.h"
#include "diag/LogWriter.h"
#include "plat/sys/CarriedRuntime.h"
#include "plat/sys/ElfInterpreter.h"
#include "plat/sys/FileAttributes.h"
#include "plat/sys/Folders.h"
#include "plat/sys/PackageOffset.h"
#include "plat/sys/ProcessTempFolder.h"
#include "plat/sys/Profile.h"
#include "plat/sys/ProgramValues.h"
#include "plat/sys/Resources.h"

namespace {

constexpr const char* kUserVarFile = "uservar.ini";
constexpr const char* kEndsInside = "the package ends inside it";
constexpr const char* kEndsBefore = "the package ends before it";
constexpr PackagePart kArchiveParts[] = {PackagePart::kPluginArchive, PackagePart::kWindowFilesArchive,
                                         PackagePart::kRunnerArchive};

// One copy for the whole program: each ReadConfiguration overwrites it, so the list read last
// decides what CurrentPackageValues returns.
PackageValues& GlobalPackageValues()
{
    static PackageValues values;
    return values;
}

void ReportOnStandardError(unsigned stringId)
{
    std::fprintf(stderr, "%s\n", plat::res::LoadString(stringId).c_str());
}

void WriteToTheLog(const std::string& message)
{
    Common::WriteError(Common::GetLogWriter(), "%s", message.c_str());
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
    if (const auto& runtime = plat::CurrentRuntime()) {
        environment.fallbackPath = runtime->programHandle;
        environment.packageOffset = runtime->packageOffset;
        environment.carriedLoader = runtime->Loader();
    } else {
        // The running image itself: it opens even when the program's file was replaced or removed.
        environment.fallbackPath = "/proc/self/exe";
        environment.packageOffset = plat::PackageOffset();
    }
    environment.tempFolder = plat::TempFolder();
    // What one run unpacks goes with it; the window files stay shared.
    environment.macroFolder = plat::ProcessTempFolder();
    environment.appDataFolder = plat::AppDataFolder();
    // AppDataFolder ends with "/", so the store lies in the Talven folder below it.
    environment.nameStorePath = plat::AppDataFolder() + "Talven/names.ini";
    environment.showError = ReportOnStandardError;
    environment.writeLog = WriteToTheLog;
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
    // If no temporary file can be made, a name is built instead but no file is created here; the
    // extraction creates it. Example: "macro4821_77012_[13]_tmp", which includes the current
    // errno.
    if (auto path = plat::MakeTempFile(MacroFolder(), "macro"))
        return *path;
    std::random_device random;
    char name[64];
    std::snprintf(name, sizeof name, "macro%u_%u_[%d]_tmp", random() % 100000, random() % 100000, errno);
    return MacroFolder() + name;
}

const std::string& CMacroList::MacroFolder() const
{
    // With no macro folder set, the configuration and the macros go to the shared temporary
    // folder.
    return environment_.macroFolder.empty() ? environment_.tempFolder : environment_.macroFolder;
}

void CMacroList::Lose(LostPart part, const std::string& packagePath)
{
    // A part the disk refused and a damaged package are logged with different wording; both are
    // recorded the same way.
    if (environment_.writeLog)
        environment_.writeLog(part.notWritten ? "Cannot unpack the package in " + packagePath + "; lost " + part.Describe()
                                              : "The package in " + packagePath + " is damaged; lost " + part.Describe());
    lostParts_.push_back(std::move(part));
}

void CMacroList::LoseTheRest(LostPart first, std::uint32_t macroCount, const std::string& packagePath)
{
    first.reason = kEndsInside;
    const PackagePart truncated = first.part;
    // Example: with 5 macros, truncation inside macro index 2 also loses indexes 3 and 4 as
    // "macros 4 to 5". It loses every archive too, because the enumerators follow package order.
    // Truncation inside an archive loses no macros.
    const std::size_t macrosFrom = truncated == PackagePart::kConfiguration ? 0
                                   : truncated == PackagePart::kMacro       ? first.macroIndex + 1
                                                                            : macroCount;
    Lose(std::move(first), packagePath);
    if (macrosFrom < macroCount)
        Lose({.part = PackagePart::kMacro, .macroIndex = macrosFrom, .macroCount = macroCount - macrosFrom,
              .reason = kEndsBefore},
             packagePath);
    for (const PackagePart archive : kArchiveParts) {
        if (archive > truncated)
            Lose({.part = archive, .reason = kEndsBefore}, packagePath);
    }
}

bool CMacroList::ExtractPackageEntry(PackageStream& stream, const std::string& target, LostPart part,
                                     std::uint32_t macroCount)
{
    const EntryStatus status = stream.ExtractEntry(target);
    // When the package ends inside the entry, nothing after it can be read, so the caller must
    // stop.
    if (status == EntryStatus::kTruncated) {
        LoseTheRest(std::move(part), macroCount, stream.Path());
        return false;
    }
    // When the disk fails, the package itself is still intact, so the result stays true and
    // unpacking goes on with the next entry.
    if (status == EntryStatus::kCannotCreate || status == EntryStatus::kWriteFailed) {
        part.reason = (status == EntryStatus::kCannotCreate ? "cannot create " : "cannot write ") + target + ": " +
                      std::strerror(stream.WriteError());
        part.notWritten = true;
        Lose(std::move(part), stream.Path());
    }
    return true;
}

void CMacroList::UnpackPackage()
{
    // Earlier losses are cleared, but macroFiles_ is only appended to, so files from an earlier
    // unpacking remain unless ClearMacroFiles ran first.
    lostParts_.clear();
    // An offset of zero or below means no package, and configurationPath_ stays as it was.
    if (environment_.packageOffset <= 0)
        return;
    auto opened = PackageStream::Open(environment_.executablePath, environment_.packageOffset);
    if (!opened)
        opened = PackageStream::Open(environment_.fallbackPath, environment_.packageOffset);
    if (!opened) {
        if (environment_.showError)
            environment_.showError(kLoadScriptFailedString);
        Lose({.part = PackagePart::kWhole, .reason = opened.Error()}, environment_.executablePath);
        return;
    }
    PackageStream& stream = *opened;

    std::uint32_t macroCount = 0;
    if (!stream.ReadUInt32(macroCount)) {
        Lose({.part = PackagePart::kWhole, .reason = "the package ends inside its macro count"}, stream.Path());
        return;
    }

    const std::string configuration = MakeConfigurationName();
    // A configuration the disk refused still leaves this path set; only truncation leaves it
    // unset.
    if (!ExtractPackageEntry(stream, configuration, {.part = PackagePart::kConfiguration}, macroCount))
        return;
    configurationPath_ = configuration;

    for (std::uint32_t i = 0; i < macroCount; ++i) {
        LostPart part {.part = PackagePart::kMacro, .macroIndex = i};
        auto macro = plat::MakeTempFile(MacroFolder(), "");
        if (!macro) {
            std::uint32_t length = 0;
            // The entry is still skipped so that the stream lines up with the next entry; if even
            // the skip runs out of package, the rest is lost.
            if (stream.SkipEntry(length) == EntryStatus::kTruncated) {
                LoseTheRest(std::move(part), macroCount, stream.Path());
                return;
            }
            part.reason = macro.Error();
            part.notWritten = true;
            Lose(std::move(part), stream.Path());
            continue;
        }
        if (!ExtractPackageEntry(stream, *macro, std::move(part), macroCount))
            return;
        macroFiles_.push_back(*macro);
    }
    ExtractArchives(stream, macroCount);
}

void CMacroList::ExtractArchives(PackageStream& stream, std::uint32_t macroCount)
{
    // kRunnerFolder ends with "/", so the plug-in archive unpacks into a subfolder of the runner's
    // folder.
    const std::string runnerFolder = environment_.appDataFolder + kRunnerFolder;
    const struct {
        PackagePart part;
        std::string destination;
        const char* executable;
    } archives[] = {
        {PackagePart::kPluginArchive, runnerFolder + "plugin", ""},
        {PackagePart::kWindowFilesArchive, environment_.tempFolder, ""},
        // The runner is started whatever made its archive: a zip made on Windows has no modes.
        {PackagePart::kRunnerArchive, runnerFolder, kRunnerFileName},
    };
    // Under a carried runtime the engine names the carried loader, so that it runs on the
    // carried libraries and still is its own file (the search for a stuck engine needs that).
    HeadRewrite redirectRunner;
    if (!environment_.carriedLoader.empty()) {
        redirectRunner = [this](std::span<std::uint8_t> head) {
            const plat::Status redirected = plat::RedirectInterpreter(head, environment_.carriedLoader);
            if (!redirected && environment_.writeLog)
                environment_.writeLog(std::string(kRunnerFileName) + " cannot be started with the carried libraries: " +
                                      redirected.Error() + "; it starts with the system's");
        };
    }
    // Each archive is read where it lies in the package, unmasked on the fly: no copy of it
    // is written to the temporary folder first.
    for (const auto& archive : archives) {
        // Each entry starts with a 4-byte length, so the archive's own bytes begin 4 bytes after
        // the current position.
        const std::int64_t start = stream.Position() + 4;
        std::uint32_t length = 0;
        const EntryStatus status = stream.SkipEntry(length);
        if (status == EntryStatus::kTruncated) {
            LoseTheRest({.part = archive.part}, macroCount, stream.Path());
            return;
        }
        // Any status other than kWritten or kTruncated leaves this archive unread, and the next
        // archive is tried.
        if (status != EntryStatus::kWritten)
            continue;
        ArchiveReader reader;
        // The archive is read in place, inside the package file, from its start for its length.
        const std::uint32_t code = reader.OpenPart(stream.Path(), static_cast<std::uint64_t>(start), length, kPackageMask);
        if (code != kArchiveOk) {
            Lose({.part = archive.part, .reason = ArchiveResultText(code)}, stream.Path());
            continue;
        }
        // Only the runner archive gets the interpreter rewrite; the other archives get an empty
        // one, and so does the runner archive when no carried loader is set.
        const HeadRewrite& rewrite = archive.part == PackagePart::kRunnerArchive ? redirectRunner : HeadRewrite();
        // Each entry that fails to unpack is recorded on its own. It counts as not written only
        // when writing it or opening its file failed.
        for (const UnzipFailure& failure : UnzipToFolder(reader, archive.destination, "", archive.executable, rewrite))
            Lose({.part = archive.part,
                  .entry = failure.name,
                  .reason = failure.reason,
                  .notWritten = failure.code == kArchiveWriteFailed || failure.code == kArchiveCannotOpenFile},
                 stream.Path());
    }
}

void CMacroList::ReadConfiguration()
{
    // Without a package the path is empty and every key takes its default.
    const plat::Profile configuration(configurationPath_);

    PackageValues values;
    values.fileName = configuration.GetString("SetupFile", "FileName", "unknown");
    // Example: a file name "a\b" is stored as "ab".
    std::erase(values.fileName, '\\');

    const int modifiers = configuration.GetInt("General", "EndHotkeyMod", 0);
    const int key = configuration.GetInt("General", "EndHotkey", 123);
    // The modifiers fill the high 16 bits and the key fills the low 16. Example: EndHotkeyMod 2
    // and EndHotkey 123 give 0x0002007B.
    stopAllHotkey_ = (static_cast<std::uint32_t>(modifiers) & 0xFFFF) << 16 | (static_cast<std::uint32_t>(key) & 0xFFFF);

    values.hideScriptPage = configuration.GetInt("General", "HideScriptPage", 0);
    values.hideSettingPage = configuration.GetInt("General", "HideSettingPage", 0);
    values_ = values;
    // The windows read this program-wide copy later through CurrentPackageValues.
    GlobalPackageValues() = values;

    // The [Rename] section is keyed by the user-variable file's own name, and the default is that
    // same name.
    const std::string newName = configuration.GetString("Rename", kUserVarFile, kUserVarFile);
    RelocateUserVarFile(environment_.tempFolder, kUserVarFile, newName, environment_.nameStorePath);
}
