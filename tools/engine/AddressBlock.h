#pragma once

#include <cstdint>
#include <string>

#include "ipc/RsaCipher.h"
#include "plat/sys/Result.h"

namespace Morvane {

// The engine's server address block "VornSrvNameAddr_<login name>_<host id>": 548 bytes in
// POSIX shared memory, mode 0600. Bytes 0 to 3 hold the engine's process id (little-endian),
// 4 to 35 its queue name, 36 to 295 its RSA public key; the rest is zero. The block is
// removed when the object goes away.
class CAddressBlock {
public:
    static constexpr std::size_t kSize = 548;

    // Replaces a block left behind by an engine that died (and removes the queue it names):
    // whoever holds the instance lock owns the name.
    static plat::Result<CAddressBlock> Publish(std::uint32_t hostId, const std::string& queueName,
                                               const Common::CRsaPublicKey& key);

    CAddressBlock(CAddressBlock&& other) noexcept;
    CAddressBlock& operator=(CAddressBlock&&) = delete;
    CAddressBlock(const CAddressBlock&) = delete;
    ~CAddressBlock();

    const std::string& Name() const { return name_; }

private:
    explicit CAddressBlock(std::string name) : name_(std::move(name)) {}
    std::string name_;
};

}  // namespace Morvane
