/*
 * Reads a program's version back from the ELF note section that TALVEN_FILE_VERSION writes, for
 * 32- and 64-bit files of the machine's own byte order. FileVersion checks the identification
 * bytes and picks the header types; ReadVersion loads the section table and the section-name
 * table, finds the section by name and hands its bytes to VersionFromNotes, which walks the notes.
 * Each read goes through ReadBlock, bounded by the file's size, and the two tables are further
 * capped by their limits. Any failure yields an empty string.
 */
#include "plat/sys/FileVersion.h"

#include <elf.h>

#include <bit>
#include <cstring>
#include <string_view>
#include <vector>

#include "plat/sys/CarriedRuntime.h"
#include "plat/sys/File.h"
#include "plat/sys/RuntimeLayout.h"

namespace plat {
namespace {

// Bounds for what a damaged or hostile file can make us read.
constexpr std::uint64_t kNameTableLimit = 1 << 20;
// A note section larger than this is refused outright rather than searched.
constexpr std::uint64_t kNoteSectionLimit = 4096;
// sizeof kOwner is 7, counting the NUL, and a note's name size must equal it exactly.
constexpr char kOwner[] = "Talven";

bool ReadBlock(File& file, std::uint64_t offset, std::uint64_t size, std::vector<char>& out)
{
    const std::int64_t fileSize = file.Size();
    // size is compared with the room left after offset, so offset plus size cannot overflow.
    if (fileSize < 0 || offset > static_cast<std::uint64_t>(fileSize) || size > static_cast<std::uint64_t>(fileSize) - offset)
        return false;
    out.resize(size);
    return file.ReadAt(static_cast<std::int64_t>(offset), out.data(), size) == static_cast<std::int64_t>(size);
}

std::uint32_t Word(const std::vector<char>& bytes, std::size_t offset)
{
    // Words are copied out because the buffer gives no alignment; they are read in native order,
    // which FileVersion has matched to the file.
    std::uint32_t value;
    std::memcpy(&value, bytes.data() + offset, sizeof value);
    return value;
}

std::uint64_t Align4(std::uint64_t value)
{
    // Note names and descriptors are padded to 4 bytes: 7 becomes 8, 16 stays 16.
    return (value + 3) & ~std::uint64_t {3};
}

// Walks the notes of the section and formats the first version note of ours.
std::string VersionFromNotes(const std::vector<char>& notes)
{
    std::uint64_t at = 0;
    // at never passes the end, because next is checked before it is taken, so the subtraction
    // cannot wrap.
    while (notes.size() - at >= 12) {
        const std::uint64_t nameSize = Word(notes, at);
        const std::uint64_t descSize = Word(notes, at + 4);
        const std::uint32_t type = Word(notes, at + 8);
        const std::uint64_t nameAt = at + 12;
        const std::uint64_t descAt = nameAt + Align4(nameSize);
        // Example: a note at 0 with name size 7 and descriptor size 16 has its name at 12, its
        // descriptor at 20 and the next note at 36.
        const std::uint64_t next = descAt + Align4(descSize);
        if (next > notes.size())
            return {};
        if (type == kVersionNoteType && nameSize == sizeof kOwner && descSize == 16
            && std::memcmp(notes.data() + nameAt, kOwner, sizeof kOwner) == 0) {
            std::string text;
            for (int i = 0; i < 4; ++i)
                text += (i ? "." : "") + std::to_string(Word(notes, descAt + 4 * i));
            return text;
        }
        at = next;
    }
    return {};
}

template <typename Ehdr, typename Shdr>
std::string ReadVersion(File& file)
{
    std::vector<char> bytes;
    if (!ReadBlock(file, 0, sizeof(Ehdr), bytes))
        return {};
    Ehdr header;
    std::memcpy(&header, bytes.data(), sizeof header);
    // No sections, extended section numbering or an odd entry size: nothing we can trust.
    if (header.e_shoff == 0 || header.e_shnum == 0 || header.e_shentsize != sizeof(Shdr)
        || header.e_shstrndx == SHN_UNDEF || header.e_shstrndx >= header.e_shnum)
        return {};
    std::vector<char> table;
    // The whole section table is read in one block; widening the count to 64 bits keeps count
    // times entry size from overflowing.
    if (!ReadBlock(file, header.e_shoff, std::uint64_t {header.e_shnum} * sizeof(Shdr), table))
        return {};
    // Every index passed is below e_shnum, which the table was sized by, so each copy stays inside
    // it.
    auto section = [&table](std::size_t index) {
        Shdr entry;
        std::memcpy(&entry, table.data() + index * sizeof(Shdr), sizeof entry);
        return entry;
    };
    const Shdr names = section(header.e_shstrndx);
    std::vector<char> nameTable;
    if (names.sh_type != SHT_STRTAB || names.sh_size > kNameTableLimit
        || !ReadBlock(file, names.sh_offset, names.sh_size, nameTable))
        return {};
    const std::string_view wanted(kVersionSectionName);
    for (std::size_t i = 0; i < header.e_shnum; ++i) {
        const Shdr entry = section(i);
        // SHT_NOBITS sections occupy no bytes in the file, so their offset would point at
        // something else.
        if (entry.sh_name >= nameTable.size() || entry.sh_type == SHT_NOBITS)
            continue;
        const char* name = nameTable.data() + entry.sh_name;
        const std::size_t room = nameTable.size() - entry.sh_name;
        // strnlen bounded by the room left keeps a name without a NUL from running off the table,
        // and the length must match too, so a longer name with the same start is passed over.
        if (strnlen(name, room) != wanted.size() || wanted.compare(0, wanted.size(), name, wanted.size()) != 0)
            continue;
        std::vector<char> notes;
        // The first section with the name decides: a failure or a section without our note ends
        // the search with an empty string.
        if (entry.sh_size > kNoteSectionLimit || !ReadBlock(file, entry.sh_offset, entry.sh_size, notes))
            return {};
        return VersionFromNotes(notes);
    }
    return {};
}

}  // namespace

std::string FileVersion(const std::string& path)
{
    auto file = File::OpenRead(path);
    if (!file)
        return {};
    std::vector<char> ident;
    if (!ReadBlock(*file, 0, EI_NIDENT, ident) || std::memcmp(ident.data(), ELFMAG, SELFMAG) != 0)
        return {};
    // Word reads values in this machine's order, so only files of that order are accepted.
    constexpr unsigned char kNativeData = std::endian::native == std::endian::little ? ELFDATA2LSB : ELFDATA2MSB;
    if (static_cast<unsigned char>(ident[EI_DATA]) != kNativeData)
        return {};
    switch (ident[EI_CLASS]) {
    case ELFCLASS32:
        return ReadVersion<Elf32_Ehdr, Elf32_Shdr>(*file);
    case ELFCLASS64:
        return ReadVersion<Elf64_Ehdr, Elf64_Shdr>(*file);
    default:
        return {};
    }
}

std::string RunningFileVersion()
{
    // Under a carried runtime the process runs as its loader, and the program is the host there.
    if (const auto& runtime = CurrentRuntime())
        return FileVersion(runtime->folder + runtime::kHost);
    // The link opens the running image even when its file has been replaced since.
    return FileVersion("/proc/self/exe");
}

}  // namespace plat
