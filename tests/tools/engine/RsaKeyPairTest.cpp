/*
 * Tests RSA key generation and decryption. Keys are made at the asked bit length, and blocks that
 * CRsaCipher seals with the public key must open back to the same bytes. Blocks raised to the
 * exponent by hand, with a deliberately wrong layout, must be refused. Key fields are fixed-size,
 * big-endian and right-aligned, which both the checks and RawSeal depend on.
 */
#include <gtest/gtest.h>
#include <nettle/bignum.h>

#include <string>
#include <vector>

#include "RsaKeyPair.h"
#include "ipc/NettleGlue.h"
#include "ipc/RsaCipher.h"

namespace {

using Bytes = std::vector<std::uint8_t>;
using Common::CBigNumber;
using Common::CRsaPublicKey;
using Morvane::CRsaKeyPair;

CRsaKeyPair MakeKey()
{
    // Default key size. EXPECT rather than ASSERT, since gtest's ASSERT macros need a void
    // function.
    auto pair = CRsaKeyPair::Generate();
    EXPECT_TRUE(pair) << pair.Error();
    return *pair;
}

// The k-byte block `plain` raised to the public exponent: a block with whatever padding the
// test lays out, which our enciphering would never make.
Bytes RawSeal(const CRsaPublicKey& key, const Bytes& plain)
{
    CBigNumber m, n, e;
    // Reads the block as one big-endian unsigned number.
    nettle_mpz_set_str_256_u(m.get(), plain.size(), plain.data());
    // The whole fixed-size field is read, so its leading zero bytes do not change the value.
    nettle_mpz_set_str_256_u(n.get(), CRsaPublicKey::kFieldSize, key.modulus);
    nettle_mpz_set_str_256_u(e.get(), CRsaPublicKey::kFieldSize, key.exponent);
    // m = m^e mod n, with no padding added.
    mpz_powm(m.get(), m.get(), e.get(), n.get());
    Bytes sealed(key.ByteLength());
    // Writes big-endian into exactly k bytes, with leading zeros where the number is shorter.
    nettle_mpz_get_str_256(sealed.size(), sealed.data(), m.get());
    return sealed;
}

TEST(RsaKeyPairTest, MakesKeysOfTheAskedSizeWithTheUsualExponent)
{
    for (unsigned bits : {1024u, 768u}) {
        auto pair = CRsaKeyPair::Generate(bits);
        ASSERT_TRUE(pair) << pair.Error();
        const CRsaPublicKey key = pair->PublicKey();
        EXPECT_EQ(key.bits, bits);
        // Right-aligned: the modulus's top bit sits where the bit count says.
        const std::size_t top = CRsaPublicKey::kFieldSize - key.ByteLength();
        // (bits + 7) % 8 is 7 for both 1024 and 768, so the first modulus byte shifted right by 7
        // must be 1, meaning its top bit is set.
        EXPECT_EQ(key.modulus[top] >> ((bits + 7) % 8), 1) << bits;
        // Only the last three bytes are compared: 01 00 01, the exponent 65537.
        const Bytes e(key.exponent + CRsaPublicKey::kFieldSize - 3, key.exponent + CRsaPublicKey::kFieldSize);
        EXPECT_EQ(e, (Bytes {0x01, 0x00, 0x01}));
    }
    // Sizes outside what Generate accepts fail rather than being rounded.
    for (unsigned bits : {0u, 511u, 1025u, 2048u})
        EXPECT_FALSE(CRsaKeyPair::Generate(bits)) << bits;
}

TEST(RsaKeyPairTest, OpensWhatTheHostSealsUpToTheLimit)
{
    const CRsaKeyPair pair = MakeKey();
    const std::size_t k = pair.PublicKey().ByteLength();
    // k - 11 is the largest message: two header bytes, at least 8 padding bytes and a zero
    // separator surround it.
    for (std::size_t size : {std::size_t {0}, std::size_t {1}, std::size_t {45}, k - 11}) {
        Bytes plain(size);
        for (std::size_t i = 0; i < size; ++i)
            plain[i] = static_cast<std::uint8_t>(i * 13 + 1);
        const Bytes sealed = Common::CRsaCipher::Encrypt(plain.data(), plain.size(), pair.PublicKey());
        ASSERT_EQ(sealed.size(), k) << size;
        auto opened = pair.Decrypt(sealed.data(), sealed.size());
        ASSERT_TRUE(opened) << size << ": " << opened.Error();
        EXPECT_EQ(*opened, plain) << size;
    }
}

TEST(RsaKeyPairTest, RefusesBlocksThatAreNotPkcs1Type2)
{
    const CRsaKeyPair pair = MakeKey();
    const CRsaPublicKey key = pair.PublicKey();
    const std::size_t k = key.ByteLength();
    // Laid out as "00 type padding 00 message".
    auto layout = [k](std::uint8_t type, std::size_t padding, bool separator) {
        Bytes block(k, 'm');
        block[0] = 0;
        block[1] = type;
        // 0x5a is nonzero, so the only zero after the header is the separator, when there is one.
        std::fill(block.begin() + 2, block.begin() + 2 + static_cast<std::ptrdiff_t>(padding), 0x5a);
        if (separator)
            block[2 + padding] = 0;
        return block;
    };
    struct Case {
        const char* what;
        Bytes sealed;
    };
    const Case cases[] = {
        {"block type 1", RawSeal(key, layout(1, 8, true))},
        {"no separator", RawSeal(key, layout(2, k - 2, false))},
        {"padding shorter than 8 bytes", RawSeal(key, layout(2, 7, true))},
        {"not below the modulus", Bytes(k, 0xff)},
        {"one byte short", Bytes(k - 1, 1)},
        {"empty", Bytes {}},
    };
    // The well-formed twin of the refused layouts opens, so the refusals are about the layout.
    auto good = pair.Decrypt(RawSeal(key, layout(2, 8, true)).data(), k);
    ASSERT_TRUE(good) << good.Error();
    // For k = 128, padding ends at index 9 and the separator sits at 10, leaving 117 = k - 11
    // bytes of 'm'.
    EXPECT_EQ(*good, Bytes(k - 11, 'm'));
    for (const Case& c : cases)
        EXPECT_FALSE(pair.Decrypt(c.sealed.data(), c.sealed.size())) << c.what;
}

}  // namespace
