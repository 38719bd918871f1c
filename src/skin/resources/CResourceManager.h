#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <mutex>
#include <span>
#include <string>
#include <string_view>
#include <vector>

class ArchiveReader;

// Where the skin archive lives among the program's resources.
constexpr int kSkinResourceId = 134;
constexpr std::string_view kSkinResourceType = "EXTERNAL";
constexpr int kSkinResourceLanguage = 2052;
// The password of the skin archive's encrypted entries, as the build packed them.
std::string_view SkinArchivePassword();

// Keeps the skin archive in memory and hands out single entries by name. One per process.
class CResourceManager {
public:
    enum SourceMode { kSourceNone = 1, kSourceResource = 2 };

    static CResourceManager& Instance();
    virtual ~CResourceManager();
    CResourceManager(const CResourceManager&) = delete;
    CResourceManager& operator=(const CResourceManager&) = delete;

    // Remembers the program's own file and its folder (with a trailing "/").
    void SetInstance(const std::string& modulePath);
    const std::string& ModulePath() const { return modulePath_; }
    const std::string& ModuleDir() const { return moduleDir_; }

    // Copies the resource (type, id, language) as the archive; false when there is none,
    // in which case no archive is held any more.
    [[nodiscard]] bool LoadFromResource(int id, std::string_view type, std::string_view password, int language);
    // The same for archive bytes from elsewhere.
    void LoadFromMemory(std::span<const std::uint8_t> archive, std::string_view password);
    int GetSourceMode() const { return sourceMode_; }
    // Changes whenever another archive (or none) is taken: what was read from the old one
    // is out of date.
    std::uint64_t Generation() const { return generation_; }

    // The entry `name` (exact, case-sensitive) followed by 100 zero bytes, so that a text is
    // always NUL-terminated; `size` is the entry's own size. Empty when there is no archive,
    // no such entry, or the entry cannot be unpacked (wrong password, damage).
    std::shared_ptr<std::vector<char>> ReadFile(std::string_view name, std::size_t& size) const;

private:
    CResourceManager() = default;

    std::string modulePath_;
    std::string moduleDir_;
    int sourceMode_ = kSourceNone;
    std::shared_ptr<const std::vector<std::uint8_t>> archive_;
    std::string password_;
    std::uint64_t generation_ = 0;

    // One reader stays open on the archive it was opened for, so that the many entries read
    // while windows are built do not each parse the archive's directory again.
    mutable std::mutex readerMutex_;
    mutable std::shared_ptr<const std::vector<std::uint8_t>> readerArchive_;
    mutable std::unique_ptr<ArchiveReader> reader_;
};
