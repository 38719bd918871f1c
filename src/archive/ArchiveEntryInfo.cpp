/*
 * Turns a zip central-directory record into the entry information the reader reports. Attributes
 * and Unix permissions come from the external attributes, read according to the host that made the
 * entry. The encryption kind comes from the method and the general-purpose flags. All three times
 * come from the DOS date and time. ApplyExtraTimes then overwrites those times with any that a
 * "UT" block carries, so it has to run after FillEntryInfo.
 */
#include "archive/ArchiveEntryInfo.h"

#include <ctime>

#include "archive/ExtraField.h"
#include "plat/sys/LittleEndian.h"

namespace {

constexpr std::uint16_t kUnixTimeTag = 0x5455;  // "UT"

// Hosts whose external attributes are the DOS attribute bits.
bool IsDosLikeHost(std::uint32_t host)
{
    return host == 0 || host == 7 || host == 11 || host == 14;
}

// The host whose external attributes carry a Unix mode in their high 16 bits.
constexpr std::uint32_t kUnixHost = 3;

constexpr std::uint32_t kFileTypeMask = 0170000;
constexpr std::uint32_t kSymbolicLinkType = 0120000;
constexpr std::uint32_t kFlagEncrypted = 0x01;
constexpr std::uint32_t kFlagStrongEncryption = 0x40;
constexpr std::uint32_t kAesMethod = 99;
constexpr std::uint32_t kDosAttributeMask = plat::kAttributeReadOnly | plat::kAttributeHidden |
                                            plat::kAttributeSystem | plat::kAttributeDirectory |
                                            plat::kAttributeArchive;
constexpr std::uint32_t kUnixDirectoryBit = 1u << 30;
constexpr std::uint32_t kUnixOwnerWriteBit = 1u << 23;

plat::FileTime FromDosDateTime(std::uint32_t dosDateTime)
{
    const std::uint32_t date = dosDateTime >> 16;
    const std::uint32_t time = dosDateTime & 0xFFFF;
    std::tm parts{};
    // The DOS year field starts 80 years later than tm_year's base, hence the + 80; months are
    // 1-based there and 0-based in tm.
    parts.tm_year = static_cast<int>((date >> 9) + 80);
    parts.tm_mon = static_cast<int>((date >> 5) & 0x0F) - 1;
    parts.tm_mday = static_cast<int>(date & 0x1F);
    parts.tm_hour = static_cast<int>(time >> 11);
    parts.tm_min = static_cast<int>((time >> 5) & 0x3F);
    // Seconds are stored halved, so only even seconds survive.
    parts.tm_sec = static_cast<int>((time & 0x1F) * 2);
    parts.tm_isdst = -1;
    return plat::FileTime::clock::from_time_t(std::mktime(&parts));
}

}  // namespace

void FillEntryInfo(const ArchiveEntryRecord& record, ArchiveEntryInfo& info)
{
    const std::uint32_t host = record.versionMadeBy >> 8;
    const std::uint32_t external = record.externalAttributes;
    if (IsDosLikeHost(host)) {
        info.attributes = external & kDosAttributeMask;
    } else {
        info.attributes = plat::kAttributeArchive;
        // Once the mode is shifted down 16, bit 30 is mode bit 040000 (directory) and bit 23 is
        // 0200 (owner write). This branch serves every host that is not DOS-like, Unix or not.
        if (external & kUnixDirectoryBit)
            info.attributes |= plat::kAttributeDirectory;
        if ((external & kUnixOwnerWriteBit) == 0)
            info.attributes |= plat::kAttributeReadOnly;
    }
    // Only the permission bits: setuid, setgid and sticky never come from an archive.
    const std::uint32_t mode = host == kUnixHost ? external >> 16 : 0;
    info.unixPermissions = mode & 0777;
    // The whole type field is compared, because the link type 0120000 shares a bit with the
    // regular-file type 0100000; a single-bit test would match both.
    info.symbolicLink = (mode & kFileTypeMask) == kSymbolicLinkType;
    info.method = static_cast<std::uint16_t>(record.method);
    // The AES method is tested first, and strong encryption before the plain flag, because those
    // entries also carry the encrypted bit.
    if (record.method == kAesMethod)
        info.encryption = EntryEncryption::kAes;
    else if (record.flags & kFlagStrongEncryption)
        info.encryption = EntryEncryption::kStrong;
    else if (record.flags & kFlagEncrypted)
        info.encryption = EntryEncryption::kPassword;
    else
        info.encryption = EntryEncryption::kNone;
    const plat::FileTime time = FromDosDateTime(record.dosDateTime);
    info.creationTime = time;
    info.accessTime = time;
    info.modificationTime = time;
}

void ApplyExtraTimes(const std::uint8_t* extra, std::size_t size, ArchiveEntryInfo& info)
{
    const auto block = FindExtraBlock(extra, size, kUnixTimeTag);
    if (!block || block->empty())
        return;
    const std::uint8_t flags = (*block)[0];
    // Flag bit 0 selects modification, bit 1 access and bit 2 creation; each time that is present
    // takes the next four bytes in that order.
    plat::FileTime* const targets[] = {&info.modificationTime, &info.accessTime, &info.creationTime};
    std::size_t at = 1;
    for (int bit = 0; bit < 3; ++bit) {
        if ((flags & (1 << bit)) == 0)
            continue;
        // The variable at starts at 1 and the block is not empty, so the subtraction cannot wrap.
        // For example, flags 0x07 with a 5-byte block set only the modification time.
        if (block->size() - at < 4)
            break;
        const std::uint32_t seconds = plat::LoadLittle32(block->data() + at);
        *targets[bit] = plat::FileTime::clock::from_time_t(static_cast<std::time_t>(seconds));
        at += 4;
    }
}
