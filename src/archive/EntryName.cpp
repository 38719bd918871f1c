#include "archive/EntryName.h"

#include <zlib.h>

#include "archive/ExtraField.h"
#include "plat/sys/CodePage.h"
#include "plat/sys/LittleEndian.h"
#include "plat/sys/Text.h"

namespace {

constexpr std::uint16_t kUnicodePathTag = 0x7075;  // "up"
constexpr std::uint8_t kUnicodePathVersion = 1;

// The UTF-8 name of a Unicode path block whose CRC matches the stored name: a block left
// over from before the entry was renamed names another file.
std::optional<std::string> UnicodePath(std::string_view stored, const std::uint8_t* extra, std::size_t size)
{
    const auto block = FindExtraBlock(extra, size, kUnicodePathTag);
    if (!block || block->size() < 5 || (*block)[0] != kUnicodePathVersion)
        return std::nullopt;
    const auto* bytes = reinterpret_cast<const Bytef*>(stored.data());
    if (plat::LoadLittle32(block->data() + 1) != crc32(0, bytes, static_cast<uInt>(stored.size())))
        return std::nullopt;
    std::string name(reinterpret_cast<const char*>(block->data() + 5), block->size() - 5);
    if (name.empty() || !plat::IsValidUtf8(name))
        return std::nullopt;
    return name;
}

}  // namespace

std::optional<std::string> DecodeEntryName(std::string_view stored, bool utf8Flag, const std::uint8_t* extra,
                                           std::size_t extraSize)
{
    if (utf8Flag)
        return plat::IsValidUtf8(stored) ? std::optional<std::string>(stored) : std::nullopt;
    if (auto name = UnicodePath(stored, extra, extraSize))
        return name;
    if (plat::IsValidUtf8(stored))
        return std::string(stored);
    return plat::Cp936ToUtf8(stored);
}
