#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>

// The data of the first block tagged `tag` in a zip extra field (central or local); nothing
// when there is none or the field breaks off before it.
std::optional<std::span<const std::uint8_t>> FindExtraBlock(const std::uint8_t* extra, std::size_t size,
                                                            std::uint16_t tag);

// Replaces the sizes that a central record leaves at 0xFFFFFFFF with those of its zip64 block
// (which holds, in this order, only the values its record could not). minizip's own reading of
// that block never matches on 64-bit Linux, where its marker is a 64-bit value.
void ApplyZip64Sizes(const std::uint8_t* extra, std::size_t size, std::uint64_t& uncompressed,
                     std::uint64_t& compressed);
