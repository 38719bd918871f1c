/*
 * Zips a folder's contents into a new archive, keeping Unix modes, modification times and symbolic
 * links. All paths are gathered and sorted first, so entries come in the same order from one run
 * to the next. Each path is then added by its kind: files are deflated, while folders and links
 * are stored, with a link's target as its content. Links whose target leaves the folder are left
 * out with a note, and sockets or pipes are skipped.
 */
#include "ZipFolder.h"

#include <minizip/zip.h>
#include <zlib.h>

#include <algorithm>
#include <chrono>
#include <ctime>
#include <filesystem>
#include <fstream>
#include <memory>
#include <system_error>
#include <vector>

#include "archive/InsideFolder.h"
#include "plat/sys/LittleEndian.h"

namespace fs = std::filesystem;

namespace {

// The zip "version made by" value: 3 in the high byte for Unix and 20 for specification version
// 2.0, so readers take the high 16 bits of the external attributes as a Unix mode.
constexpr int kMadeOnUnix = 3 << 8 | 20;
// The MS-DOS directory attribute, kept in the low byte of the external attributes.
constexpr unsigned kDosDirectory = 0x10;
constexpr std::size_t kChunk = 1 << 16;

struct ZipCloser {
    // Closes the archive when an early return leaves it open.
    void operator()(void* zip) const { zipClose(static_cast<zipFile>(zip), nullptr); }
};

std::time_t ModificationSeconds(const fs::path& path)
{
    std::error_code error;
    const auto written = fs::last_write_time(path, error);
    // A time that cannot be read falls back to the current time rather than failing the entry.
    if (error)
        return std::time(nullptr);
    const auto system = std::chrono::file_clock::to_sys(written);
    return std::chrono::system_clock::to_time_t(system);
}

enum class EntryKind { kFile, kFolder, kLink };

zip_fileinfo FileInfo(std::time_t modified, fs::perms permissions, EntryKind kind)
{
    // tm_mon stays 0-based, as minizip's date expects; only the year is made a full year.
    std::tm local {};
    localtime_r(&modified, &local);
    zip_fileinfo info {};
    info.tmz_date = {static_cast<uInt>(local.tm_sec), static_cast<uInt>(local.tm_min),
                     static_cast<uInt>(local.tm_hour), static_cast<uInt>(local.tm_mday),
                     static_cast<uInt>(local.tm_mon), static_cast<uInt>(local.tm_year + 1900)};
    // Octal Unix file type bits for a folder, a symbolic link and a regular file.
    const unsigned type = kind == EntryKind::kFolder ? 0040000u : kind == EntryKind::kLink ? 0120000u : 0100000u;
    const unsigned mode = type | (static_cast<unsigned>(permissions) & 0777u);
    // The mode goes in the high 16 bits; e.g. a regular file with permissions 0644 gives 0100644
    // << 16, and a folder also sets 0x10 in the low bits.
    info.external_fa = mode << 16 | (kind == EntryKind::kFolder ? kDosDirectory : 0);
    return info;
}

// The "UT" extra block with the modification time (flags bit 0).
std::vector<unsigned char> UnixTimeBlock(std::time_t modified)
{
    // Tag "UT", a data size of 5 in little-endian, flags 1 (modification time only), then four
    // bytes for the time, filled in below.
    std::vector<unsigned char> block{'U', 'T', 5, 0, 1, 0, 0, 0, 0};
    plat::StoreLittle32(block.data() + 5, static_cast<std::uint32_t>(modified));
    return block;
}

plat::Status WriteFileData(zipFile zip, const fs::path& path, const std::string& name)
{
    std::ifstream in(path, std::ios::binary);
    if (!in)
        return plat::Status::Failure("cannot read " + path.string());
    std::vector<char> chunk(kChunk);
    // The last read ends short and sets eof; its gcount bytes are still written before the loop
    // ends.
    while (in) {
        in.read(chunk.data(), static_cast<std::streamsize>(chunk.size()));
        const auto got = static_cast<unsigned>(in.gcount());
        if (got > 0 && zipWriteInFileInZip(zip, chunk.data(), got) != ZIP_OK)
            return plat::Status::Failure("cannot write " + name + " into the archive");
    }
    // bad() separates a real read error from reaching the end of the file.
    if (in.bad())
        return plat::Status::Failure("cannot read " + path.string());
    return {};
}

// A link's entry holds its target, stored.
plat::Status AddEntry(zipFile zip, const fs::path& path, const std::string& name, EntryKind kind,
                      const std::string& linkTarget = {})
{
    std::error_code error;
    const fs::perms permissions = fs::symlink_status(path, error).permissions();
    const std::time_t modified = ModificationSeconds(path);
    const zip_fileinfo info = FileInfo(modified, permissions, kind);
    const auto extra = UnixTimeBlock(modified);
    // Only regular files are deflated; folders have no content, and a link's short target is
    // stored as it is.
    const bool deflated = kind == EntryKind::kFile;
    // Files of 0xFFFFFFFF bytes or more need zip64 records, which the last argument asks for.
    const bool large = deflated && fs::file_size(path, error) >= 0xFFFFFFFFull;
    // Raw deflate (negative window bits) as zip requires, with the Unix "version made by" so
    // readers honour the mode.
    if (zipOpenNewFileInZip4_64(zip, name.c_str(), &info, extra.data(), static_cast<uInt>(extra.size()),
                                extra.data(), static_cast<uInt>(extra.size()), nullptr, deflated ? Z_DEFLATED : 0,
                                deflated ? Z_DEFAULT_COMPRESSION : 0, 0, -MAX_WBITS, DEF_MEM_LEVEL,
                                Z_DEFAULT_STRATEGY, nullptr, 0, kMadeOnUnix, 0, large ? 1 : 0) != ZIP_OK)
        return plat::Status::Failure("cannot add " + name + " to the archive");
    if (kind == EntryKind::kFile) {
        if (auto written = WriteFileData(zip, path, name); !written)
            return written;
    } else if (kind == EntryKind::kLink &&
               zipWriteInFileInZip(zip, linkTarget.data(), static_cast<unsigned>(linkTarget.size())) != ZIP_OK) {
        return plat::Status::Failure("cannot write " + name + " into the archive");
    }
    if (zipCloseFileInZip(zip) != ZIP_OK)
        return plat::Status::Failure("cannot finish " + name + " in the archive");
    return {};
}

}  // namespace

plat::Status ZipFolder(const std::string& folder, const std::string& zipPath, std::vector<std::string>& notes)
{
    std::error_code error;
    if (!fs::is_directory(folder, error))
        return plat::Status::Failure(folder + " is not a folder");
    // base always ends in '/', as it is handed to LinkStaysInside alongside the entry name.
    const std::string base = fs::path(folder).generic_string() + (folder.back() == '/' ? "" : "/");

    std::vector<fs::path> paths;
    // The iterator does not follow links to folders, so such a link is listed as a link rather
    // than walked into.
    for (fs::recursive_directory_iterator walk(folder, error), end; !error && walk != end; walk.increment(error))
        paths.push_back(walk->path());
    if (error)
        return plat::Status::Failure("cannot read the folder " + folder + ": " + error.message());
    // Sorting puts a parent folder before its contents and makes the entry order repeatable.
    std::sort(paths.begin(), paths.end());

    std::unique_ptr<void, ZipCloser> zip(zipOpen64(zipPath.c_str(), APPEND_STATUS_CREATE));
    if (!zip)
        return plat::Status::Failure("cannot create " + zipPath);
    for (const fs::path& path : paths) {
        // Entry names are relative to the folder and use '/' separators.
        std::string name = path.lexically_relative(folder).generic_string();
        const fs::file_status status = fs::symlink_status(path, error);
        plat::Status added;
        if (fs::is_symlink(status)) {
            const std::string target = fs::read_symlink(path, error).string();
            // A link that cannot be read or that resolves outside the folder is left out, not
            // treated as a failure.
            if (error || !LinkStaysInside(base, name, target)) {
                notes.push_back("left out the link " + name + " -> " + target +
                                ", which leads outside " + folder);
                continue;
            }
            added = AddEntry(static_cast<zipFile>(zip.get()), path, name, EntryKind::kLink, target);
        } else if (fs::is_directory(status)) {
            // A trailing '/' marks the entry as a folder in the zip.
            added = AddEntry(static_cast<zipFile>(zip.get()), path, name + '/', EntryKind::kFolder);
        } else if (fs::is_regular_file(status)) {
            added = AddEntry(static_cast<zipFile>(zip.get()), path, name, EntryKind::kFile);
        } else {
            continue;  // sockets and pipes have no content to carry
        }
        if (!added)
            return added;
    }
    // Released first so ZipCloser does not close the archive a second time; the result of this
    // close is checked.
    if (zipClose(static_cast<zipFile>(zip.release()), nullptr) != ZIP_OK)
        return plat::Status::Failure("cannot finish " + zipPath);
    return {};
}
