/*
 * Builds 4096-byte heads of 64-bit little-endian ELF files and checks that FindInterpreterField
 * reports the PT_INTERP field's name, offset and size, and that RedirectInterpreter writes a new
 * loader path into that field only when the path fits with its terminating NUL. Every refusal must
 * leave the bytes as they were and give an error that names the reason.
 */
#include "plat/sys/ElfInterpreter.h"

#include <gtest/gtest.h>

#include <elf.h>

#include <cstring>
#include <vector>

namespace {

// The head of a 64-bit executable whose interpreter field of `room` bytes names `name`.
std::vector<std::uint8_t> Head(std::size_t room, const std::string& name = "/lib64/ld-linux-x86-64.so.2",
                               std::uint32_t type = PT_INTERP)
{
    // The zero fill leaves the name NUL-terminated whenever it is shorter than the field.
    std::vector<std::uint8_t> head(4096, 0);
    Elf64_Ehdr header {};
    std::memcpy(header.e_ident, ELFMAG, SELFMAG);
    header.e_ident[EI_CLASS] = ELFCLASS64;
    header.e_ident[EI_DATA] = ELFDATA2LSB;
    // The program headers follow the ELF header directly; the first is PT_PHDR, so the interpreter
    // has to be found by its type, not by its position.
    header.e_phoff = sizeof header;
    header.e_phentsize = sizeof(Elf64_Phdr);
    header.e_phnum = 2;
    std::memcpy(head.data(), &header, sizeof header);
    Elf64_Phdr programs[2] {};
    programs[0].p_type = PT_PHDR;
    programs[1].p_type = type;
    // The interpreter field starts at 0x318 and is `room` bytes long; the name is copied cut to
    // `room` bytes.
    programs[1].p_offset = 0x318;
    programs[1].p_filesz = room;
    std::memcpy(head.data() + header.e_phoff, programs, sizeof programs);
    std::memcpy(head.data() + 0x318, name.data(), std::min(name.size(), room));
    return head;
}

TEST(ElfInterpreterTest, ARoomyFieldNamesTheCarriedLoader)
{
    auto head = Head(1024);
    const auto before = plat::FindInterpreterField(head);
    ASSERT_TRUE(before) << before.Error();
    EXPECT_EQ(before->name, "/lib64/ld-linux-x86-64.so.2");
    EXPECT_EQ(before->offset, 0x318u);
    EXPECT_EQ(before->size, 1024u);

    const std::string loader = "/home/someone/.cache/talven/runtime-0123456789abcdef/lib/ld-linux-x86-64.so.2";
    ASSERT_TRUE(plat::RedirectInterpreter(head, loader));
    const auto after = plat::FindInterpreterField(head);
    ASSERT_TRUE(after);
    EXPECT_EQ(after->name, loader);
    // The last byte of the 1024-byte field stays NUL after the loader is written.
    EXPECT_EQ(head[0x318 + 1023], 0) << "the field ends with its NUL";
}

// A name of length L fits only when L < room, since the NUL takes one byte: 27 bytes fit in 28, 28
// do not, and the error then reads "has room for 27 bytes".
TEST(ElfInterpreterTest, ALoaderIsNamedOnlyWhereItFitsWithItsNul)
{
    const struct {
        std::size_t room;
        std::size_t length;
        bool fits;
    } cases[] = {{28, 27, true}, {28, 28, false}, {28, 80, false}, {1024, 1023, true}, {1024, 1024, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(std::to_string(c.room) + " bytes for " + std::to_string(c.length));
        auto head = Head(c.room);
        const auto untouched = head;
        // "/" followed by length − 1 'x' makes a name of exactly c.length bytes.
        const plat::Status redirected = plat::RedirectInterpreter(head, "/" + std::string(c.length - 1, 'x'));
        EXPECT_EQ(static_cast<bool>(redirected), c.fits);
        if (!c.fits) {
            EXPECT_TRUE(head == untouched);
            EXPECT_NE(redirected.Error().find("has room for " + std::to_string(c.room - 1) + " bytes"), std::string::npos)
                << redirected.Error();
        }
    }
}

TEST(ElfInterpreterTest, HeadsWithoutAUsableFieldAreLeftAlone)
{
    auto thirtyTwoBit = Head(1024);
    thirtyTwoBit[EI_CLASS] = ELFCLASS32;
    auto manyHeaders = Head(1024);
    // With 0xffff program headers, the table runs far past the 4096-byte head.
    reinterpret_cast<Elf64_Ehdr*>(manyHeaders.data())->e_phnum = 0xffff;
    auto beyond = Head(1024);
    // A 1024-byte field starting at 4000 ends beyond the head.
    reinterpret_cast<Elf64_Phdr*>(beyond.data() + sizeof(Elf64_Ehdr))[1].p_offset = 4000;
    const struct {
        const char* what;
        std::vector<std::uint8_t> head;
        const char* reason;
    } cases[] = {
        {"a static program", Head(1024, "", PT_LOAD), "names no interpreter"},
        {"not ELF", std::vector<std::uint8_t>(4096, 'x'), "not a 64-bit"},
        {"32-bit", thirtyTwoBit, "not a 64-bit"},
        {"too short", std::vector<std::uint8_t>(10, 0), "too short"},
        {"program headers beyond the head", manyHeaders, "do not lie at its head"},
        {"a field beyond the head", beyond, "does not lie at its head"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        auto head = c.head;
        const plat::Status redirected = plat::RedirectInterpreter(head, "/x/ld.so");
        ASSERT_FALSE(redirected);
        EXPECT_NE(redirected.Error().find(c.reason), std::string::npos) << redirected.Error();
        // A refused head stays byte for byte the same.
        EXPECT_TRUE(head == c.head);
    }
}

}  // namespace
