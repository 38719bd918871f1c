/*
 * Implements the traditional PKWARE stream cipher. Three 32-bit keys start at fixed values and are
 * stirred by each password byte. Each data byte is then XORed with a mask taken from the third
 * key, and the resulting plain byte stirs the keys again.
 */
#include "archive/ZipCrypto.h"

#include <zlib.h>

namespace {

std::uint32_t Crc32Step(std::uint32_t crc, std::uint8_t byte)
{
    static const z_crc_t* const table = get_crc_table();
    return table[(crc ^ byte) & 0xFF] ^ (crc >> 8);
}

}  // namespace

ZipCrypto::ZipCrypto(std::string_view password) : keys_{0x12345678u, 0x23456789u, 0x34567890u}
{
    for (const char c : password)
        UpdateKeys(static_cast<std::uint8_t>(c));
}

void ZipCrypto::UpdateKeys(std::uint8_t plain)
{
    keys_[0] = Crc32Step(keys_[0], plain);
    keys_[1] = (keys_[1] + (keys_[0] & 0xFF)) * 134775813u + 1;
    keys_[2] = Crc32Step(keys_[2], static_cast<std::uint8_t>(keys_[1] >> 24));
}

void ZipCrypto::Decipher(std::uint8_t* data, std::size_t size)
{
    for (std::size_t i = 0; i < size; ++i) {
        const std::uint32_t temp = (keys_[2] & 0xFFFF) | 2;
        const auto mask = static_cast<std::uint8_t>((temp * (temp ^ 1)) >> 8);
        data[i] ^= mask;
        // Because the plain byte feeds the keys, each byte must be deciphered once, in stream
        // order, with the header first.
        UpdateKeys(data[i]);
    }
}

bool ZipCrypto::AcceptHeader(std::uint8_t* header, std::uint8_t checkByte)
{
    Decipher(header, kHeaderSize);
    return header[kHeaderSize - 1] == checkByte;
}
