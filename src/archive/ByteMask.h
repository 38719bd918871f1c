#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

// XOR-s every byte with `mask`, eight bytes at a time: a byte loop is several times slower
// and the package's archives run to hundreds of megabytes.
inline void ApplyByteMask(std::uint8_t* bytes, std::size_t size, std::uint8_t mask)
{
    const std::uint64_t wide = 0x0101010101010101ull * mask;
    std::size_t i = 0;
    for (; i + 8 <= size; i += 8) {
        std::uint64_t word;
        std::memcpy(&word, bytes + i, 8);
        word ^= wide;
        std::memcpy(bytes + i, &word, 8);
    }
    for (; i < size; ++i)
        bytes[i] ^= mask;
}
