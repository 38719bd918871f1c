#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// The data of the first block tagged `tag` in a zip extra field (central or local); nothing
// when there is none or the field breaks off before it.
std::optional<std::span<const std::uint8_t>> FindExtraBlock(const std::uint8_t* extra, std::size_t size,
                                                            std::uint16_t tag);
