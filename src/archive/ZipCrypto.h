#pragma once

#include <cstddef>
#include <cstdint>
#include <string_view>

// Deciphers the traditional PKWARE stream of a password-protected zip entry.
class ZipCrypto {
public:
    static constexpr std::size_t kHeaderSize = 12;

    explicit ZipCrypto(std::string_view password);

    // Deciphers the 12-byte header that precedes the entry's data and reports whether its last
    // byte equals `checkByte` (the high byte of the CRC, or of the DOS time when the sizes
    // follow the data). A mismatch means a wrong password.
    bool AcceptHeader(std::uint8_t* header, std::uint8_t checkByte);
    void Decipher(std::uint8_t* data, std::size_t size);

private:
    void UpdateKeys(std::uint8_t plain);

    std::uint32_t keys_[3];
};
