/*
 * Opens a skin from the program's built-in resource, a zip file or a folder, and always handles it
 * as zip bytes in memory. Open picks the source and sets origin_, which every error message names.
 * Use checks the bytes with ArchiveReader, records the names of their file entries, and loads them
 * into the CResourceManager instance. ReadXml and UnreadableEntries then read from that instance,
 * and only names that Use recorded are looked up.
 */
#include "SkinSource.h"

#include <algorithm>
#include <filesystem>

#include "MemoryZip.h"
#include "archive/ArchiveReader.h"
#include "plat/sys/File.h"
#include "plat/sys/Resources.h"
#include "skin/resources/CResourceManager.h"
#include "skin/builder/SkinFile.h"

namespace fs = std::filesystem;

namespace {

// A skin is descriptions and small pictures; anything far larger is not one.
constexpr std::uintmax_t kMaxSkinBytes = 256u << 20;

// The size is checked before allocating, so an oversized file is refused without being read; a
// negative size is refused as well.
plat::Result<std::vector<std::uint8_t>> ReadArchiveFile(const std::string& path)
{
    using Bytes = plat::Result<std::vector<std::uint8_t>>;
    auto file = plat::File::OpenRead(path);
    if (!file)
        return Bytes::Failure("cannot open " + path + ": " + file.Error());
    const std::int64_t size = file->Size();
    if (size < 0 || static_cast<std::uintmax_t>(size) > kMaxSkinBytes)
        return Bytes::Failure(path + " is too large to be a skin archive");
    std::vector<std::uint8_t> bytes(static_cast<std::size_t>(size));
    if (file->ReadFull(bytes.data(), bytes.size()) != size)
        return Bytes::Failure("cannot read " + path);
    return bytes;
}

}  // namespace

plat::Result<SkinSource> SkinSource::Open(const std::string& path, const std::string& password)
{
    SkinSource source;
    plat::Status used;
    // An empty path selects the skin resource built into the program.
    if (path.empty()) {
        source.origin_ = "the built-in skin";
        const auto bytes = plat::res::Find(kSkinResourceType, kSkinResourceId, kSkinResourceLanguage);
        if (bytes.empty())
            return plat::Result<SkinSource>::Failure("this program carries no skin");
        used = source.Use({bytes.begin(), bytes.end()}, password);
    } else {
        source.origin_ = path;
        std::error_code error;
        // An error while checking also counts as "no skin".
        if (!fs::exists(path, error))
            return plat::Result<SkinSource>::Failure("no skin at " + path);
        // A folder is zipped in memory under the same size limit as an archive file, so both reach
        // Use as zip bytes.
        auto bytes = fs::is_directory(path, error) ? ZipFolderInMemory(path, kMaxSkinBytes) : ReadArchiveFile(path);
        if (!bytes)
            return plat::Result<SkinSource>::Failure(bytes.Error());
        used = source.Use(std::move(*bytes), password);
    }
    if (!used)
        return plat::Result<SkinSource>::Failure(used.Error());
    return source;
}

plat::Status SkinSource::Use(std::vector<std::uint8_t> archive, const std::string& password)
{
    ArchiveReader reader;
    // Entry -1 is asked for first; its `index` field is then used as the number of entries to
    // read.
    ArchiveEntryInfo count;
    if (reader.OpenMemory(archive.data(), archive.size(), password) != kArchiveOk ||
        reader.GetEntry(-1, count) != kArchiveOk)
        return plat::Status::Failure(origin_ + " is not a readable zip archive");
    for (int i = 0; i < count.index; ++i) {
        ArchiveEntryInfo entry;
        if (reader.GetEntry(i, entry) != kArchiveOk)
            return plat::Status::Failure(origin_ + " is damaged: its entry " + std::to_string(i) + " cannot be read");
        // Entries with empty names or a trailing "/" (folders) are left out of names_.
        if (!entry.name.empty() && entry.name.back() != '/')
            names_.push_back(entry.name);
    }
    // The reader is closed before the same bytes and password are handed to the resource manager.
    reader.Close();
    CResourceManager::Instance().LoadFromMemory(archive, password);
    return {};
}

std::vector<std::string> SkinSource::UnreadableEntries() const
{
    std::vector<std::string> unreadable;
    for (const std::string& name : names_) {
        std::size_t size = 0;
        // An entry counts as unreadable when the resource manager cannot give its content; the
        // size is not used.
        if (!CResourceManager::Instance().ReadFile(name, size))
            unreadable.push_back(name);
    }
    return unreadable;
}

plat::Result<std::shared_ptr<_tagXMLNode>> SkinSource::ReadXml(const std::string& name) const
{
    using Node = plat::Result<std::shared_ptr<_tagXMLNode>>;
    // Checking names_ first gives "not in" for unknown names rather than an unpacking error.
    if (std::find(names_.begin(), names_.end(), name) == names_.end())
        return Node::Failure(name + " is not in " + origin_);
    if (std::size_t size = 0; !CResourceManager::Instance().ReadFile(name, size))
        return Node::Failure(name + " cannot be unpacked (damaged, or encrypted with another password)");
    // Any parse error is prefixed with the entry's name.
    auto root = ReadSkinFile(name);
    if (!root)
        return Node::Failure(name + " " + root.Error());
    return root;
}
