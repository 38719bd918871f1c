/*
 * Finds blocks in a zip extra field, each made of a 16-bit little-endian tag, a 16-bit length and
 * that many data bytes. The zip64 block found this way then widens the sizes that a central record
 * could only mark as 0xFFFFFFFF.
 */
#include "archive/ExtraField.h"

#include "plat/sys/LittleEndian.h"

std::optional<std::span<const std::uint8_t>> FindExtraBlock(const std::uint8_t* extra, std::size_t size,
                                                            std::uint16_t tag)
{
    if (!extra)
        return std::nullopt;
    std::size_t offset = 0;
    // offset never passes size, so this subtraction cannot wrap; fewer than four bytes left ends
    // the walk.
    while (size - offset >= 4) {
        const std::uint16_t blockTag = plat::LoadLittle16(extra + offset);
        const std::size_t length = plat::LoadLittle16(extra + offset + 2);
        offset += 4;
        if (length > size - offset)
            return std::nullopt;
        if (blockTag == tag)
            return std::span<const std::uint8_t>(extra + offset, length);
        offset += length;
    }
    return std::nullopt;
}

void ApplyZip64Sizes(const std::uint8_t* extra, std::size_t size, std::uint64_t& uncompressed,
                     std::uint64_t& compressed)
{
    constexpr std::uint16_t kZip64Tag = 0x0001;
    constexpr std::uint64_t kInZip64Block = 0xFFFFFFFF;
    const auto block = FindExtraBlock(extra, size, kZip64Tag);
    if (!block)
        return;
    std::size_t at = 0;
    for (std::uint64_t* value : {&uncompressed, &compressed}) {
        if (*value != kInZip64Block)
            continue;
        // Example: with uncompressed marked and compressed at 1000, the first 8 bytes become
        // uncompressed and compressed is left alone; a block too short stops here and leaves the
        // remaining values unchanged.
        if (block->size() - at < 8)
            return;
        *value = plat::LoadLittle32(block->data() + at) |
                 static_cast<std::uint64_t>(plat::LoadLittle32(block->data() + at + 4)) << 32;
        at += 8;
    }
}
