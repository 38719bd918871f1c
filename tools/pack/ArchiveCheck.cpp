/*
 * Checks a package archive by going through its entries in order. For each entry it reads the
 * details and refuses the kinds that PackageEntryRefusal names. For a symbolic link it reads the
 * target and checks that it stays inside the folder; for any other entry it reads all of its data.
 * The first problem ends the check with a message naming the archive and the entry. Otherwise
 * every entry comes back with its details and any link target.
 */
#include "ArchiveCheck.h"

#include "archive/EntryRefusal.h"
#include "archive/InsideFolder.h"
#include "archive/UnzipToFolder.h"

namespace {

using Failure = plat::Result<std::vector<CheckedEntry>>;

// Reads the entry's data to its end, checking it against its CRC.
std::uint32_t ReadWhole(ArchiveReader& reader, int index, std::vector<unsigned char>& buffer)
{
    // Each call fills the shared buffer with the next piece; the data is discarded and only the
    // final code counts.
    std::size_t delivered = 0;
    std::uint32_t code = kArchiveMoreData;
    while (code == kArchiveMoreData)
        code = reader.ExtractToMemory(index, buffer.data(), buffer.size(), delivered);
    return code;
}

}  // namespace

plat::Result<std::vector<CheckedEntry>> CheckArchive(const std::string& path)
{
    ArchiveReader reader;
    if (const auto code = reader.Open(path); code != kArchiveOk)
        return Failure::Failure(path + " is not a readable zip archive: " + ArchiveResultText(code));
    return CheckArchive(reader, path);
}

plat::Result<std::vector<CheckedEntry>> CheckArchive(ArchiveReader& reader, const std::string& path)
{
    ArchiveEntryInfo count;
    // With index -1, GetEntry fills `count.index`, which this loop takes as the number of entries.
    if (const auto code = reader.GetEntry(-1, count); code != kArchiveOk)
        return Failure::Failure(path + ": cannot read the archive's directory: " + ArchiveResultText(code));

    std::vector<CheckedEntry> entries;
    // One 64 KiB buffer serves every entry.
    std::vector<unsigned char> buffer(1 << 16);
    for (int index = 0; index < count.index; ++index) {
        CheckedEntry entry;
        ArchiveEntryInfo& info = entry.info;
        if (const auto code = reader.GetEntry(index, info); code != kArchiveOk)
            return Failure::Failure(path + ": cannot read entry " + std::to_string(index) + ": " +
                                    ArchiveResultText(code));
        const std::string what = path + ": entry " + PrintableEntryName(info);
        if (const std::string refusal = PackageEntryRefusal(info); !refusal.empty())
            return Failure::Failure(what + " is " + refusal);
        if (info.symbolicLink) {
            if (const auto code = reader.ReadLinkTarget(index, entry.linkTarget); code != kArchiveOk)
                return Failure::Failure(what + ": " + ArchiveResultText(code));
            // The target is judged from the entry's own folder, given by EntryPathBelow of its
            // name.
            if (!LinkTargetStaysInside(EntryPathBelow(info.name), entry.linkTarget))
                return Failure::Failure(what + " is a link to " + entry.linkTarget +
                                        ", which leads outside the folder it is unpacked to");
        } else if (const auto code = ReadWhole(reader, index, buffer); code != kArchiveOk) {
            return Failure::Failure(what + ": " + ArchiveResultText(code));
        }
        entries.push_back(std::move(entry));
    }
    return entries;
}
