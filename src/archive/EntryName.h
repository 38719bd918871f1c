#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

// An entry's name as UTF-8. A name flagged as UTF-8 must be valid UTF-8. An unflagged one is
// taken from the extra field's Unicode path block when that block was made for this very
// name; otherwise it is kept when it is valid UTF-8 (Linux tools write UTF-8 without the
// flag) and decoded from the Chinese Windows code page when not. Nothing when no rule fits.
std::optional<std::string> DecodeEntryName(std::string_view stored, bool utf8Flag, const std::uint8_t* extra,
                                           std::size_t extraSize);
