#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "app/LostPart.h"

class PackageStream;

// The runner archive unpacks into this folder below the application-data folder, and the
// runner engine is the file of this name there.
inline constexpr const char* kRunnerFolder = "Talven/";
inline constexpr const char* kRunnerFileName = "Morvane.exe";

// Program-wide values taken from the package configuration; written by the last
// ReadConfiguration and read by the windows afterwards.
struct PackageValues {
    std::string fileName = "unknown";
    int hideScriptPage = 0;
    int hideSettingPage = 0;
};
const PackageValues& CurrentPackageValues();

// Where a CMacroList finds its package and puts what it unpacks.
struct UnpackEnvironment {
    std::string executablePath;  // the file that carries the package
    std::string fallbackPath;    // tried when executablePath cannot be opened
    std::int32_t packageOffset = 0;
    std::string tempFolder;      // ends with "/"
    std::string macroFolder;     // the configuration and the macros; tempFolder when empty
    std::string appDataFolder;   // ends with "/"
    std::string nameStorePath;   // remembers the names given to relocated files
    // The loader of the runtime this program carries, which the runner engine is made to name
    // as its interpreter; empty when the program uses the system's libraries.
    std::string carriedLoader;
    // Shows an error whose text is the given string resource.
    std::function<void(unsigned stringId)> showError;
    // Writes an error record to the log.
    std::function<void(const std::string& message)> writeLog;

    // The running program's own package and the user's folders.
    static UnpackEnvironment ForRunningProgram();
};

// The unpacked package: the configuration file, the macro files in package order, and the
// configuration's values.
class CMacroList {
public:
    static constexpr unsigned kLoadScriptFailedString = 104;
    static constexpr std::size_t kCommentTextLimit = 16382;

    CMacroList();
    explicit CMacroList(UnpackEnvironment environment);
    virtual ~CMacroList();

    void UnpackPackage();
    void ReadConfiguration();
    // The instructions text: everything after the "[Comment]" line, up to 16382 bytes.
    // False when the file cannot be opened (the text is then left alone).
    static bool ReadCommentText(const std::string& configurationPath, std::string& text);

    const std::string& ConfigurationPath() const { return configurationPath_; }
    const std::string& TempFolder() const { return environment_.tempFolder; }
    std::size_t MacroCount() const { return macroFiles_.size(); }
    const std::string& MacroFile(std::size_t index) const { return macroFiles_.at(index); }
    // Emptied by the engine start-up before it unpacks again.
    void ClearMacroFiles() { macroFiles_.clear(); }
    // What the last unpacking could not put on disk (each also written to the log), so that
    // the user can be told; empty when the package arrived whole.
    const std::vector<LostPart>& LostParts() const { return lostParts_; }
    std::uint32_t StopAllHotkey() const { return stopAllHotkey_; }
    const PackageValues& Values() const { return values_; }

private:
    // Writes the next entry to `target`, which holds `part` of the package. False when the
    // package ends inside it and unpacking must stop.
    bool ExtractPackageEntry(PackageStream& stream, const std::string& target, LostPart part,
                             std::uint32_t macroCount);
    void ExtractArchives(PackageStream& stream, std::uint32_t macroCount);
    std::string MakeConfigurationName() const;
    const std::string& MacroFolder() const;
    void Lose(LostPart part, const std::string& packagePath);
    // The package ends inside `first`: it and every part after it are lost.
    void LoseTheRest(LostPart first, std::uint32_t macroCount, const std::string& packagePath);

    UnpackEnvironment environment_;
    std::string configurationPath_;
    std::vector<std::string> macroFiles_;
    std::vector<LostPart> lostParts_;
    std::uint32_t stopAllHotkey_ = 0;
    PackageValues values_;
};
