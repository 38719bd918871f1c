/*
 * Enciphers and deciphers payloads with DES in CBC mode through nettle. Encrypt pads a copy of the
 * input and enciphers that buffer in place, while Decrypt works on the caller's buffer in place
 * and then strips the pad. Both go through Run, which checks the key length and the 8-byte
 * alignment first. For example, 13 bytes get 3 pad bytes and become 16, and the last byte holds 3.
 */
#include "ipc/DesCipher.h"

#include <nettle/cbc.h>
#include <nettle/des.h>

#include <cstring>
#include <limits>

namespace Common {
namespace {

constexpr std::size_t kBlock = DES_BLOCK_SIZE;

void EncryptBlocks(const void* context, std::size_t length, std::uint8_t* out, const std::uint8_t* in)
{
    des_encrypt(static_cast<const des_ctx*>(context), length, out, in);
}

void DecryptBlocks(const void* context, std::size_t length, std::uint8_t* out, const std::uint8_t* in)
{
    des_decrypt(static_cast<const des_ctx*>(context), length, out, in);
}

// Runs the whole buffer, a multiple of 8 bytes, through DES-CBC; `in` and `out` may be one.
bool Run(const std::uint8_t* in, std::size_t size, std::uint8_t* out, std::string_view key,
         bool encrypt)
{
    // A size of 0 passes this check; Encrypt never produces it, and Decrypt refuses an empty
    // buffer before calling.
    if (key.size() < DES_KEY_SIZE || size % kBlock != 0)
        return false;
    des_ctx context;
    // A weak key is reported but still set up; the other side does not refuse it either.
    des_set_key(&context, reinterpret_cast<const std::uint8_t*>(key.data()));
    // A new zero vector for each call, so every buffer starts its chain afresh.
    std::uint8_t iv[kBlock] = {};
    if (encrypt)
        cbc_encrypt(&context, EncryptBlocks, kBlock, iv, size, out, in);
    else
        cbc_decrypt(&context, DecryptBlocks, kBlock, iv, size, out, in);
    return true;
}

}  // namespace

std::vector<std::uint8_t> CDesCipher::Encrypt(const std::uint8_t* data, std::size_t size,
                                              std::string_view key)
{
    // Keeps size + pad from wrapping, since pad can be as large as 8.
    if (size > std::numeric_limits<std::size_t>::max() - kBlock)
        return {};
    // Always 1 to 8, never 0: a 16-byte input gets a whole extra block of 8, so Decrypt always
    // finds a count in the last byte.
    const std::size_t pad = kBlock - size % kBlock;
    std::vector<std::uint8_t> plain(size + pad, 0);
    if (size > 0)
        std::memcpy(plain.data(), data, size);
    plain.back() = static_cast<std::uint8_t>(pad);
    if (!Run(plain.data(), plain.size(), plain.data(), key, true))
        return {};
    return plain;
}

bool CDesCipher::Decrypt(std::vector<std::uint8_t>& data, std::string_view key)
{
    if (data.empty() || !Run(data.data(), data.size(), data.data(), key, false))
        return false;
    // Only the last byte is checked; the other pad bytes are not compared.
    const std::size_t pad = data.back();
    if (pad < 1 || pad > kBlock)
        return false;
    data.resize(data.size() - pad);
    return true;
}

}  // namespace Common
