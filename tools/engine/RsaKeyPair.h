#pragma once

#include <cstdint>
#include <memory>
#include <vector>

#include "ipc/RsaCipher.h"
#include "plat/sys/Result.h"

namespace Morvane {

// The engine's RSA key, made fresh at every start: the public half goes into the address
// block, the private half deciphers the host's registration.
class CRsaKeyPair {
public:
    static plat::Result<CRsaKeyPair> Generate(unsigned bits = 1024);

    Common::CRsaPublicKey PublicKey() const { return publicKey_; }
    // PKCS #1 v1.5 (block type 2) deciphering of one k-byte block.
    plat::Result<std::vector<std::uint8_t>> Decrypt(const std::uint8_t* data, std::size_t size) const;

private:
    struct Keys;

    std::shared_ptr<const Keys> keys_;
    Common::CRsaPublicKey publicKey_;
};

}  // namespace Morvane
