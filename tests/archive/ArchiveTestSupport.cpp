/*
 * Helpers that build the archives and inputs the archive tests use. RunZip drives the zip tool;
 * WriteCraftedZip writes chosen entries through minizip. For a password, AddEntry enciphers the
 * data itself with ZipCrypto and hands minizip raw bytes with their size and CRC, so no data
 * descriptor is written. SampleText, UnixTimeExtra and LinkEntry supply entry contents and fields;
 * FilesBelow reports what extraction left on disk.
 */
#include "ArchiveTestSupport.h"

#include <minizip/zip.h>

#include <algorithm>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <random>
#include <sstream>

#include "archive/ZipCrypto.h"

namespace fs = std::filesystem;

// Returns paths relative to the folder, sorted so they compare equal to a vector no matter what
// order the directory lists them in.
std::vector<std::string> FilesBelow(const std::string& folder)
{
    std::vector<std::string> files;
    for (const auto& item : fs::recursive_directory_iterator(folder))
        if (item.is_regular_file())
            files.push_back(fs::relative(item.path(), folder).string());
    std::sort(files.begin(), files.end());
    return files;
}

std::string SampleText(std::size_t size)
{
    std::string text;
    // The fixed seed gives the same text on every run; the mix of line endings keeps it
    // compressible but not trivially so.
    std::minstd_rand random(42);
    while (text.size() < size)
        text += "line " + std::to_string(random() % 1000) + (random() % 3 ? " of text\n" : ";");
    text.resize(size);
    return text;
}

bool RunZip(const std::string& folder, const std::string& arguments)
{
    // The arguments are not quoted, so the shell parses options such as -P 'se cret' itself.
    return test::Run("cd " + test::Quoted(folder) + " && zip -q " + arguments + " >/dev/null") == 0;
}

namespace {

// Enciphers with the decipherer: each byte's mask depends only on the keys so far, so a
// copy that deciphers a zero byte reveals it.
std::string Encipher(const std::string& password, const std::string& plain)
{
    ZipCrypto keys(password);
    std::string sealed;
    for (const char c : plain) {
        // Deciphering a zero byte on a copy yields the mask without advancing the real keys.
        ZipCrypto probe = keys;
        std::uint8_t mask = 0;
        probe.Decipher(&mask, 1);
        auto byte = static_cast<std::uint8_t>(c ^ mask);
        sealed += static_cast<char>(byte);
        // Deciphering the enciphered byte gives back the plain byte, so the keys advance just as
        // the reader's will.
        keys.Decipher(&byte, 1);
    }
    return sealed;
}

bool AddEntry(zipFile zip, const CraftedEntry& entry)
{
    zip_fileinfo info{};
    info.tmz_date = {0, 0, 12, 15, 5, 2020};  // 2020-06-15 12:00:00
    info.external_fa = entry.externalAttributes;
    const bool sealed = !entry.password.empty();
    // A sealed entry is written raw and with method 0, so its enciphered bytes go in unchanged and
    // flag bit 0 marks it as encrypted.
    if (zipOpenNewFileInZip4_64(zip, entry.name.c_str(), &info, entry.localExtra.data(),
                                static_cast<uInt>(entry.localExtra.size()), entry.centralExtra.data(),
                                static_cast<uInt>(entry.centralExtra.size()), nullptr,
                                entry.stored || sealed ? 0 : Z_DEFLATED, Z_DEFAULT_COMPRESSION, sealed ? 1 : 0,
                                -MAX_WBITS, DEF_MEM_LEVEL, Z_DEFAULT_STRATEGY, nullptr, 0, entry.versionMadeBy,
                                (sealed ? 1 : 0) | entry.flags, 0) != ZIP_OK)
        return false;
    std::string data = entry.content;
    const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(data.data()), static_cast<uInt>(data.size()));
    if (sealed)
        data = Encipher(entry.password, std::string("elevenbytes") + static_cast<char>(crc >> 24) + data);
    if (zipWriteInFileInZip(zip, data.data(), static_cast<unsigned>(data.size())) != ZIP_OK)
        return false;
    // A raw entry needs its plain size and CRC given explicitly, since minizip never saw the plain
    // data.
    return (sealed ? zipCloseFileInZipRaw64(zip, entry.content.size(), crc) : zipCloseFileInZip(zip)) == ZIP_OK;
}

}  // namespace

bool WriteCraftedZip(const std::string& path, const std::vector<CraftedEntry>& entries)
{
    zipFile zip = zipOpen64(path.c_str(), APPEND_STATUS_CREATE);
    if (!zip)
        return false;
    bool ok = true;
    for (const CraftedEntry& entry : entries)
        ok = ok && AddEntry(zip, entry);
    return zipClose(zip, nullptr) == ZIP_OK && ok;
}

CraftedEntry LinkEntry(const std::string& name, const std::string& target)
{
    return {.name = name, .content = target, .externalAttributes = 0120777u << 16, .stored = true};
}

std::string UnixTimeExtra(std::uint8_t flags, const std::vector<std::uint32_t>& times)
{
    std::string data(1, static_cast<char>(flags));
    for (const std::uint32_t time : times)
        for (int shift = 0; shift < 32; shift += 8)
            data += static_cast<char>(time >> shift);
    // The block is the "UT" header ID followed by a little-endian 16-bit size, then the data;
    // flags 1 with one time makes 5 data bytes and a 9-byte block.
    std::string block = {'U', 'T', static_cast<char>(data.size()), 0};
    return block + data;
}
