#pragma once

#include <cstdint>
#include <vector>

namespace Common {

// An RSA public key as the server address block carries it: the bit count and the
// modulus and exponent, big-endian and right-aligned in 128 bytes each.
struct CRsaPublicKey {
    static constexpr std::size_t kFieldSize = 128;
    static constexpr std::size_t kBlockSize = 4 + 2 * kFieldSize;

    std::uint32_t bits = 0;
    std::uint8_t modulus[kFieldSize] = {};
    std::uint8_t exponent[kFieldSize] = {};

    // Reads the 260 bytes at offset 36 of the address block.
    static CRsaPublicKey FromBlock(const std::uint8_t* block);
    // k: the length of a cipher block in bytes.
    std::size_t ByteLength() const { return (bits + 7) / 8; }
};

class CRsaCipher {
public:
    // PKCS #1 v1.5 encryption (block type 2) under the key. The result is k bytes; empty
    // when the key is unusable (no bits, more than 1024, a modulus that does not match the
    // bit count) or the data is longer than k - 11 bytes.
    static std::vector<std::uint8_t> Encrypt(const std::uint8_t* data, std::size_t size,
                                             const CRsaPublicKey& key);
};

}  // namespace Common
