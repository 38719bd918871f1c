/*
 * Enciphers data with PKCS #1 v1.5 under the RSA public key carried in the server address block,
 * using Nettle. FromBlock copies the raw fields. Encrypt checks the bit count and data length,
 * loads and checks the numbers through PublicKey, draws padding randomness through CNettleRandom,
 * and writes the ciphertext as a k-byte big-endian block.
 */
#include "ipc/RsaCipher.h"

#include <nettle/bignum.h>
#include <nettle/rsa.h>

#include <cstring>

#include "ipc/NettleGlue.h"
#include "plat/sys/LittleEndian.h"

namespace Common {
namespace {

constexpr std::uint32_t kMaxBits = 1024;
// PKCS #1 v1.5 padding takes 11 bytes: 00 02, at least eight nonzero random bytes, and 00.
constexpr std::size_t kPkcs1Overhead = 11;

class PublicKey {
public:
    PublicKey() { rsa_public_key_init(&key_); }
    ~PublicKey() { rsa_public_key_clear(&key_); }
    PublicKey(const PublicKey&) = delete;
    PublicKey& operator=(const PublicKey&) = delete;

    // False for a key that cannot encipher: a modulus of another bit count than the block
    // names, an exponent of zero or not below the modulus.
    bool Load(const CRsaPublicKey& block)
    {
        // Both fields are read as unsigned big-endian numbers, so the leading zero bytes of a
        // right-aligned shorter key do not count.
        nettle_mpz_set_str_256_u(key_.n, CRsaPublicKey::kFieldSize, block.modulus);
        nettle_mpz_set_str_256_u(key_.e, CRsaPublicKey::kFieldSize, block.exponent);
        // The modulus must have exactly the bit count the block names. For example, a 1024-bit
        // modulus in a block claiming 1000 bits is refused.
        if (mpz_sgn(key_.n) == 0 || mpz_sizeinbase(key_.n, 2) != block.bits || mpz_sgn(key_.e) == 0 ||
            mpz_cmp(key_.e, key_.n) >= 0)
            return false;
        // Nettle works out the key's size here and refuses a modulus too small for it.
        return rsa_public_key_prepare(&key_) == 1;
    }
    const rsa_public_key* get() const { return &key_; }

private:
    rsa_public_key key_;
};

}  // namespace

CRsaPublicKey CRsaPublicKey::FromBlock(const std::uint8_t* block)
{
    CRsaPublicKey key;
    // Block layout: bits as little-endian bytes 0 to 3, modulus at bytes 4 to 131, exponent at
    // bytes 132 to 259.
    key.bits = plat::LoadLittle32(block);
    std::memcpy(key.modulus, block + 4, kFieldSize);
    std::memcpy(key.exponent, block + 4 + kFieldSize, kFieldSize);
    return key;
}

std::vector<std::uint8_t> CRsaCipher::Encrypt(const std::uint8_t* data, std::size_t size,
                                              const CRsaPublicKey& publicKey)
{
    // For example, 1024 bits give k = 128, so at most 117 bytes may be enciphered. The k < 11 test
    // comes before k - 11, so the subtraction cannot wrap.
    const std::size_t k = publicKey.ByteLength();
    if (publicKey.bits == 0 || publicKey.bits > kMaxBits || k < kPkcs1Overhead ||
        size > k - kPkcs1Overhead)
        return {};
    PublicKey key;
    if (!key.Load(publicKey))
        return {};
    CNettleRandom random;
    CBigNumber sealed;
    // random.failed is checked even when rsa_encrypt reports success, because on failure Fill
    // supplied zeros instead of random padding.
    if (rsa_encrypt(key.get(), &random, CNettleRandom::Fill, size, data, sealed.get()) != 1 || random.failed)
        return {};
    std::vector<std::uint8_t> out(k);
    // The number is written big-endian and padded with leading zeros to k bytes, so a value with
    // leading zero bytes still fills the whole block.
    nettle_mpz_get_str_256(out.size(), out.data(), sealed.get());
    return out;
}

}  // namespace Common
