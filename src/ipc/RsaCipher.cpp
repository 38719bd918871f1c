#include "ipc/RsaCipher.h"

#include <openssl/bn.h>
#include <openssl/core_names.h>
#include <openssl/evp.h>
#include <openssl/param_build.h>
#include <openssl/rsa.h>

#include <cstring>
#include <memory>

#include "plat/sys/LittleEndian.h"

namespace Common {
namespace {

template <typename T, void (*Free)(T*)>
struct Deleter {
    void operator()(T* p) const { Free(p); }
};
using BigNum = std::unique_ptr<BIGNUM, Deleter<BIGNUM, BN_free>>;
using ParamBuilder = std::unique_ptr<OSSL_PARAM_BLD, Deleter<OSSL_PARAM_BLD, OSSL_PARAM_BLD_free>>;
using Params = std::unique_ptr<OSSL_PARAM, Deleter<OSSL_PARAM, OSSL_PARAM_free>>;
using KeyContext = std::unique_ptr<EVP_PKEY_CTX, Deleter<EVP_PKEY_CTX, EVP_PKEY_CTX_free>>;
using Key = std::unique_ptr<EVP_PKEY, Deleter<EVP_PKEY, EVP_PKEY_free>>;

constexpr std::uint32_t kMaxBits = 1024;
constexpr std::size_t kPkcs1Overhead = 11;

Key MakeKey(const CRsaPublicKey& publicKey)
{
    BigNum n(BN_bin2bn(publicKey.modulus, CRsaPublicKey::kFieldSize, nullptr));
    BigNum e(BN_bin2bn(publicKey.exponent, CRsaPublicKey::kFieldSize, nullptr));
    if (!n || !e || BN_is_zero(e.get()) ||
        static_cast<std::uint32_t>(BN_num_bits(n.get())) != publicKey.bits)
        return nullptr;
    ParamBuilder builder(OSSL_PARAM_BLD_new());
    if (!builder || OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_N, n.get()) != 1 ||
        OSSL_PARAM_BLD_push_BN(builder.get(), OSSL_PKEY_PARAM_RSA_E, e.get()) != 1)
        return nullptr;
    Params params(OSSL_PARAM_BLD_to_param(builder.get()));
    KeyContext context(EVP_PKEY_CTX_new_from_name(nullptr, "RSA", nullptr));
    EVP_PKEY* key = nullptr;
    if (!params || !context || EVP_PKEY_fromdata_init(context.get()) != 1 ||
        EVP_PKEY_fromdata(context.get(), &key, EVP_PKEY_PUBLIC_KEY, params.get()) != 1)
        return nullptr;
    return Key(key);
}

}  // namespace

CRsaPublicKey CRsaPublicKey::FromBlock(const std::uint8_t* block)
{
    CRsaPublicKey key;
    key.bits = plat::LoadLittle32(block);
    std::memcpy(key.modulus, block + 4, kFieldSize);
    std::memcpy(key.exponent, block + 4 + kFieldSize, kFieldSize);
    return key;
}

std::vector<std::uint8_t> CRsaCipher::Encrypt(const std::uint8_t* data, std::size_t size,
                                              const CRsaPublicKey& publicKey)
{
    const std::size_t k = publicKey.ByteLength();
    if (publicKey.bits == 0 || publicKey.bits > kMaxBits || k < kPkcs1Overhead ||
        size > k - kPkcs1Overhead)
        return {};
    Key key = MakeKey(publicKey);
    if (!key)
        return {};
    KeyContext context(EVP_PKEY_CTX_new_from_pkey(nullptr, key.get(), nullptr));
    if (!context || EVP_PKEY_encrypt_init(context.get()) != 1 ||
        EVP_PKEY_CTX_set_rsa_padding(context.get(), RSA_PKCS1_PADDING) != 1)
        return {};
    std::vector<std::uint8_t> out(k);
    std::size_t written = out.size();
    if (EVP_PKEY_encrypt(context.get(), out.data(), &written, data, size) != 1 || written != k)
        return {};
    return out;
}

}  // namespace Common
