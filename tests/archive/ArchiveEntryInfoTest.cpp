/*
 * Tests how FillEntryInfo turns a zip entry's made-by version, external attributes, packed DOS
 * date and time, flags and method into an ArchiveEntryInfo. It also tests how ApplyExtraTimes lets
 * a Unix time block in the extra field replace those times. Each case starts from a fresh info, so
 * every expected value comes from that case's inputs alone.
 */
#include "archive/ArchiveEntryInfo.h"

#include <gtest/gtest.h>

#include <chrono>
#include <ctime>
#include <string>

#include "ArchiveTestSupport.h"

namespace {

using plat::kAttributeArchive;
using plat::kAttributeDirectory;
using plat::kAttributeHidden;
using plat::kAttributeReadOnly;
using plat::kAttributeSystem;

TEST(ArchiveEntryInfoTest, AttributesFollowTheHostThatMadeTheEntry)
{
    // The high byte of versionMadeBy names the host: 0 DOS, 0x0B NTFS, 0x0E VFAT, 0x07 Macintosh
    // and 0x03 Unix. Only for Unix are the top 16 bits of the external attributes read as a mode.
    struct Case {
        std::uint32_t versionMadeBy;
        std::uint32_t external;
        std::uint32_t attributes;
        std::uint32_t permissions;
        bool link = false;
    };
    // 0x27 on DOS is read-only, hidden, system and archive together. Unix entries get the archive
    // bit, read-only for mode 0444 but not 0644, permissions masked to 0777, and a link flag only
    // for a link mode; for VFAT, the high bits and the unknown low bits add nothing.
    const Case cases[] = {
        {0x0014, 0x27, kAttributeReadOnly | kAttributeHidden | kAttributeSystem | kAttributeArchive, 0},
        {0x0B14, 0x10, kAttributeDirectory, 0},                       // NTFS folder
        {0x0E14, 0xFFFFFFC8, 0, 0},                                   // VFAT: only the DOS bits count
        {0x0714, 0x01, kAttributeReadOnly, 0},                        // Macintosh
        {0x031E, 0100644u << 16, kAttributeArchive, 0644},            // Unix file
        {0x031E, 0100444u << 16, kAttributeArchive | kAttributeReadOnly, 0444},
        {0x031E, (040755u << 16) | 0x10, kAttributeArchive | kAttributeDirectory, 0755},
        {0x031E, 0107777u << 16, kAttributeArchive, 0777},            // no setuid, setgid, sticky
        {0x131E, 0100600u << 16, kAttributeArchive, 0},                // another host: no permissions kept
        {0x031E, 0120777u << 16, kAttributeArchive, 0777, true},      // Unix link
        {0x0014, 0120777u << 16, 0, 0, false},                        // the mode means nothing for DOS
        {0x131E, 0120777u << 16, kAttributeArchive, 0, false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.versionMadeBy << " " << c.external);
        ArchiveEntryInfo info;
        FillEntryInfo({c.versionMadeBy, c.external, 0}, info);
        EXPECT_EQ(info.attributes, c.attributes);
        EXPECT_EQ(info.unixPermissions, c.permissions);
        EXPECT_EQ(info.symbolicLink, c.link);
    }
}

TEST(ArchiveEntryInfoTest, EncryptionComesFromTheFlagsAndTheMethod)
{
    struct Case {
        std::uint32_t flags;
        std::uint32_t method;
        EntryEncryption encryption;
    };
    // Bit 0 of the flags marks encryption: method 99 makes it AES and bit 6 (0x40) strong
    // encryption, while anything else is a password. Bits 3 and 11 in 0x0808 do not count.
    const Case cases[] = {
        {0x0000, 8, EntryEncryption::kNone},     {0x0808, 8, EntryEncryption::kNone},
        {0x0001, 8, EntryEncryption::kPassword}, {0x0009, 0, EntryEncryption::kPassword},
        {0x0001, 99, EntryEncryption::kAes},     {0x0041, 8, EntryEncryption::kStrong},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(testing::Message() << std::hex << c.flags << " method " << std::dec << c.method);
        ArchiveEntryInfo info;
        FillEntryInfo({0x031E, 0100644u << 16, 0, c.flags, c.method}, info);
        EXPECT_EQ(info.encryption, c.encryption);
        EXPECT_EQ(info.method, c.method);
    }
}

TEST(ArchiveEntryInfoTest, DosTimeIsLocalTime)
{
    // 2020-06-15 12:34:56 local time.
    const std::uint32_t date = (40u << 9) | (6u << 5) | 15u;
    // The DOS date packs years since 1980 from bit 9, the month from bit 5 and the day, while
    // tm_year counts from 1900 and tm_mon from 0, so 40 matches 120 and 6 matches 5; the DOS time
    // keeps seconds halved, so 56 is stored as 28.
    const std::uint32_t time = (12u << 11) | (34u << 5) | (56u / 2);
    std::tm local{};
    local.tm_year = 120;
    local.tm_mon = 5;
    local.tm_mday = 15;
    local.tm_hour = 12;
    local.tm_min = 34;
    local.tm_sec = 56;
    // -1 lets mktime apply the local zone's daylight-saving rule for that day.
    local.tm_isdst = -1;
    const auto expected = std::chrono::system_clock::from_time_t(std::mktime(&local));
    ArchiveEntryInfo info;
    // The date goes in the upper 16 bits and the time in the lower, and all three times take this
    // one value.
    FillEntryInfo({0x0014, 0x20, date << 16 | time}, info);
    EXPECT_EQ(info.modificationTime, expected);
    EXPECT_EQ(info.accessTime, expected);
    EXPECT_EQ(info.creationTime, expected);
}

TEST(ArchiveEntryInfoTest, UnixTimeBlockReplacesOnlyTheTimesItHolds)
{
    const auto at = [](std::uint32_t seconds) { return std::chrono::system_clock::from_time_t(seconds); };
    const auto before = at(5);
    // A block with id ux and 4 bytes of data that the parser has to step over to reach the time
    // block.
    const std::string other = std::string("ux\x04\0", 4) + "abcd";
    struct Case {
        const char* what;
        std::string extra;
        plat::FileTime modification, access, creation;
    };
    // Flag bits 1, 2 and 4 ask for modification, access and creation time, but only times present
    // in the block are taken. The 9 bytes kept hold the header, the flags and one time while the
    // block claims two, so not even that first time is taken.
    const Case cases[] = {
        {"all three", UnixTimeExtra(7, {100, 200, 300}), at(100), at(200), at(300)},
        {"flags name three, block holds one", UnixTimeExtra(7, {100}), at(100), before, before},
        {"access only", UnixTimeExtra(2, {200}), before, at(200), before},
        {"behind another block", other + UnixTimeExtra(1, {100}), at(100), before, before},
        {"block longer than the field", UnixTimeExtra(3, {100, 200}).substr(0, 9), before, before, before},
        {"flags only", UnixTimeExtra(0, {}), before, before, before},
        {"empty", "", before, before, before},
        {"a lone byte", "U", before, before, before},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ArchiveEntryInfo info;
        info.modificationTime = info.accessTime = info.creationTime = before;
        ApplyExtraTimes(reinterpret_cast<const std::uint8_t*>(c.extra.data()), c.extra.size(), info);
        EXPECT_EQ(info.modificationTime, c.modification);
        EXPECT_EQ(info.accessTime, c.access);
        EXPECT_EQ(info.creationTime, c.creation);
    }
}

}  // namespace
