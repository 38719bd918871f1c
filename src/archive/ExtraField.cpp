#include "archive/ExtraField.h"

#include "plat/sys/LittleEndian.h"

std::optional<std::span<const std::uint8_t>> FindExtraBlock(const std::uint8_t* extra, std::size_t size,
                                                            std::uint16_t tag)
{
    if (!extra)
        return std::nullopt;
    std::size_t offset = 0;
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
