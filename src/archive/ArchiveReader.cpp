/*
 * Reads zip archives through minizip from an ArchiveStream built over a whole file, a masked range
 * of a file, a memory block or a duplicated descriptor. Attach opens the archive and walks the
 * central directory once, keeping each entry's position so that later calls reach an entry by
 * index directly. Public calls check that an archive is open, do their work through State and
 * return through Finish, which LastResult reports; file-system failures also keep errno for
 * LastSystemError. Extraction writes below a base folder after checking the relative path. A
 * memory read keeps its entry open across calls until it ends or another extraction drops it.
 */
#include "archive/ArchiveReader.h"

#include <algorithm>
#include <cerrno>
#include <climits>
#include <cstring>
#include <cstdio>
#include <filesystem>
#include <system_error>
#include <unordered_map>
#include <utility>
#include <vector>

#include <minizip/unzip.h>

#include "archive/ArchiveStream.h"
#include "archive/EntryName.h"
#include "archive/EntryStream.h"
#include "archive/ExtraField.h"
#include "archive/InsideFolder.h"
#include "archive/UnchangedFile.h"
#include "archive/WriteBehind.h"
#include "plat/sys/File.h"
#include "plat/sys/FileAttributes.h"
#include "plat/sys/PendingFile.h"
#include "plat/sys/Text.h"

namespace {

// Names and extra fields have 16-bit lengths, so these buffers hold any of them.
constexpr std::size_t kFieldBufferSize = 0x10000;
// General-purpose bit 11 marks the stored name as UTF-8 for DecodeEntryName.
constexpr unsigned long kFlagUtf8Name = 0x800;
// The longest link target the system takes (PATH_MAX less its NUL).
constexpr std::size_t kMaxLinkTarget = 4095;

bool IsSeparator(char c)
{
    return c == '/' || c == '\\';
}

// Whether `path` stays below the folder it is appended to.
bool IsContainedPath(std::string_view path)
{
    // A leading separator makes the path absolute, and an empty path names the folder itself, so
    // both are refused.
    if (path.empty() || IsSeparator(path.front()))
        return false;
    // A ':' as the second character marks a drive prefix such as "C:x".
    if (path.size() >= 2 && path[1] == ':')
        return false;
    std::size_t start = 0;
    // Running while start <= size checks the last component too. Each component between separators
    // is compared whole, so "a/../b" and "..\x" are refused while "a..b" passes.
    while (start <= path.size()) {
        std::size_t end = start;
        while (end < path.size() && !IsSeparator(path[end]))
            ++end;
        if (path.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

std::string WithSlashes(std::string path)
{
    std::replace(path.begin(), path.end(), '\\', '/');
    return path;
}

bool EqualNames(std::string_view a, std::string_view b, bool ignoreCase)
{
    return ignoreCase ? plat::EqualsIgnoringAsciiCase(a, b) : a == b;
}

std::string CurrentFolder()
{
    std::error_code error;
    const std::string folder = std::filesystem::current_path(error).string();
    // The result is empty when the current folder cannot be read; otherwise it carries a trailing
    // slash, ready for relative paths to be appended.
    return error ? std::string() : folder + "/";
}

}  // namespace

std::string ArchiveResultText(std::uint32_t code, int systemError)
{
    // With an errno, the code's own text comes from the call without one, and the system's message
    // is appended.
    if (systemError != 0)
        return ArchiveResultText(code) + ": " + std::strerror(systemError);
    static constexpr struct {
        std::uint32_t code;
        const char* text;
    } kTexts[] = {
        {kArchiveOk, "no error"},
        {kArchiveCannotOpenFile, "a file cannot be opened or created"},
        {kArchiveWriteFailed, "the file cannot be written"},
        {kArchiveEntryNotFound, "no such entry"},
        {kArchiveMoreData, "more data"},
        {kArchiveCorrupt, "damaged or not a zip archive"},
        {kArchiveReadFailed, "cannot be read"},
        {kArchiveWrongPassword, "wrong password"},
        {kArchiveBadArguments, "refused (its path leads outside the folder, or no such entry)"},
        {kArchiveNotUnzipHandle, "no archive open"},
        {kArchiveAlreadyOpen, "already open"},
        {kArchiveCannotSeek, "cannot be positioned"},
        {kArchiveInflateFailed, "damaged data (does not inflate)"},
    };
    char hex[16];
    // The hex form is always built, so codes outside the table are still reported; an unknown 0x1F
    // gives "code 0x1F".
    std::snprintf(hex, sizeof hex, "0x%X", code);
    for (const auto& entry : kTexts) {
        if (entry.code == code)
            return std::string(entry.text) + " (code " + hex + ")";
    }
    return std::string("code ") + hex;
}

// Everything tied to one open archive. Detach returns it to the closed state but leaves
// lastResult, lastSystemError and writeBehind as they are.
struct ArchiveReader::State {
    std::unique_ptr<ArchiveStream> source;
    unzFile archive = nullptr;
    std::vector<unz64_file_pos> entries;
    std::string password;
    std::string baseFolder;
    std::vector<char> nameBuffer;
    std::vector<std::uint8_t> extraBuffer;
    // Index of the entry held open in memoryEntry for piecewise ExtractToMemory reads; -1 when
    // none is open.
    int memoryIndex = -1;
    std::unique_ptr<EntryStream> memoryEntry;
    // Exact names to the first entry of that name, filled by the first exact lookup: a
    // program reading many entries by name walks the directory once, not once per entry.
    // A record that cannot be read ends the walk; names past it are answered with its result.
    std::unordered_map<std::string, int> firstByName;
    bool namesIndexed = false;
    std::uint32_t indexEnd = kArchiveOk;
    // Made with the first large entry, and kept for the others.
    std::unique_ptr<WriteBehind> writeBehind;
    std::uint32_t lastResult = kArchiveOk;
    int lastSystemError = 0;

    // Each public call except the two accessors returns through here, so LastResult matches the
    // last value returned.
    std::uint32_t Finish(std::uint32_t result)
    {
        lastResult = result;
        return result;
    }
    // A failure the file system gave: its errno is kept before anything else can change it.
    std::uint32_t DiskFailure(std::uint32_t result)
    {
        lastSystemError = errno;
        return result;
    }

    bool IsOpen() const { return archive != nullptr; }
    bool IsEntry(int index) const { return index >= 0 && static_cast<std::size_t>(index) < entries.size(); }

    std::uint32_t Attach(std::unique_ptr<ArchiveStream> stream, std::string_view key);
    std::uint32_t ReadRecord(int index, unz_file_info64& record, std::string* name);
    std::uint32_t ReadInfo(int index, unz_file_info64& record, ArchiveEntryInfo& info);
    void IndexNames();
    std::uint32_t WriteEntry(const unz_file_info64& record, ArchiveEntryInfo& info, const std::string& target,
                             unsigned addedPermissions, const HeadRewrite& rewrite);
    // Writes the rest of the entry while reading on: for entries of several blocks.
    std::uint32_t WriteRestBehind(EntryStream& entry, plat::File& file);
    std::uint32_t ReadLink(const unz_file_info64& record, std::string& target);
    std::uint32_t PlaceLink(const unz_file_info64& record, const std::string& path);
    void Detach();
};

std::uint32_t ArchiveReader::State::Attach(std::unique_ptr<ArchiveStream> stream, std::string_view key)
{
    zlib_filefunc64_def callbacks = stream->Callbacks();
    // The path is empty because minizip reaches the bytes only through the stream's callbacks.
    unzFile opened = unzOpen2_64("", &callbacks);
    if (!opened)
        return stream->ReadFailed() ? kArchiveReadFailed : kArchiveCorrupt;
    source = std::move(stream);
    archive = opened;

    // One walk over the directory keeps every entry's place, so that lookups by index are
    // direct; a directory that cannot be walked to its end is damaged.
    unz_global_info64 global{};
    int status = unzGetGlobalInfo64(archive, &global);
    if (status == UNZ_OK && global.number_entry > 0) {
        // The count bounds the walk: minizip itself would read past 65535 entries, a number
        // it takes as a possible overflow.
        for (status = unzGoToFirstFile(archive); status == UNZ_OK; status = unzGoToNextFile(archive)) {
            unz64_file_pos place{};
            unzGetFilePos64(archive, &place);
            entries.push_back(place);
            // INT_MAX also caps the walk, since entries are addressed by int index everywhere
            // else.
            if (entries.size() == global.number_entry || entries.size() == INT_MAX)
                break;
        }
    }
    // UNZ_END_OF_LIST_OF_FILE means a directory shorter than its count; it is accepted, keeping
    // the entries that were seen.
    if (status != UNZ_OK && status != UNZ_END_OF_LIST_OF_FILE) {
        const bool readFailed = source->ReadFailed();
        Detach();
        return readFailed ? kArchiveReadFailed : kArchiveCorrupt;
    }
    // Password and base folder are set only after the directory has been read, so a failed Attach
    // leaves State closed.
    password = key;
    baseFolder = CurrentFolder();
    nameBuffer.resize(kFieldBufferSize);
    extraBuffer.resize(kFieldBufferSize);
    return kArchiveOk;
}

void ArchiveReader::State::Detach()
{
    memoryEntry.reset();
    memoryIndex = -1;
    if (archive)
        unzClose(archive);
    archive = nullptr;
    source.reset();
    entries.clear();
    firstByName.clear();
    namesIndexed = false;
    indexEnd = kArchiveOk;
    password.clear();
    baseFolder.clear();
    // Assigning empty vectors releases their storage, which clear() would keep.
    nameBuffer = {};
    extraBuffer = {};
}

std::uint32_t ArchiveReader::State::ReadRecord(int index, unz_file_info64& record, std::string* name)
{
    // Any failure here becomes kArchiveReadFailed or kArchiveCorrupt, depending on whether the
    // stream saw an I/O error.
    if (unzGoToFilePos64(archive, &entries[static_cast<std::size_t>(index)]) != UNZ_OK ||
        unzGetCurrentFileInfo64(archive, &record, nameBuffer.data(), nameBuffer.size(), extraBuffer.data(),
                                extraBuffer.size(), nullptr, 0) != UNZ_OK)
        return source->ReadFailed() ? kArchiveReadFailed : kArchiveCorrupt;
    std::uint64_t uncompressed = record.uncompressed_size;
    std::uint64_t compressed = record.compressed_size;
    // A zip64 extra block, when present, replaces the 32-bit sizes in the record.
    ApplyZip64Sizes(extraBuffer.data(), std::min<std::size_t>(record.size_file_extra, extraBuffer.size()), uncompressed,
                    compressed);
    record.uncompressed_size = uncompressed;
    record.compressed_size = compressed;
    if (name) {
        const std::size_t length = std::min<std::size_t>(record.size_filename, nameBuffer.size());
        const auto* begin = nameBuffer.data();
        // The name stops at its first NUL byte, so a stored name with an embedded NUL is cut
        // there.
        name->assign(begin, std::find(begin, begin + length, '\0'));
    }
    return kArchiveOk;
}

void ArchiveReader::State::IndexNames()
{
    // This is set before the walk so that a failure is not retried on later lookups; indexEnd
    // keeps that failure.
    namesIndexed = true;
    std::string stored;
    for (std::size_t i = 0; i < entries.size(); ++i) {
        unz_file_info64 record{};
        if (const std::uint32_t result = ReadRecord(static_cast<int>(i), record, &stored); result != kArchiveOk) {
            indexEnd = result;
            return;
        }
        // emplace leaves an existing key alone, so a duplicated name maps to its first entry.
        firstByName.emplace(stored, static_cast<int>(i));
    }
}

std::uint32_t ArchiveReader::State::ReadInfo(int index, unz_file_info64& record, ArchiveEntryInfo& info)
{
    ArchiveEntryInfo read;
    if (const std::uint32_t result = ReadRecord(index, record, &read.name); result != kArchiveOk)
        return result;
    read.index = index;
    FillEntryInfo({static_cast<std::uint32_t>(record.version), static_cast<std::uint32_t>(record.external_fa),
                   static_cast<std::uint32_t>(record.dosDate), static_cast<std::uint32_t>(record.flag),
                   static_cast<std::uint32_t>(record.compression_method)},
                  read);
    const std::size_t extraSize = std::min<std::size_t>(record.size_file_extra, extraBuffer.size());
    ApplyExtraTimes(extraBuffer.data(), extraSize, read);
    // A name that cannot be decoded keeps its stored bytes and is marked unreadable, rather than
    // failing the call.
    if (auto name = DecodeEntryName(read.name, record.flag & kFlagUtf8Name, extraBuffer.data(), extraSize))
        read.name = std::move(*name);
    else
        read.nameReadable = false;
    // Larger zip64 sizes saturate, so that checks against a limit still refuse them.
    read.compressedSize = static_cast<std::uint32_t>(std::min<std::uint64_t>(record.compressed_size, UINT32_MAX));
    read.uncompressedSize = static_cast<std::uint32_t>(std::min<std::uint64_t>(record.uncompressed_size, UINT32_MAX));
    // info is replaced only on success, so a failed read leaves the caller's previous contents.
    info = std::move(read);
    return kArchiveOk;
}

std::uint32_t ArchiveReader::State::WriteEntry(const unz_file_info64& record, ArchiveEntryInfo& info,
                                               const std::string& target, unsigned addedPermissions,
                                               const HeadRewrite& rewrite)
{
    EntryStream entry(archive, *source);
    if (const std::uint32_t result = entry.Open(record, password); result != kArchiveOk)
        return result;
    // The local header's "UT" block is the longer one: it also carries the access time.
    const int extraSize = unzGetLocalExtrafield(archive, extraBuffer.data(), static_cast<unsigned>(extraBuffer.size()));
    if (extraSize > 0)
        ApplyExtraTimes(extraBuffer.data(), static_cast<std::size_t>(extraSize), info);

    // The head is read first: a rewrite changes it, and with it the file on disk is compared.
    std::vector<std::uint8_t> chunk(std::max(EntryStream::kChunkSize, kRewrittenHeadSize));
    // The head is the whole entry when the entry is shorter than kRewrittenHeadSize.
    const auto headSize = static_cast<std::size_t>(std::min<std::uint64_t>(kRewrittenHeadSize, record.uncompressed_size));
    std::size_t filled = 0;
    while (filled < headSize) {
        std::size_t delivered = 0;
        if (const std::uint32_t result = entry.Read(chunk.data() + filled, headSize - filled, delivered); result != kArchiveOk)
            return result;
        // The stream ended before the size the record promised.
        if (delivered == 0)
            return kArchiveCorrupt;
        filled += delivered;
    }
    const std::span<std::uint8_t> head(chunk.data(), headSize);
    std::vector<std::uint8_t> originalHead;
    if (rewrite) {
        originalHead.assign(head.begin(), head.end());
        rewrite(head);
    }
    // HoldsEntryAlready gets the head as stored and the head as it would be written. When it
    // reports that the target already matches, nothing is written and the call succeeds.
    if (HoldsEntryAlready(target, record.uncompressed_size, static_cast<std::uint32_t>(record.crc),
                          rewrite ? std::span<const std::uint8_t>(originalHead) : head, head, addedPermissions & 0777))
        return kArchiveOk;

    // The owner may always read and write what was extracted; read-only comes after the data.
    const unsigned permissions = (info.unixPermissions ? (info.unixPermissions | 0600) : 0666) | (addedPermissions & 0777);
    auto file = plat::PendingFile::Create(target, permissions);
    if (!file)
        return DiskFailure(kArchiveCannotOpenFile);
    if (!file->Stream().WriteAll(head.data(), head.size()))
        return DiskFailure(kArchiveWriteFailed);
    // Only entries with more than two write-behind blocks left after the head use WriteRestBehind;
    // smaller ones are copied directly through chunk. The subtraction cannot wrap, because
    // headSize is at most the size.
    if (record.uncompressed_size - headSize > 2 * WriteBehind::kBlockSize) {
        if (const std::uint32_t result = WriteRestBehind(entry, file->Stream()); result != kArchiveOk)
            return result;
    } else {
        for (;;) {
            std::size_t delivered = 0;
            if (const std::uint32_t result = entry.Read(chunk.data(), chunk.size(), delivered); result != kArchiveOk)
                return result;
            if (delivered == 0)
                break;
            if (!file->Stream().WriteAll(chunk.data(), delivered))
                return DiskFailure(kArchiveWriteFailed);
        }
    }
    if (!file->Stream().Close())
        return DiskFailure(kArchiveWriteFailed);
    plat::SetFileTimes(file->Path(), info.creationTime, info.accessTime, info.modificationTime);
    // Attributes are set only when they include read-only, and only after the data and times,
    // since a read-only file could not take them.
    if (info.attributes & plat::kAttributeReadOnly)
        plat::SetFileAttributes(file->Path(), info.attributes);
    // Commit comes last, so an earlier failure returns without committing.
    return file->Commit() ? kArchiveOk : DiskFailure(kArchiveCannotOpenFile);
}

std::uint32_t ArchiveReader::State::WriteRestBehind(EntryStream& entry, plat::File& file)
{
    // One WriteBehind is made on first use and reused for later large entries, including those of
    // archives opened afterwards, since Detach keeps it.
    if (!writeBehind)
        writeBehind = std::make_unique<WriteBehind>();
    WriteBehind& writer = *writeBehind;
    writer.Begin(file);
    for (;;) {
        auto block = writer.TakeBlock();
        std::size_t delivered = 0;
        const std::uint32_t result = entry.Read(block.data(), block.size(), delivered);
        if (result != kArchiveOk || delivered == 0) {
            writer.Return(std::move(block));
            const bool written = writer.Finish();
            // The unused block is returned before Finish, which reports whether every queued block
            // was written; a read error is returned in preference to a write error.
            return result != kArchiveOk ? result : written ? kArchiveOk : DiskFailure(kArchiveWriteFailed);
        }
        writer.Write(std::move(block), delivered);
    }
}

std::uint32_t ArchiveReader::State::ReadLink(const unz_file_info64& record, std::string& target)
{
    // Targets longer than the system accepts are refused before any data is read.
    if (record.uncompressed_size > kMaxLinkTarget)
        return kArchiveCorrupt;
    EntryStream entry(archive, *source);
    if (const std::uint32_t result = entry.Open(record, password); result != kArchiveOk)
        return result;
    std::string read(kMaxLinkTarget, '\0');
    std::size_t length = 0;
    for (;;) {
        std::size_t delivered = 0;
        if (const std::uint32_t result = entry.Read(read.data() + length, read.size() - length, delivered);
            result != kArchiveOk)
            return result;
        if (delivered == 0)
            break;
        length += delivered;
    }
    read.resize(length);
    // An embedded NUL would cut the target short as a C string, so it counts as damage.
    if (read.find('\0') != std::string::npos)
        return kArchiveCorrupt;
    target = std::move(read);
    return kArchiveOk;
}

std::uint32_t ArchiveReader::State::PlaceLink(const unz_file_info64& record, const std::string& path)
{
    std::string target;
    if (const std::uint32_t result = ReadLink(record, target); result != kArchiveOk)
        return result;
    // The target is checked relative to where the link will sit, so a link cannot point outside
    // the base folder.
    if (!LinkStaysInside(baseFolder, path, target))
        return kArchiveBadArguments;
    return plat::PlaceLink(baseFolder + path, target) ? kArchiveOk : kArchiveCannotOpenFile;
}

ArchiveReader::ArchiveReader() : state_(std::make_unique<State>()) {}

ArchiveReader::~ArchiveReader()
{
    // Destruction closes any open archive, releasing minizip's handle and the stream.
    state_->Detach();
}

std::uint32_t ArchiveReader::Open(const std::string& path, std::string_view password)
{
    if (state_->IsOpen())
        return state_->Finish(kArchiveAlreadyOpen);
    auto file = plat::File::OpenRead(path);
    if (!file)
        return state_->Finish(kArchiveCannotOpenFile);
    return state_->Finish(state_->Attach(std::make_unique<ArchiveStream>(std::move(*file)), password));
}

std::uint32_t ArchiveReader::OpenPart(const std::string& path, std::uint64_t offset, std::uint64_t size,
                                      std::uint8_t mask, std::string_view password)
{
    if (state_->IsOpen())
        return state_->Finish(kArchiveAlreadyOpen);
    auto file = plat::File::OpenRead(path);
    if (!file)
        return state_->Finish(kArchiveCannotOpenFile);
    // A size that cannot be read counts as 0, so any range but an empty one at offset 0 is
    // refused.
    const auto fileSize = static_cast<std::uint64_t>(std::max<std::int64_t>(file->Size(), 0));
    // Written as size > fileSize - offset so that offset + size cannot overflow; a 100-byte file
    // accepts offset 60 with size 40 and refuses size 41.
    if (offset > fileSize || size > fileSize - offset)
        return state_->Finish(kArchiveCorrupt);
    return state_->Finish(
        state_->Attach(std::make_unique<ArchiveStream>(std::move(*file), offset, size, mask), password));
}

std::uint32_t ArchiveReader::OpenMemory(const void* data, std::size_t size, std::string_view password)
{
    if (state_->IsOpen())
        return state_->Finish(kArchiveAlreadyOpen);
    // A null pointer is accepted only with size 0.
    if (!data && size > 0)
        return state_->Finish(kArchiveBadArguments);
    return state_->Finish(state_->Attach(std::make_unique<ArchiveStream>(data, size), password));
}

std::uint32_t ArchiveReader::OpenHandle(int fd, std::string_view password)
{
    if (state_->IsOpen())
        return state_->Finish(kArchiveAlreadyOpen);
    auto file = plat::File::Duplicate(fd);
    if (!file)
        return state_->Finish(kArchiveBadArguments);
    // A descriptor whose position cannot be read cannot be repositioned, and reading the directory
    // needs that.
    if (file->Position() < 0)
        return state_->Finish(kArchiveCannotSeek);
    return state_->Finish(state_->Attach(std::make_unique<ArchiveStream>(std::move(*file)), password));
}

std::uint32_t ArchiveReader::GetEntry(int index, ArchiveEntryInfo& info)
{
    if (!state_->IsOpen())
        return state_->Finish(kArchiveNotUnzipHandle);
    // Index -1 asks for the entry count, returned in info.index with every other field at its
    // default.
    if (index == -1) {
        info = ArchiveEntryInfo{};
        info.index = static_cast<int>(state_->entries.size());
        return state_->Finish(kArchiveOk);
    }
    if (!state_->IsEntry(index))
        return state_->Finish(kArchiveBadArguments);
    unz_file_info64 record{};
    return state_->Finish(state_->ReadInfo(index, record, info));
}

std::uint32_t ArchiveReader::FindEntry(std::string_view name, bool ignoreCase, int& index, ArchiveEntryInfo& info)
{
    index = -1;
    if (!state_->IsOpen())
        return state_->Finish(kArchiveNotUnzipHandle);
    // Exact lookups use the name map built once; case-insensitive lookups below read every record
    // again on each call.
    if (!ignoreCase) {
        if (!state_->namesIndexed)
            state_->IndexNames();
        const auto found = state_->firstByName.find(std::string(name));
        if (found == state_->firstByName.end())
            return state_->Finish(state_->indexEnd == kArchiveOk ? kArchiveEntryNotFound : state_->indexEnd);
        unz_file_info64 record{};
        const std::uint32_t result = state_->ReadInfo(found->second, record, info);
        if (result == kArchiveOk)
            index = found->second;
        return state_->Finish(result);
    }
    const int count = static_cast<int>(state_->entries.size());
    std::string stored;
    for (int i = 0; i < count; ++i) {
        unz_file_info64 record{};
        if (const std::uint32_t result = state_->ReadRecord(i, record, &stored); result != kArchiveOk)
            return state_->Finish(result);
        // ignoreCase is always true here, so this is an ASCII case-insensitive comparison.
        if (EqualNames(stored, name, ignoreCase)) {
            const std::uint32_t result = state_->ReadInfo(i, record, info);
            if (result == kArchiveOk)
                index = i;
            return state_->Finish(result);
        }
    }
    return state_->Finish(kArchiveEntryNotFound);
}

std::uint32_t ArchiveReader::SetBaseFolder(const std::string& folder)
{
    if (!state_->IsOpen())
        return state_->Finish(kArchiveNotUnzipHandle);
    if (folder.empty())
        return state_->Finish(kArchiveBadArguments);
    // Backslashes become slashes and a trailing slash is added, so "out\sub" becomes "out/sub/".
    state_->baseFolder = WithSlashes(folder);
    if (state_->baseFolder.back() != '/')
        state_->baseFolder += '/';
    return state_->Finish(kArchiveOk);
}

std::uint32_t ArchiveReader::ExtractToFile(int index, const std::string& relativePath, unsigned addedPermissions,
                                           const HeadRewrite& rewrite)
{
    if (!state_->IsOpen())
        return state_->Finish(kArchiveNotUnzipHandle);
    if (!state_->IsEntry(index) || !IsContainedPath(relativePath))
        return state_->Finish(kArchiveBadArguments);
    // Any open memory read is dropped, because extraction moves minizip to another entry.
    state_->memoryEntry.reset();
    state_->memoryIndex = -1;
    // This is cleared so that LastSystemError describes only this extraction.
    state_->lastSystemError = 0;

    unz_file_info64 record{};
    ArchiveEntryInfo info;
    if (const std::uint32_t result = state_->ReadInfo(index, record, info); result != kArchiveOk)
        return state_->Finish(result);
    const std::string path = WithSlashes(relativePath);
    const std::string& base = state_->baseFolder;
    // A folder entry, or a path ending in a slash, only creates folders.
    if ((info.attributes & plat::kAttributeDirectory) || path.back() == '/')
        return state_->Finish(MakeFoldersInside(base, path) ? kArchiveOk : state_->DiskFailure(kArchiveCannotOpenFile));
    const std::size_t slash = path.rfind('/');
    // The folders leading to the file are made first; a path without a slash needs none beyond the
    // base.
    if (!MakeFoldersInside(base, slash == std::string::npos ? std::string() : path.substr(0, slash)))
        return state_->Finish(state_->DiskFailure(kArchiveCannotOpenFile));
    // Symbolic links never reach WriteEntry, so no rewrite or added permissions apply to them.
    if (info.symbolicLink)
        return state_->Finish(state_->PlaceLink(record, path));
    return state_->Finish(state_->WriteEntry(record, info, base + path, addedPermissions, rewrite));
}

std::uint32_t ArchiveReader::ReadLinkTarget(int index, std::string& target)
{
    if (!state_->IsOpen())
        return state_->Finish(kArchiveNotUnzipHandle);
    if (!state_->IsEntry(index))
        return state_->Finish(kArchiveBadArguments);
    state_->memoryEntry.reset();
    state_->memoryIndex = -1;
    unz_file_info64 record{};
    if (const std::uint32_t result = state_->ReadRecord(index, record, nullptr); result != kArchiveOk)
        return state_->Finish(result);
    return state_->Finish(state_->ReadLink(record, target));
}

std::uint32_t ArchiveReader::ExtractToMemory(int index, void* buffer, std::size_t size, std::size_t& delivered)
{
    delivered = 0;
    if (!state_->IsOpen())
        return state_->Finish(kArchiveNotUnzipHandle);
    if (!state_->IsEntry(index) || !buffer || size == 0)
        return state_->Finish(kArchiveBadArguments);
    // A new entry is opened when none is open or a different index is asked for; switching
    // discards the old entry's position.
    if (!state_->memoryEntry || state_->memoryIndex != index) {
        state_->memoryEntry.reset();
        state_->memoryIndex = -1;
        unz_file_info64 record{};
        if (const std::uint32_t result = state_->ReadRecord(index, record, nullptr); result != kArchiveOk)
            return state_->Finish(result);
        auto entry = std::make_unique<EntryStream>(state_->archive, *state_->source);
        if (const std::uint32_t result = entry->Open(record, state_->password); result != kArchiveOk)
            return state_->Finish(result);
        state_->memoryEntry = std::move(entry);
        state_->memoryIndex = index;
    }
    const std::uint32_t result = state_->memoryEntry->Read(buffer, size, delivered);
    // kArchiveMoreData means this call delivered bytes and the caller should call again; the call
    // that delivers nothing ends the entry.
    if (result == kArchiveOk && delivered > 0)
        return state_->Finish(kArchiveMoreData);
    // At the end or on an error the entry is closed, so the next call with the same index starts
    // again from its beginning.
    state_->memoryEntry.reset();
    state_->memoryIndex = -1;
    return state_->Finish(result);
}

std::uint32_t ArchiveReader::Close()
{
    if (!state_->IsOpen())
        return state_->Finish(kArchiveNotUnzipHandle);
    state_->Detach();
    return state_->Finish(kArchiveOk);
}

std::uint32_t ArchiveReader::LastResult() const
{
    return state_->lastResult;
}

int ArchiveReader::LastSystemError() const
{
    return state_->lastSystemError;
}
