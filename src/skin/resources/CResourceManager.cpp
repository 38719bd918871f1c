#include "skin/resources/CResourceManager.h"

#include "archive/ArchiveReader.h"
#include "plat/sys/Resources.h"
#include "skin/SkinReport.h"

namespace {

// The zero bytes after every entry that make a text NUL-terminated.
constexpr std::size_t kPadding = 100;
// Skin entries are small; a size beyond this comes from a damaged archive.
constexpr std::uint32_t kMaxEntrySize = 64u << 20;

}  // namespace

std::string_view SkinArchivePassword()
{
    return TALVEN_SKIN_PASSWORD;
}

CResourceManager::~CResourceManager() = default;

CResourceManager& CResourceManager::Instance()
{
    static CResourceManager instance;
    return instance;
}

void CResourceManager::SetInstance(const std::string& modulePath)
{
    modulePath_ = modulePath;
    const std::size_t slash = modulePath.find_last_of('/');
    moduleDir_ = slash == std::string::npos ? std::string() : modulePath.substr(0, slash + 1);
}

bool CResourceManager::LoadFromResource(int id, std::string_view type, std::string_view password, int language)
{
    archive_.reset();
    ++generation_;
    sourceMode_ = kSourceResource;
    const std::span<const std::uint8_t> bytes = plat::res::Find(type, id, language);
    if (bytes.empty())
        return false;
    LoadFromMemory(bytes, password);
    return true;
}

void CResourceManager::LoadFromMemory(std::span<const std::uint8_t> archive, std::string_view password)
{
    archive_ = std::make_shared<const std::vector<std::uint8_t>>(archive.begin(), archive.end());
    ++generation_;
    password_ = password;
    sourceMode_ = kSourceResource;
    skin::ForgetReports();
}

std::shared_ptr<std::vector<char>> CResourceManager::ReadFile(std::string_view name, std::size_t& size) const
{
    size = 0;
    // The reader works on this reference, so a new archive loaded meanwhile cannot pull the
    // bytes away from under it.
    const std::shared_ptr<const std::vector<std::uint8_t>> archive = archive_;
    if (!archive)
        return {};
    const std::lock_guard lock(readerMutex_);
    if (readerArchive_ != archive) {
        reader_.reset();
        readerArchive_.reset();
        auto reader = std::make_unique<ArchiveReader>();
        if (reader->OpenMemory(archive->data(), archive->size(), password_) != kArchiveOk)
            return {};
        reader_ = std::move(reader);
        readerArchive_ = archive;
    }
    int index = -1;
    ArchiveEntryInfo info;
    if (reader_->FindEntry(name, false, index, info) != kArchiveOk || info.uncompressedSize > kMaxEntrySize)
        return {};

    auto buffer = std::make_shared<std::vector<char>>(info.uncompressedSize + kPadding, '\0');
    std::size_t filled = 0;
    for (;;) {
        std::size_t delivered = 0;
        const std::uint32_t result = reader_->ExtractToMemory(index, buffer->data() + filled, buffer->size() - filled, delivered);
        filled += delivered;
        if (filled > info.uncompressedSize) {
            // More bytes than the directory promised: the entry is left half read, so the
            // next read starts with a fresh reader.
            reader_.reset();
            readerArchive_.reset();
            return {};
        }
        if (result == kArchiveOk && delivered == 0)
            break;
        if (result != kArchiveMoreData)
            return {};
    }
    if (filled != info.uncompressedSize)
        return {};
    size = filled;
    return buffer;
}
