#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace plat {

// `text` in the Chinese Windows code page (936, GBK with Microsoft's euro sign at 0x80) as
// UTF-8; nothing when it holds a byte sequence that code page does not have.
std::optional<std::string> Cp936ToUtf8(std::string_view text);

}  // namespace plat
