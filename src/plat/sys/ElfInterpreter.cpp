/*
 * Finds and rewrites the program-interpreter path of a 64-bit little-endian ELF executable,
 * working only on a buffer that holds the file's first bytes. FindInterpreterField checks the
 * header, walks the program headers for the PT_INTERP entry and reports where its text lies.
 * RedirectInterpreter calls it and overwrites that text in place, leaving the caller to write the
 * changed bytes back.
 */
#include "plat/sys/ElfInterpreter.h"

#include <elf.h>

#include <algorithm>
#include <cstring>

namespace plat {

Result<InterpreterField> FindInterpreterField(std::span<const std::uint8_t> head)
{
    using Failure = Result<InterpreterField>;
    Elf64_Ehdr header {};
    if (head.size() < sizeof header)
        return Failure::Failure("too short for an ELF header");
    // The span gives no alignment, so the header is copied out rather than cast.
    std::memcpy(&header, head.data(), sizeof header);
    if (std::memcmp(header.e_ident, ELFMAG, SELFMAG) != 0 || header.e_ident[EI_CLASS] != ELFCLASS64 ||
        header.e_ident[EI_DATA] != ELFDATA2LSB)
        return Failure::Failure("not a 64-bit little-endian ELF file");
    // e_phoff is checked before the subtraction so it cannot wrap, and the count is bounded by
    // division rather than multiplied. Example: with 4096 bytes and e_phoff 64, at most 4032 / 56
    // = 72 entries fit.
    if (header.e_phentsize != sizeof(Elf64_Phdr) || header.e_phoff > head.size() ||
        header.e_phnum > (head.size() - header.e_phoff) / sizeof(Elf64_Phdr))
        return Failure::Failure("its program headers do not lie at its head");
    for (std::size_t i = 0; i < header.e_phnum; ++i) {
        Elf64_Phdr program {};
        std::memcpy(&program, head.data() + header.e_phoff + i * sizeof program, sizeof program);
        if (program.p_type != PT_INTERP)
            continue;
        // At least two bytes are needed: one for a name and one for its NUL.
        if (program.p_filesz < 2 || program.p_offset > head.size() || program.p_filesz > head.size() - program.p_offset)
            return Failure::Failure("its interpreter field does not lie at its head");
        const auto* text = reinterpret_cast<const char*>(head.data() + program.p_offset);
        const std::size_t size = static_cast<std::size_t>(program.p_filesz);
        // The name stops at the first NUL, or at the field's end when there is none, while size
        // keeps the whole field's room.
        return InterpreterField {static_cast<std::size_t>(program.p_offset), size, std::string(text, strnlen(text, size))};
    }
    return Failure::Failure("it names no interpreter (a static program)");
}

Status RedirectInterpreter(std::span<std::uint8_t> head, const std::string& loader)
{
    const auto field = FindInterpreterField(head);
    if (!field)
        return Status::Failure(field.Error());
    // The kernel reads the name up to its NUL, which must lie within the field.
    if (loader.empty() || loader.size() >= field->size || loader.find('\0') != std::string::npos)
        return Status::Failure("its interpreter field has room for " + std::to_string(field->size - 1) +
                               " bytes, and " + loader + " needs " + std::to_string(loader.size()));
    std::uint8_t* place = head.data() + field->offset;
    // Zeroing the whole field first leaves no bytes of an old, longer name behind the new one.
    // Example: a 28-byte field takes a name of at most 27 bytes.
    std::fill(place, place + field->size, 0);
    std::memcpy(place, loader.data(), loader.size());
    return {};
}

}  // namespace plat
