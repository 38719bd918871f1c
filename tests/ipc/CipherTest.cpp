/*
 * Checks the DES-CBC and RSA ciphers against fixed vectors and against the openssl command-line
 * tool, so that both sides of a connection agree byte for byte. The DES tests cover the first
 * ciphertext block, the padded length, the refusal of malformed input, and round trips in both
 * directions through `openssl enc` with a zero initial vector. The RSA tests generate key pairs
 * with openssl, copy the public half into a CRsaPublicKey, and have `openssl pkeyutl` open what
 * CRsaCipher seals. Each test that runs openssl works in its own ScratchFolder, which is removed
 * when the folder object goes away.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "IpcTestSupport.h"
#include "ipc/DesCipher.h"
#include "ipc/RsaCipher.h"

namespace {

using Common::CDesCipher;
using Common::CRsaCipher;
using Common::CRsaPublicKey;
using Bytes = std::vector<std::uint8_t>;

// Reads two hex digits at a time, so a trailing odd digit is dropped: "abc" gives the single byte
// 0xab. std::stoi throws on a pair that is not hex.
Bytes FromHex(const std::string& hex)
{
    Bytes bytes;
    for (std::size_t i = 0; i + 1 < hex.size(); i += 2)
        bytes.push_back(static_cast<std::uint8_t>(std::stoi(hex.substr(i, 2), nullptr, 16)));
    return bytes;
}

// Writes each byte as two lowercase digits, high nibble first, so 0x3f becomes "3f". Iterating as
// unsigned char keeps the shift from sign-extending bytes of 0x80 and above.
std::string ToHex(const std::string& bytes)
{
    static const char digits[] = "0123456789abcdef";
    std::string hex;
    for (unsigned char c : bytes) {
        hex += digits[c >> 4];
        hex += digits[c & 15];
    }
    return hex;
}

std::string AsText(const Bytes& bytes)
{
    return std::string(bytes.begin(), bytes.end());
}

// A uniquely named directory under the system temp directory, created on construction and removed
// with all its contents on destruction; operator/ turns a file name into a full path string.
class ScratchFolder {
public:
    ScratchFolder()
        : path_(std::filesystem::temp_directory_path() / ipctest::UniqueName("cipher"))
    {
        std::filesystem::create_directories(path_);
    }
    ~ScratchFolder() { std::filesystem::remove_all(path_); }
    std::string operator/(const std::string& name) const { return (path_ / name).string(); }

private:
    std::filesystem::path path_;
};

// Single-block vectors of FIPS 46 and NIST SP 800-17. With a zero initial vector, the first
// CBC block is the plain DES block.
struct DesVector {
    const char* key;
    const char* plain;
    const char* cipher;
};

TEST(DesCipherTest, FirstBlockMatchesPublishedVectors)
{
    const DesVector vectors[] = {
        {"133457799BBCDFF1", "0123456789ABCDEF", "85E813540F0AB405"},
        {"0101010101010101", "8000000000000000", "95F8A5E5DD31D900"},
        {"0101010101010101", "4000000000000000", "DD7F121CA5015619"},
        {"8001010101010101", "0000000000000000", "95A8D72813DAA94D"},
        // Parity bits are ignored: this key differs from the previous one only there.
        {"8101010101010101", "0000000000000000", "95A8D72813DAA94D"},
    };
    for (const auto& vector : vectors) {
        const Bytes plain = FromHex(vector.plain);
        const Bytes sealed = CDesCipher::Encrypt(plain.data(), plain.size(), AsText(FromHex(vector.key)));
        // Eight plain bytes seal to sixteen because a whole pad block is added, so only the first
        // block is compared with the vector.
        ASSERT_EQ(sealed.size(), 16u) << vector.key;
        EXPECT_EQ(Bytes(sealed.begin(), sealed.begin() + 8), FromHex(vector.cipher)) << vector.key;
    }
}

TEST(DesCipherTest, PadsEveryLengthAndRoundTrips)
{
    const std::string key = "k3Y_9aBz";
    for (std::size_t size : {0u, 1u, 7u, 8u, 9u, 16u, 4077u}) {
        Bytes plain(size);
        for (std::size_t i = 0; i < size; ++i)
            plain[i] = static_cast<std::uint8_t>(i * 7);
        Bytes data = CDesCipher::Encrypt(plain.data(), plain.size(), key);
        // The pad is always one to eight bytes, so the length rounds up past the next multiple of
        // eight: 0 and 7 give 8, 8 and 9 give 16, and 4077 gives 4080.
        EXPECT_EQ(data.size(), size + 8 - size % 8) << size;
        // Decrypt works in place: it returns true and leaves the data shortened to the plain
        // bytes.
        ASSERT_TRUE(CDesCipher::Decrypt(data, key)) << size;
        EXPECT_EQ(data, plain) << size;
    }
}

TEST(DesCipherTest, RefusesMalformedInput)
{
    const std::string key = "k3Y_9aBz";
    Bytes empty;
    EXPECT_FALSE(CDesCipher::Decrypt(empty, key));
    Bytes odd(12, 1);
    EXPECT_FALSE(CDesCipher::Decrypt(odd, key));
    // With a five-byte key, Encrypt returns an empty vector instead of a ciphertext.
    EXPECT_TRUE(CDesCipher::Encrypt(odd.data(), odd.size(), "short").empty());

    // The first block of a longer text deciphers on its own; its last byte is the "pad".
    for (std::uint8_t last : {std::uint8_t {0}, std::uint8_t {9}, std::uint8_t {0xff}}) {
        Bytes plain = {1, 2, 3, 4, 5, 6, 7, last};
        Bytes sealed = CDesCipher::Encrypt(plain.data(), plain.size(), key);
        // The test keeps only the block holding the plain bytes. A valid count for one eight-byte
        // block is 1 to 8, and 0, 9 and 0xff all fall outside that range, so Decrypt must refuse
        // the block.
        sealed.resize(8);
        EXPECT_FALSE(CDesCipher::Decrypt(sealed, key)) << int(last);
    }
}

TEST(DesCipherTest, OpensslReadsOursAndWeReadOpenssl)
{
    ScratchFolder folder;
    const std::string key = "Q_7xmP2a";
    // DES-CBC comes from openssl's legacy provider. The default provider is still needed for the
    // rest, and -nopad leaves the padding to the test, so it can be checked and built by hand.
    const std::string options = " -des-cbc -nopad -provider legacy -provider default -K " +
                                ToHex(key) + " -iv 0000000000000000";
    const std::string plain = "The payload of a packet, 45 bytes long......";
    Bytes sealed = CDesCipher::Encrypt(reinterpret_cast<const std::uint8_t*>(plain.data()),
                                       plain.size(), key);
    ipctest::WriteFile(folder / "ours.bin", AsText(sealed));
    ASSERT_EQ(ipctest::Shell("openssl enc -d" + options + " -in " + folder / "ours.bin" +
                             " -out " + folder / "theirs.txt"),
              0);
    const std::string padCount(1, static_cast<char>(8 - plain.size() % 8));
    // The expected padding is built by hand. If the length leaves a remainder of 5 modulo 8, for
    // example, two zero bytes follow the text and then the count byte 3.
    const std::string padded = plain + std::string(7 - plain.size() % 8, '\0') + padCount;
    // The pad bytes before the count carry no meaning; compare the text and the count.
    const std::string deciphered = ipctest::ReadFile(folder / "theirs.txt");
    ASSERT_EQ(deciphered.size(), padded.size());
    EXPECT_EQ(deciphered.substr(0, plain.size()), plain);
    EXPECT_EQ(deciphered.back(), padCount[0]);

    // The hand-padded text is sealed by openssl, so Decrypt has to both check and strip padding
    // made elsewhere.
    ipctest::WriteFile(folder / "plain.bin", padded);
    ASSERT_EQ(ipctest::Shell("openssl enc -e" + options + " -in " + folder / "plain.bin" +
                             " -out " + folder / "sealed.bin"),
              0);
    const std::string theirs = ipctest::ReadFile(folder / "sealed.bin");
    Bytes data(theirs.begin(), theirs.end());
    ASSERT_TRUE(CDesCipher::Decrypt(data, key));
    EXPECT_EQ(AsText(data), plain);
}

class RsaCipherTest : public ::testing::Test {
protected:
    // A key pair made by openssl; the public half laid out as the address block has it.
    CRsaPublicKey MakeKey(int bits)
    {
        const std::string pem = folder_ / ("key" + std::to_string(bits) + ".pem");
        EXPECT_EQ(ipctest::Shell("openssl genrsa -out " + pem + " " + std::to_string(bits) +
                                 " 2>/dev/null"),
                  0);
        // `rsa -modulus` prints a line of the form "Modulus=<hex>"; the text after '=' with the
        // line ending cut off is the modulus.
        EXPECT_EQ(ipctest::Shell("openssl rsa -in " + pem + " -noout -modulus > " + pem + ".n"), 0);
        std::string modulus = ipctest::ReadFile(pem + ".n");
        modulus = modulus.substr(modulus.find('=') + 1);
        modulus.erase(modulus.find_last_not_of("\r\n") + 1);
        const Bytes n = FromHex(modulus);
        CRsaPublicKey key;
        key.bits = static_cast<std::uint32_t>(bits);
        // Both numbers are stored big-endian and right-aligned in kFieldSize-byte arrays, so a
        // 96-byte modulus of a 768-bit key ends at the last byte of the field.
        std::copy(n.begin(), n.end(), key.modulus + CRsaPublicKey::kFieldSize - n.size());
        // 65537, which `openssl genrsa` uses as its public exponent unless told otherwise.
        const Bytes e = {0x01, 0x00, 0x01};
        std::copy(e.begin(), e.end(), key.exponent + CRsaPublicKey::kFieldSize - e.size());
        return key;
    }

    // Runs `openssl pkeyutl -decrypt` with the key file written by MakeKey for the same size,
    // using its default PKCS#1 v1.5 padding. MakeKey must therefore have run for these bits first.
    std::string Decrypt(int bits, const Bytes& sealed)
    {
        const std::string pem = folder_ / ("key" + std::to_string(bits) + ".pem");
        ipctest::WriteFile(folder_ / "rsa.bin", AsText(sealed));
        EXPECT_EQ(ipctest::Shell("openssl pkeyutl -decrypt -inkey " + pem + " -in " +
                                 folder_ / "rsa.bin" + " -out " + folder_ / "rsa.txt"),
                  0);
        return ipctest::ReadFile(folder_ / "rsa.txt");
    }

    ScratchFolder folder_;
};

TEST_F(RsaCipherTest, OpensslOpensBlocksUpToTheLimit)
{
    for (int bits : {1024, 768}) {
        const CRsaPublicKey key = MakeKey(bits);
        const std::size_t k = key.ByteLength();
        ASSERT_EQ(k, static_cast<std::size_t>(bits / 8));
        // PKCS#1 v1.5 padding takes at least 11 bytes of the block, so k - 11 is the longest
        // payload: 117 bytes for a 1024-bit key and 85 for 768 bits. One byte more, k - 10, must
        // give an empty result.
        for (std::size_t size : {std::size_t {1}, k - 11}) {
            const std::string plain(size, 'r');
            const Bytes sealed = CRsaCipher::Encrypt(
                reinterpret_cast<const std::uint8_t*>(plain.data()), plain.size(), key);
            ASSERT_EQ(sealed.size(), k) << bits << " " << size;
            EXPECT_EQ(Decrypt(bits, sealed), plain) << bits << " " << size;
        }
        const Bytes tooLong(k - 10, 'x');
        EXPECT_TRUE(CRsaCipher::Encrypt(tooLong.data(), tooLong.size(), key).empty()) << bits;
    }
}

TEST_F(RsaCipherTest, RefusesUnusableKeys)
{
    const CRsaPublicKey good = MakeKey(1024);
    const Bytes data(16, 'd');
    CRsaPublicKey wrongBits = good;
    wrongBits.bits = 1000;
    CRsaPublicKey tooBig = good;
    tooBig.bits = 2048;
    CRsaPublicKey noExponent = good;
    std::fill(std::begin(noExponent.exponent), std::end(noExponent.exponent), 0);
    CRsaPublicKey exponentAsLargeAsModulus = good;
    std::copy(std::begin(good.modulus), std::end(good.modulus), exponentAsLargeAsModulus.exponent);
    CRsaPublicKey empty;
    // Each altered key must yield an empty result. The altered keys are: a bit count that does not
    // match the modulus, a bit count larger than the key actually has, an all-zero exponent, an
    // exponent equal to the modulus, and a default-constructed key.
    for (const CRsaPublicKey* key : {&wrongBits, &tooBig, &noExponent, &exponentAsLargeAsModulus, &empty})
        EXPECT_TRUE(CRsaCipher::Encrypt(data.data(), data.size(), *key).empty()) << key->bits;
}

}  // namespace
