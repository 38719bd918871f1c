/*
 * Turns an entry's description into the reason a package archive cannot carry it, checking a
 * readable name first, then encryption, then the compression method, so only the first problem
 * found is reported; it also gives entry names in a form fit for messages.
 */
#include "archive/EntryRefusal.h"

#include <cstdio>

namespace {

constexpr unsigned kStored = 0;
constexpr unsigned kDeflated = 8;

// "bzip2 (method 12)"; "method 77" for a method without a common name.
std::string CompressionMethodName(unsigned method)
{
    static constexpr struct {
        unsigned method;
        const char* name;
    } kNames[] = {
        {0, "Store"},      {1, "Shrink"},    {6, "Implode"}, {8, "Deflate"}, {9, "Deflate64"},
        {10, "PKWARE DCL Implode"}, {12, "bzip2"}, {14, "LZMA"}, {18, "IBM TERSE"}, {19, "IBM LZ77"},
        {93, "Zstandard"}, {94, "MP3"},       {95, "XZ"},     {96, "JPEG"},    {97, "WavPack"},
        {98, "PPMd"},
    };
    // Known methods get their name before the number; methods 2 to 5 share one name, and any other
    // gets the number alone.
    const std::string number = "method " + std::to_string(method);
    for (const auto& entry : kNames) {
        if (entry.method == method)
            return std::string(entry.name) + " (" + number + ")";
    }
    if (method >= 2 && method <= 5)
        return "Reduce (" + number + ")";
    return number;
}

}  // namespace

std::string PackageEntryRefusal(const ArchiveEntryInfo& info)
{
    static const std::string kNotEncrypted = "; the plug-in, window-file and runner archives must not be encrypted";
    if (!info.nameReadable)
        return "named in neither UTF-8 nor the Chinese Windows code page (GBK); make the archive with UTF-8 names";
    switch (info.encryption) {
    case EntryEncryption::kNone:
        break;
    case EntryEncryption::kAes:
        return "encrypted with AES" + kNotEncrypted;
    case EntryEncryption::kStrong:
        return "encrypted with PKWARE strong encryption" + kNotEncrypted;
    case EntryEncryption::kPassword:
        return "encrypted with a password" + kNotEncrypted;
    }
    // Only Store and Deflate pass; the empty result below means the entry can be unpacked.
    if (info.method != kStored && info.method != kDeflated)
        return "compressed with " + CompressionMethodName(info.method) +
               ", which cannot be unpacked; make the archive with Deflate or Store";
    return {};
}

std::string PrintableEntryName(const ArchiveEntryInfo& info)
{
    // Readable names are returned as they are; only undecodable ones are escaped.
    if (info.nameReadable)
        return info.name;
    std::string printable;
    for (const char c : info.name) {
        const auto byte = static_cast<unsigned char>(c);
        // Printable ASCII stays; every other byte becomes four characters, 0xB2 giving \xB2, which
        // with its NUL fits the 8-byte buffer.
        if (byte >= 0x20 && byte < 0x7F) {
            printable += c;
        } else {
            char escaped[8];
            std::snprintf(escaped, sizeof escaped, "\\x%02X", byte);
            printable += escaped;
        }
    }
    return printable;
}
