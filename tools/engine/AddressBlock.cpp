/*
 * Builds the engine's address block in a zeroed local buffer, then publishes it as a named
 * shared-memory object that only the owner can read and write. The returned CAddressBlock holds
 * that name and removes the object when it is destroyed. A moved-from instance holds an empty
 * name, so only one owner removes it.
 */
#include "AddressBlock.h"

#include <boost/interprocess/mapped_region.hpp>
#include <boost/interprocess/shared_memory_object.hpp>

#include <cstring>

#include "ipc/ServerAddress.h"
#include "plat/sys/LittleEndian.h"
#include "plat/sys/Process.h"
#include "plat/sys/UserIdentity.h"

namespace Morvane {

namespace bip = boost::interprocess;

plat::Result<CAddressBlock> CAddressBlock::Publish(std::uint32_t hostId, const std::string& queueName,
                                                   const Common::CRsaPublicKey& key)
{
    using Failure = plat::Result<CAddressBlock>;
    static_assert(kSize == Common::kServerAddressSize);
    // The name gets bytes 4 to 35, 32 in all. Capping it at 31 keeps at least one zero byte after
    // it, and an empty name is refused.
    if (queueName.empty() || queueName.size() > 31)
        return Failure::Failure("the queue name does not fit the address block");
    // Zero-filled, so every byte that the copies below leave alone stays zero.
    std::uint8_t block[kSize] = {};
    plat::StoreLittle32(block, static_cast<std::uint32_t>(plat::Process::CurrentId()));
    std::memcpy(block + 4, queueName.data(), queueName.size());
    plat::StoreLittle32(block + 36, key.bits);
    std::memcpy(block + 40, key.modulus, sizeof key.modulus);
    std::memcpy(block + 168, key.exponent, sizeof key.exponent);

    const std::string name = Common::ServerAddressName(plat::LoginName(), hostId);
    // A block left by an engine that was killed still names its queue, which nobody removed.
    Common::RemoveEndedServer(hostId, queueName, false);
    try {
        // create_only fails when the name already exists, so a block left by an earlier engine is
        // removed first.
        bip::shared_memory_object::remove(name.c_str());
        bip::permissions owner;
        owner.set_permissions(0600);
        bip::shared_memory_object memory(bip::create_only, name.c_str(), bip::read_write, owner);
        // Made before truncate and mapping: if either of them throws, this object's destructor
        // removes the shared memory just created.
        CAddressBlock published(name);
        memory.truncate(kSize);
        bip::mapped_region region(memory, bip::read_write);
        std::memcpy(region.get_address(), block, kSize);
        return published;
    } catch (const bip::interprocess_exception& error) {
        return Failure::Failure("cannot publish the address block " + name + ": " + error.what());
    }
}

CAddressBlock::CAddressBlock(CAddressBlock&& other) noexcept : name_(std::move(other.name_))
{
    other.name_.clear();
}

CAddressBlock::~CAddressBlock()
{
    if (!name_.empty())
        bip::shared_memory_object::remove(name_.c_str());
}

}  // namespace Morvane
