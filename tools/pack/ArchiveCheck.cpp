#include "ArchiveCheck.h"

#include <cstdio>
#include <vector>

namespace {

std::string Hex(std::uint32_t code)
{
    char text[16];
    std::snprintf(text, sizeof text, "0x%X", code);
    return text;
}

}  // namespace

plat::Result<std::vector<ArchiveEntryInfo>> CheckArchive(const std::string& path)
{
    ArchiveReader reader;
    if (const auto code = reader.Open(path); code != kArchiveOk)
        return plat::Result<std::vector<ArchiveEntryInfo>>::Failure(path + " is not a readable zip archive (code " +
                                                                   Hex(code) + ")");
    return CheckArchive(reader, path);
}

plat::Result<std::vector<ArchiveEntryInfo>> CheckArchive(ArchiveReader& reader, const std::string& path)
{
    using Failure = plat::Result<std::vector<ArchiveEntryInfo>>;
    ArchiveEntryInfo count;
    if (const auto code = reader.GetEntry(-1, count); code != kArchiveOk)
        return Failure::Failure(path + ": cannot read the archive's directory (code " + Hex(code) + ")");

    std::vector<ArchiveEntryInfo> entries;
    std::vector<unsigned char> buffer(1 << 16);
    for (int index = 0; index < count.index; ++index) {
        ArchiveEntryInfo info;
        if (const auto code = reader.GetEntry(index, info); code != kArchiveOk)
            return Failure::Failure(path + ": cannot read entry " + std::to_string(index) + " (code " + Hex(code) + ")");
        std::size_t delivered = 0;
        std::uint32_t code = kArchiveMoreData;
        while (code == kArchiveMoreData)
            code = reader.ExtractToMemory(index, buffer.data(), buffer.size(), delivered);
        if (code != kArchiveOk)
            return Failure::Failure(path + ": entry " + info.name + " is damaged (code " + Hex(code) + ")");
        entries.push_back(std::move(info));
    }
    return entries;
}
