/*
 * Builds zip archives entirely in memory by giving minizip a table of file callbacks that read,
 * write and seek inside a byte vector instead of a file. MemoryZip owns a State that ties the
 * vector, the callback table and the open zip handle together. Add writes one deflated entry,
 * Finish closes the archive and moves the bytes out, and the destructor closes any handle Finish
 * did not. ZipFolderInMemory walks a folder and refuses it once its file sizes pass a limit;
 * otherwise it sorts the paths, reads each file whole and adds it under its "/"-separated relative
 * name.
 */
#include "MemoryZip.h"

#include <minizip/zip.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <system_error>
#include <utility>

#include "plat/sys/File.h"

namespace fs = std::filesystem;

namespace {

// The archive being written: minizip writes, seeks back to complete local headers, and
// asks where it is, as it would with a file.
struct MemoryFile {
    // The archive so far; position is where the next read or write starts and may lie past the end
    // after a seek.
    std::vector<std::uint8_t> bytes;
    std::size_t position = 0;
};

// The name and mode are ignored; returning `opaque` (the &file of the callback table) makes every
// later callback's `stream` this MemoryFile.
voidpf ZCALLBACK Open(voidpf opaque, const void*, int) { return opaque; }

uLong ZCALLBACK Read(voidpf, voidpf stream, void* buffer, uLong size)
{
    auto& file = *static_cast<MemoryFile*>(stream);
    // Reading at or past the end yields 0 bytes, which minizip takes as the end of the data.
    if (file.position >= file.bytes.size())
        return 0;
    // Clamped to what is left: with 30 bytes, position 20 and a request for 100, count is 10.
    const std::size_t count = std::min<std::size_t>(size, file.bytes.size() - file.position);
    std::memcpy(buffer, file.bytes.data() + file.position, count);
    file.position += count;
    return static_cast<uLong>(count);
}

uLong ZCALLBACK Write(voidpf, voidpf stream, const void* buffer, uLong size)
{
    auto& file = *static_cast<MemoryFile*>(stream);
    // Writing past the end grows the vector, and any gap left by a seek beyond it is zero-filled
    // by resize. Writing before the end overwrites in place, as when minizip seeks back to
    // complete a local header.
    if (file.position + size > file.bytes.size())
        file.bytes.resize(file.position + size);
    std::memcpy(file.bytes.data() + file.position, buffer, size);
    file.position += size;
    // The whole request is always reported as written; this callback has no failure path.
    return size;
}

ZPOS64_T ZCALLBACK Tell(voidpf, voidpf stream) { return static_cast<MemoryFile*>(stream)->position; }

long ZCALLBACK Seek(voidpf, voidpf stream, ZPOS64_T offset, int origin)
{
    auto& file = *static_cast<MemoryFile*>(stream);
    const std::size_t base = origin == ZLIB_FILEFUNC_SEEK_CUR   ? file.position
                             : origin == ZLIB_FILEFUNC_SEEK_END ? file.bytes.size()
                                                                : 0;
    // The position is not clamped to the size; Read and Write handle a position past the end as
    // above.
    file.position = base + static_cast<std::size_t>(offset);
    return 0;
}

// Nothing to release and no error state to report, so both always succeed.
int ZCALLBACK Close(voidpf, voidpf) { return 0; }

int ZCALLBACK Error(voidpf, voidpf) { return 0; }

// A failed open gives size -1 and an empty buffer; the `size < 0` test comes first, so `file` is
// never dereferenced when the open failed. A short read is also a failure.
plat::Result<std::vector<std::uint8_t>> ReadWhole(const fs::path& path)
{
    using Bytes = plat::Result<std::vector<std::uint8_t>>;
    auto file = plat::File::OpenRead(path.string());
    const std::int64_t size = file ? file->Size() : -1;
    std::vector<std::uint8_t> content(static_cast<std::size_t>(std::max<std::int64_t>(size, 0)));
    if (size < 0 || file->ReadFull(content.data(), content.size()) != size)
        return Bytes::Failure("cannot read " + path.string());
    return content;
}

}  // namespace

// Member order matters: `functions` stores &file and `zip` is opened through &functions. Holding
// State behind a unique_ptr keeps those addresses fixed. The name "skin.zip" only reaches Open,
// which ignores it.
struct MemoryZip::State {
    MemoryFile file;
    zlib_filefunc64_def functions{Open, Read, Write, Tell, Seek, Close, Error, &file};
    // Null when minizip cannot create the archive; Add and Finish both check for that.
    zipFile zip = zipOpen2_64("skin.zip", APPEND_STATUS_CREATE, nullptr, &functions);
};

MemoryZip::MemoryZip() : state_(std::make_unique<State>()) {}

MemoryZip::~MemoryZip()
{
    // Closes only a handle that Finish has not taken; the result is dropped.
    if (state_->zip)
        zipClose(state_->zip, nullptr);
}

plat::Status MemoryZip::Add(const std::string& name, std::span<const std::uint8_t> bytes)
{
    // Zeroed entry information: no times or attributes are recorded.
    const zip_fileinfo info{};
    if (!state_->zip ||
        zipOpenNewFileInZip64(state_->zip, name.c_str(), &info, nullptr, 0, nullptr, 0, nullptr, Z_DEFLATED,
                              Z_DEFAULT_COMPRESSION, 0) != ZIP_OK)
        return plat::Status::Failure("cannot add " + name + " to the archive");
    // An empty span skips the write, so the entry is still made with zero length.
    const bool written = bytes.empty() || zipWriteInFileInZip(state_->zip, bytes.data(),
                                                              static_cast<unsigned>(bytes.size())) == ZIP_OK;
    // The entry is closed even when its write failed, so the next Add starts from a closed entry;
    // the failure is reported afterwards.
    if (zipCloseFileInZip(state_->zip) != ZIP_OK || !written)
        return plat::Status::Failure("cannot add " + name + " to the archive");
    return {};
}

plat::Result<std::vector<std::uint8_t>> MemoryZip::Finish()
{
    using Bytes = plat::Result<std::vector<std::uint8_t>>;
    // Taking the handle leaves null behind, so the destructor does not close it again and a second
    // Finish, or a later Add, fails.
    const zipFile zip = std::exchange(state_->zip, nullptr);
    if (!zip || zipClose(zip, nullptr) != ZIP_OK)
        return Bytes::Failure("cannot finish the archive in memory");
    return std::move(state_->file.bytes);
}

plat::Result<std::vector<std::uint8_t>> ZipFolderInMemory(const std::string& folder, std::uintmax_t maxBytes)
{
    using Bytes = plat::Result<std::vector<std::uint8_t>>;
    std::error_code error;
    std::vector<fs::path> files;
    std::uintmax_t total = 0;
    // Uses the error_code overloads, so the walk stops at the first error instead of throwing;
    // that error is reported after the loop.
    for (fs::recursive_directory_iterator walk(folder, error), end; !error && walk != end; walk.increment(error)) {
        // Only regular files are counted and zipped, so empty folders leave no entry.
        if (!walk->is_regular_file(error))
            continue;
        // The running total is checked file by file, before anything is read. With maxBytes = 256
        // << 20 the message says 256 MiB.
        total += walk->file_size(error);
        if (total > maxBytes)
            return Bytes::Failure("the folder " + folder + " holds more than " + std::to_string(maxBytes >> 20) +
                                  " MiB: not a skin");
        files.push_back(walk->path());
    }
    if (error)
        return Bytes::Failure("cannot read the folder " + folder + ": " + error.message());
    // Sorting gives the same entry order whatever order the directory walk produced.
    std::sort(files.begin(), files.end());

    MemoryZip archive;
    for (const fs::path& path : files) {
        const auto content = ReadWhole(path);
        if (!content)
            return Bytes::Failure(content.Error());
        if (auto added = archive.Add(fs::relative(path, folder, error).generic_string(), *content); !added)
            return Bytes::Failure(added.Error());
    }
    return archive.Finish();
}
