#include "ipc/DesCipher.h"

#include <openssl/evp.h>
#include <openssl/provider.h>

#include <cstring>
#include <memory>

namespace Common {
namespace {

constexpr std::size_t kBlock = 8;
// OpenSSL counts in int.
constexpr std::size_t kMaxSize = 0x7fffffff - kBlock;

// DES lives in OpenSSL's legacy provider. It is loaded into a library context of its own:
// loading it into the default context would hide the default provider from everyone else.
class LegacyDes {
public:
    LegacyDes()
    {
        context_ = OSSL_LIB_CTX_new();
        if (!context_)
            return;
        legacy_ = OSSL_PROVIDER_load(context_, "legacy");
        base_ = OSSL_PROVIDER_load(context_, "default");
        if (legacy_)
            cipher_ = EVP_CIPHER_fetch(context_, "DES-CBC", nullptr);
    }
    ~LegacyDes()
    {
        EVP_CIPHER_free(cipher_);
        if (base_)
            OSSL_PROVIDER_unload(base_);
        if (legacy_)
            OSSL_PROVIDER_unload(legacy_);
        OSSL_LIB_CTX_free(context_);
    }
    const EVP_CIPHER* Cipher() const { return cipher_; }

private:
    OSSL_LIB_CTX* context_ = nullptr;
    OSSL_PROVIDER* legacy_ = nullptr;
    OSSL_PROVIDER* base_ = nullptr;
    EVP_CIPHER* cipher_ = nullptr;
};

const EVP_CIPHER* DesCbc()
{
    static const LegacyDes des;
    return des.Cipher();
}

struct ContextFree {
    void operator()(EVP_CIPHER_CTX* context) const { EVP_CIPHER_CTX_free(context); }
};

// Runs the whole buffer, a multiple of 8 bytes, through the cipher without OpenSSL's padding.
bool Run(const std::uint8_t* in, std::size_t size, std::uint8_t* out, std::string_view key,
         bool encrypt)
{
    const EVP_CIPHER* cipher = DesCbc();
    if (!cipher || key.size() < kBlock || size % kBlock != 0 || size > kMaxSize + kBlock)
        return false;
    std::unique_ptr<EVP_CIPHER_CTX, ContextFree> context(EVP_CIPHER_CTX_new());
    const unsigned char iv[kBlock] = {};
    const auto* keyBytes = reinterpret_cast<const unsigned char*>(key.data());
    if (!context ||
        EVP_CipherInit_ex2(context.get(), cipher, keyBytes, iv, encrypt ? 1 : 0, nullptr) != 1 ||
        EVP_CIPHER_CTX_set_padding(context.get(), 0) != 1)
        return false;
    int written = 0;
    int last = 0;
    if (EVP_CipherUpdate(context.get(), out, &written, in, static_cast<int>(size)) != 1 ||
        EVP_CipherFinal_ex(context.get(), out + written, &last) != 1)
        return false;
    return static_cast<std::size_t>(written + last) == size;
}

}  // namespace

std::vector<std::uint8_t> CDesCipher::Encrypt(const std::uint8_t* data, std::size_t size,
                                              std::string_view key)
{
    if (size > kMaxSize)
        return {};
    const std::size_t pad = kBlock - size % kBlock;
    std::vector<std::uint8_t> plain(size + pad, 0);
    if (size > 0)
        std::memcpy(plain.data(), data, size);
    plain.back() = static_cast<std::uint8_t>(pad);
    std::vector<std::uint8_t> out(plain.size());
    if (!Run(plain.data(), plain.size(), out.data(), key, true))
        return {};
    return out;
}

bool CDesCipher::Decrypt(std::vector<std::uint8_t>& data, std::string_view key)
{
    if (data.empty() || !Run(data.data(), data.size(), data.data(), key, false))
        return false;
    const std::size_t pad = data.back();
    if (pad < 1 || pad > kBlock)
        return false;
    data.resize(data.size() - pad);
    return true;
}

}  // namespace Common
