/*
 * Finds a named section in a 64-bit little-endian ELF file and gives its offset and size in the
 * file. It reads the ELF header, then the whole section table, then the section-name table that
 * the header points to, and compares each section's name. Each offset and size is checked against
 * the file's size before it is read.
 */
#include "ElfSection.h"

#include <elf.h>

#include <cstring>
#include <vector>

#include "plat/sys/File.h"

namespace {

using Failure = plat::Result<ElfSection>;

bool ReadAt(plat::File& file, std::uint64_t offset, void* buffer, std::size_t size)
{
    // A short read counts as a failure, just as a failed seek does.
    return file.Seek(static_cast<std::int64_t>(offset)) &&
           file.ReadFull(buffer, size) == static_cast<std::int64_t>(size);
}

}  // namespace

plat::Result<ElfSection> FindElfSection(const std::string& path, const std::string& name)
{
    auto file = plat::File::OpenRead(path);
    if (!file)
        return Failure::Failure(file.Error());
    const auto fileSize = static_cast<std::uint64_t>(file->Size());

    Elf64_Ehdr header {};
    if (!ReadAt(*file, 0, &header, sizeof header) || std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0)
        return Failure::Failure(path + " is not an ELF executable");
    if (header.e_ident[EI_CLASS] != ELFCLASS64 || header.e_ident[EI_DATA] != ELFDATA2LSB)
        return Failure::Failure(path + " is not a 64-bit little-endian executable");
    // Each bound subtracts from fileSize only after the offset is known not to exceed it, so the
    // test cannot wrap around.
    if (header.e_shentsize != sizeof(Elf64_Shdr) || header.e_shnum == 0 || header.e_shstrndx >= header.e_shnum ||
        header.e_shoff > fileSize || header.e_shnum * sizeof(Elf64_Shdr) > fileSize - header.e_shoff)
        return Failure::Failure(path + " has no readable section table");

    std::vector<Elf64_Shdr> sections(header.e_shnum);
    if (!ReadAt(*file, header.e_shoff, sections.data(), sections.size() * sizeof(Elf64_Shdr)))
        return Failure::Failure(path + " has no readable section table");

    const Elf64_Shdr& names = sections[header.e_shstrndx];
    if (names.sh_offset > fileSize || names.sh_size > fileSize - names.sh_offset)
        return Failure::Failure(path + " has no readable section names");
    // One extra zero byte ends the last name even when the table itself does not.
    std::vector<char> nameTable(names.sh_size + 1, '\0');
    if (!ReadAt(*file, names.sh_offset, nameTable.data(), names.sh_size))
        return Failure::Failure(path + " has no readable section names");

    for (const Elf64_Shdr& section : sections) {
        if (section.sh_name >= names.sh_size || name != &nameTable[section.sh_name])
            continue;
        // The first section with that name decides. If it has no bytes in the file (SHT_NOBITS) or
        // lies outside the file, that is a failure, not a reason to look further.
        if (section.sh_type == SHT_NOBITS || section.sh_offset > fileSize ||
            section.sh_size > fileSize - section.sh_offset)
            return Failure::Failure(path + ": section " + name + " holds no bytes in the file");
        return ElfSection{section.sh_offset, section.sh_size};
    }
    return Failure::Failure(path + " has no section " + name + " (is it a talven executable?)");
}
