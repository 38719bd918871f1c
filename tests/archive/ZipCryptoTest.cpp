/*
 * Checks ZipCrypto against an entry that Info-ZIP zip enciphered with a password. The entry is
 * stored, so its enciphered data has exactly the content's length and can be cut straight out
 * after the local header and the encryption header. The right password must accept the header and
 * give back the content, even in two uneven calls. A password that differs only in case must give
 * other bytes.
 */
#include "archive/ZipCrypto.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "ArchiveTestSupport.h"

namespace {

// Reads `count` bytes starting at `at` as a little-endian number, working from the highest byte
// down. For example, bytes 0x34 0x12 give 0x1234.
std::uint32_t Little(const std::string& bytes, std::size_t at, int count)
{
    std::uint32_t value = 0;
    for (int i = count - 1; i >= 0; --i)
        value = value << 8 | static_cast<std::uint8_t>(bytes[at + static_cast<std::size_t>(i)]);
    return value;
}

// The enciphered stream of the first (stored) entry of an archive made by `zip -P`.
struct SealedEntry {
    std::string header;
    std::string data;
    std::uint8_t checkByte = 0;
};

// Assumes the first local header starts at offset 0. It has 30 fixed bytes, with the flags at 6
// and the name and extra lengths at 26 and 28, so the encryption header starts right after the
// name and extra.
SealedEntry FirstStoredEntry(const std::string& archive, std::size_t contentSize)
{
    const std::uint32_t flags = Little(archive, 6, 2);
    const std::size_t start = 30 + Little(archive, 26, 2) + Little(archive, 28, 2);
    SealedEntry entry;
    entry.header = archive.substr(start, ZipCrypto::kHeaderSize);
    entry.data = archive.substr(start + ZipCrypto::kHeaderSize, contentSize);
    // Sizes behind the data (bit 3) leave the DOS time's high byte as the check.
    entry.checkByte = static_cast<std::uint8_t>((flags & 0x08) ? archive[11] : archive[17]);
    return entry;
}

TEST(ZipCryptoTest, DeciphersWhatInfoZipEnciphered)
{
    test::ScratchFolder scratch;
    const std::string content = SampleText(3000);
    scratch.Write("plain.txt", content);
    ASSERT_TRUE(RunZip(scratch.Path(), "-0 -P 'pass word' sealed.zip plain.txt"));
    SealedEntry entry = FirstStoredEntry(test::ReadFileText(scratch.Path() + "sealed.zip"), content.size());
    ASSERT_EQ(entry.data.size(), content.size());

    ZipCrypto right("pass word");
    ASSERT_TRUE(right.AcceptHeader(reinterpret_cast<std::uint8_t*>(entry.header.data()), entry.checkByte));
    std::string plain = entry.data;
    // Deciphering in two uneven pieces must equal one pass: the keys carry over.
    right.Decipher(reinterpret_cast<std::uint8_t*>(plain.data()), 1000);
    right.Decipher(reinterpret_cast<std::uint8_t*>(plain.data()) + 1000, plain.size() - 1000);
    EXPECT_EQ(plain, content);

    ZipCrypto wrong("pass worD");
    // The header is read again because AcceptHeader takes it through a writable pointer.
    std::string header = FirstStoredEntry(test::ReadFileText(scratch.Path() + "sealed.zip"), content.size()).header;
    // The result is ignored, since a one-byte check can pass for a wrong password. Only the
    // deciphered bytes are checked.
    wrong.AcceptHeader(reinterpret_cast<std::uint8_t*>(header.data()), entry.checkByte);
    std::string garbled = entry.data;
    wrong.Decipher(reinterpret_cast<std::uint8_t*>(garbled.data()), garbled.size());
    EXPECT_NE(garbled, content);
}

}  // namespace
