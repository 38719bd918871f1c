/*
 * Reads a self-contained program's runtime record from its section; a file without that section
 * gives an empty answer, not a failure.
 */
#include "RuntimeRecord.h"

#include <cstring>

#include "ElfSection.h"
#include "plat/sys/File.h"

plat::Result<std::optional<plat::runtime::ImageRecord>> ReadRuntimeRecord(const std::string& path)
{
    using Answer = plat::Result<std::optional<plat::runtime::ImageRecord>>;
    const auto section = FindElfSection(path, plat::runtime::kSectionName);
    if (!section)
        return std::optional<plat::runtime::ImageRecord>();
    plat::runtime::ImageRecord record {};
    auto file = plat::File::OpenRead(path);
    if (!file || section->size < sizeof record ||
        file->ReadAt(static_cast<std::int64_t>(section->fileOffset), &record, sizeof record) != sizeof record)
        return Answer::Failure(path + ": cannot read the runtime's record");
    if (std::memcmp(record.mark, plat::runtime::kRecordMark, sizeof record.mark) != 0)
        return Answer::Failure(path + ": the runtime's record is damaged");
    // The key is cut at its fixed length so it can be printed as a C string.
    record.key[plat::runtime::kKeyLength] = '\0';
    const auto size = static_cast<std::uint64_t>(file->Size());
    // The check is written as a subtraction so a huge offset plus size cannot wrap; e.g. a
    // 10,000-byte file with an offset of 9,000 and a size of 2,000 fails, since 2,000 exceeds the
    // 1,000 bytes left.
    if (record.size == 0 || record.offset > size || record.size > size - record.offset)
        return Answer::Failure(path + ": the runtime it carries is cut short or missing");
    return std::optional(record);
}
