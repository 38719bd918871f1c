/*
 * TALVEN_FILE_VERSION stamps a version into this test program, and FileVersion must read it back
 * from the executable file, also from a stripped copy, while giving an empty string for a missing
 * file, a file that is not ELF or is cut short, or one whose header fields are damaged.
 */
#include "plat/sys/FileVersion.h"

#include <gtest/gtest.h>

#include <elf.h>

#include <filesystem>

#include "support/ScratchFolder.h"

TALVEN_FILE_VERSION(1, 2, 3, 40000);

namespace {

constexpr const char* kOwnVersion = "1.2.3.40000";

TEST(FileVersion, ExecutableCarriesItsVersionAlsoWhenStripped)
{
    EXPECT_EQ(plat::FileVersion("/proc/self/exe"), kOwnVersion);
    test::ScratchFolder scratch;
    const std::string stripped = scratch.Path() + "stripped";
    // The real path is needed because strip writes a stripped copy through a shell command.
    const std::string self = std::filesystem::read_symlink("/proc/self/exe").string();
    ASSERT_EQ(test::Run("strip -o " + test::Quoted(stripped) + " " + test::Quoted(self)), 0);
    EXPECT_EQ(plat::FileVersion(stripped), kOwnVersion);
}

TEST(FileVersion, FilesWithoutAUsableNoteHaveNoVersion)
{
    test::ScratchFolder scratch;
    const std::string self = test::ReadFileText("/proc/self/exe");
    ASSERT_GT(self.size(), sizeof(Elf64_Ehdr));
    // Returns a copy of the executable with `size` bytes at `offset` replaced, so each case
    // damages a single header field.
    auto patched = [&](std::size_t offset, const void* bytes, std::size_t size) {
        std::string copy = self;
        copy.replace(offset, size, static_cast<const char*>(bytes), size);
        return copy;
    };
    // A section header offset of 2^64 − 9 overflows 64 bits as soon as any table size is added to
    // it.
    const std::uint64_t farAway = ~std::uint64_t {0} - 8;
    // A section name index far beyond any section count.
    const std::uint16_t badIndex = 0xfff0;
    const char bigEndian = ELFDATA2MSB;
    const struct {
        const char* name;
        std::string content;
    } cases[] = {
        {"empty", ""},
        {"text", "not an executable"},
        {"magic only", std::string(ELFMAG, SELFMAG)},
        {"header only", self.substr(0, sizeof(Elf64_Ehdr))},
        {"cut short", self.substr(0, self.size() - 1)},
        {"sections far away", patched(offsetof(Elf64_Ehdr, e_shoff), &farAway, sizeof farAway)},
        {"name table out of range", patched(offsetof(Elf64_Ehdr, e_shstrndx), &badIndex, sizeof badIndex)},
        {"other byte order", patched(EI_DATA, &bigEndian, 1)},
    };
    for (const auto& c : cases)
        EXPECT_EQ(plat::FileVersion(scratch.Write(c.name, c.content)), "") << c.name;
    EXPECT_EQ(plat::FileVersion(scratch.Path() + "missing"), "");
}

}  // namespace
