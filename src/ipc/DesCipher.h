#pragma once

#include <cstdint>
#include <string_view>
#include <vector>

namespace Common {

// DES in CBC mode with a zero initial vector, as the payloads travel. The key is the first
// 8 bytes of `key` (parity bits ignored); a shorter key is refused.
class CDesCipher {
public:
    // Appends p = 8 - (size mod 8) bytes, the last of which holds p, and enciphers.
    // Empty on failure.
    static std::vector<std::uint8_t> Encrypt(const std::uint8_t* data, std::size_t size,
                                             std::string_view key);
    // Deciphers in place and drops the pad. False when the size is not a positive multiple
    // of 8, the key is short, or the last byte is not a pad count of 1 to 8.
    static bool Decrypt(std::vector<std::uint8_t>& data, std::string_view key);
};

}  // namespace Common
