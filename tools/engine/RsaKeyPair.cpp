/*
 * Generates an RSA key pair with nettle and exports the modulus and exponent into fixed 128-byte
 * fields of the public key. It deciphers single PKCS #1 blocks with the private half. The nettle
 * structs live in one shared Keys object, so copies of a pair share one key.
 */
#include "RsaKeyPair.h"

#include <nettle/bignum.h>
#include <nettle/rsa.h>

#include "ipc/NettleGlue.h"

namespace Morvane {

struct CRsaKeyPair::Keys {
    // Owns the nettle key structs, initialising and clearing them with itself; copying is deleted
    // because the structs hold GMP numbers.
    Keys()
    {
        rsa_public_key_init(&publicKey);
        rsa_private_key_init(&privateKey);
    }
    ~Keys()
    {
        rsa_public_key_clear(&publicKey);
        rsa_private_key_clear(&privateKey);
    }
    Keys(const Keys&) = delete;
    Keys& operator=(const Keys&) = delete;

    rsa_public_key publicKey;
    rsa_private_key privateKey;
};

namespace {

constexpr unsigned long kPublicExponent = 65537;

// Writes a number right-aligned into a 128-byte field; false when it does not fit.
bool PutNumber(mpz_srcptr number, std::uint8_t (&field)[Common::CRsaPublicKey::kFieldSize])
{
    // A 1024-bit modulus needs exactly 128 bytes; the exponent 65537 takes 3 bytes, after 125
    // leading zero bytes.
    if (nettle_mpz_sizeinbase_256_u(number) > sizeof field)
        return false;
    nettle_mpz_get_str_256(sizeof field, field, number);
    return true;
}

}  // namespace

plat::Result<CRsaKeyPair> CRsaKeyPair::Generate(unsigned bits)
{
    using Failure = plat::Result<CRsaKeyPair>;
    // Accepts from 512 bits up to eight times the field size.
    if (bits < 512 || bits > Common::CRsaPublicKey::kFieldSize * 8)
        return Failure::Failure("RSA keys of " + std::to_string(bits) + " bits do not fit the address block");
    auto keys = std::make_shared<Keys>();
    // e must be set before generation, because an e_size of 0 tells nettle to use the e already
    // given.
    mpz_set_ui(keys->publicKey.e, kPublicExponent);
    Common::CNettleRandom random;
    if (rsa_generate_keypair(&keys->publicKey, &keys->privateKey, &random, Common::CNettleRandom::Fill, nullptr,
                             nullptr, bits, 0) != 1 ||
        random.failed || mpz_sizeinbase(keys->publicKey.n, 2) != bits)
        return Failure::Failure("cannot make an RSA key");
    CRsaKeyPair pair;
    pair.publicKey_.bits = bits;
    if (!PutNumber(keys->publicKey.n, pair.publicKey_.modulus) ||
        !PutNumber(keys->publicKey.e, pair.publicKey_.exponent))
        return Failure::Failure("cannot read the RSA key's numbers");
    pair.keys_ = std::move(keys);
    return pair;
}

plat::Result<std::vector<std::uint8_t>> CRsaKeyPair::Decrypt(const std::uint8_t* data, std::size_t size) const
{
    using Failure = plat::Result<std::vector<std::uint8_t>>;
    if (!keys_)
        return Failure::Failure("no RSA key");
    // The block must be exactly the modulus length in bytes.
    if (size != publicKey_.ByteLength())
        return Failure::Failure("an RSA block of " + std::to_string(size) + " bytes, not " +
                                std::to_string(publicKey_.ByteLength()));
    Common::CBigNumber sealed;
    nettle_mpz_set_str_256_u(sealed.get(), size, data);
    // A number not below the modulus is no valid ciphertext, so it is refused before the private
    // key is used.
    if (mpz_cmp(sealed.get(), keys_->publicKey.n) >= 0)
        return Failure::Failure("the RSA block does not decipher");
    // Blinded with fresh random numbers, so the time taken tells nothing of the key.
    Common::CNettleRandom random;
    std::vector<std::uint8_t> plain(size);
    std::size_t length = plain.size();
    if (rsa_decrypt_tr(&keys_->publicKey, &keys_->privateKey, &random, Common::CNettleRandom::Fill, &length,
                       plain.data(), sealed.get()) != 1 ||
        random.failed)
        return Failure::Failure("the RSA block does not decipher");
    // length now holds the message length once the padding has been taken off.
    plain.resize(length);
    return plain;
}

}  // namespace Morvane
