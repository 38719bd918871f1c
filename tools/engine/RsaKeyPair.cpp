#include "RsaKeyPair.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/rsa.h>

namespace Morvane {

namespace {

// Writes a big number right-aligned into a 128-byte field.
bool PutNumber(EVP_PKEY* key, const char* name, std::uint8_t (&field)[Common::CRsaPublicKey::kFieldSize])
{
    BIGNUM* number = nullptr;
    if (!EVP_PKEY_get_bn_param(key, name, &number))
        return false;
    const bool ok = BN_bn2binpad(number, field, sizeof field) == static_cast<int>(sizeof field);
    BN_free(number);
    return ok;
}

}  // namespace

plat::Result<CRsaKeyPair> CRsaKeyPair::Generate(unsigned bits)
{
    using Failure = plat::Result<CRsaKeyPair>;
    if (bits < 512 || bits > Common::CRsaPublicKey::kFieldSize * 8)
        return Failure::Failure("RSA keys of " + std::to_string(bits) + " bits do not fit the address block");
    CRsaKeyPair pair;
    pair.key_.reset(EVP_RSA_gen(bits), EVP_PKEY_free);
    if (!pair.key_)
        return Failure::Failure("cannot make an RSA key");
    pair.publicKey_.bits = bits;
    if (!PutNumber(pair.key_.get(), OSSL_PKEY_PARAM_RSA_N, pair.publicKey_.modulus) ||
        !PutNumber(pair.key_.get(), OSSL_PKEY_PARAM_RSA_E, pair.publicKey_.exponent))
        return Failure::Failure("cannot read the RSA key's numbers");
    return pair;
}

plat::Result<std::vector<std::uint8_t>> CRsaKeyPair::Decrypt(const std::uint8_t* data, std::size_t size) const
{
    using Failure = plat::Result<std::vector<std::uint8_t>>;
    if (size != publicKey_.ByteLength())
        return Failure::Failure("an RSA block of " + std::to_string(size) + " bytes, not " +
                                std::to_string(publicKey_.ByteLength()));
    std::unique_ptr<EVP_PKEY_CTX, decltype(&EVP_PKEY_CTX_free)> context(EVP_PKEY_CTX_new(key_.get(), nullptr),
                                                                         EVP_PKEY_CTX_free);
    if (!context || EVP_PKEY_decrypt_init(context.get()) <= 0 ||
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) <= 0)
        return Failure::Failure("cannot set up RSA deciphering");
    std::vector<std::uint8_t> plain(size);
    std::size_t length = plain.size();
    if (EVP_PKEY_decrypt(context.get(), plain.data(), &length, data, size) <= 0)
        return Failure::Failure("the RSA block does not decipher");
    plain.resize(length);
    return plain;
}

}  // namespace Morvane
