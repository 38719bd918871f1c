#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "plat/sys/Result.h"

namespace VornMacro {

// The encoded form of a macro file (what the host sends as MDT_FILE_CODE): a 16-byte
// header, then the macro text as a raw deflate stream.
//
//   0  4  magic "MVMC"
//   4  1  version, 1
//   5  3  zero
//   8  4  length of the text, little-endian
//  12  4  CRC-32 of the text, little-endian
//  16     the deflated text
constexpr char kMagic[4] = {'M', 'V', 'M', 'C'};
constexpr std::uint8_t kVersion = 1;
constexpr std::size_t kHeaderSize = 16;
// Macros are small; a header that claims more is damaged.
constexpr std::size_t kMaxTextSize = 1 << 20;

bool IsEncoded(std::string_view bytes);

plat::Result<std::string> Encode(std::string_view text);

// The text, or why the bytes are not a sound encoded macro.
plat::Result<std::string> Decode(std::string_view bytes);

// The bytes of a macro file, plain or encoded; a file that cannot hold a macro of at most
// kMaxTextSize bytes in either form is refused unread.
plat::Result<std::string> ReadMacroFile(const std::string& path);

struct MacroFileText {
    std::string text;
    bool wasEncoded = false;
};

// The text of a macro file, decoded when `encoded` says so or, without it, when its bytes
// start as an encoded macro's.
plat::Result<MacroFileText> ReadMacroText(const std::string& path, std::optional<bool> encoded = std::nullopt);

}  // namespace VornMacro
