/*
 * Finds the engine's shared address block by a name built from the login name and host id, and
 * copies it into a fixed 548-byte buffer. Parse takes the process id, queue name and RSA key from
 * fixed offsets in that buffer. RemoveEndedServer chains the steps: it reads and parses the block,
 * returns if the named process still runs, then removes the queue and, if asked, the block.
 */
#include "ipc/ServerAddress.h"

#include <algorithm>
#include <cstdio>
#include <cstring>

#include <boost/interprocess/shared_memory_object.hpp>

#include "diag/LogWriter.h"
#include "ipc/ShareMemory.h"
#include "ipc/SharedQueue.h"
#include "plat/sys/LittleEndian.h"
#include "plat/sys/Process.h"
#include "plat/sys/UserIdentity.h"

namespace Common {
namespace {

// The process id takes bytes 0 to 3, the queue name bytes 4 to 35, and the key bytes 36 to 295. 36
// + 260 = 296 is kServerAddressMinSize.
constexpr std::size_t kQueueNameOffset = 4;
constexpr std::size_t kQueueNameSize = 32;
constexpr std::size_t kKeyOffset = 36;

}  // namespace

std::string ServerAddressName(const std::string& loginName, std::uint32_t hostId)
{
    char hex[16];
    // Upper-case hex without padding; for example, 255 gives "FF". Sixteen bytes hold all eight
    // digits of any 32-bit value plus the terminator.
    std::snprintf(hex, sizeof hex, "%X", hostId);
    return "VornSrvNameAddr_" + loginName + "_" + hex;
}

bool ReadServerAddress(std::uint32_t hostId, std::uint8_t (&buffer)[kServerAddressSize])
{
    const std::string name = ServerAddressName(plat::LoginName(), hostId);
    CShareMemory memory;
    if (!memory.Open(name) || !memory.Map())
        return false;
    // A block shorter than 296 bytes would cut off part of the key.
    if (memory.Size() < kServerAddressMinSize) {
        WriteError(GetLogWriter(), "address block %s holds only %zu bytes", name.c_str(),
                   memory.Size());
        return false;
    }
    // Bytes past the mapped size are zeroed, so a short block parses as if its tail held zeros.
    const std::size_t size = std::min(memory.Size(), kServerAddressSize);
    std::memcpy(buffer, memory.Data(), size);
    std::fill(buffer + size, buffer + kServerAddressSize, 0);
    return true;
}

bool CServerAddress::Parse(const std::uint8_t (&block)[kServerAddressSize])
{
    const auto* name = reinterpret_cast<const char*>(block + kQueueNameOffset);
    // strnlen never reads past the 32-byte field; a length of 32 means no terminating zero lies
    // within it.
    const std::size_t length = strnlen(name, kQueueNameSize);
    if (length == 0 || length == kQueueNameSize)
        return false;
    queueName.assign(name, length);
    processId = plat::LoadLittle32(block);
    // The name is used as a shared-object name, in which a '/' would change the path.
    if (queueName.find('/') != std::string::npos)
        return false;
    key = CRsaPublicKey::FromBlock(block + kKeyOffset);
    return true;
}

void RemoveEndedServer(std::uint32_t hostId, const std::string& keepQueue, bool withBlock)
{
    namespace bip = boost::interprocess;
    std::uint8_t block[kServerAddressSize] = {};
    CServerAddress left;
    if (!ReadServerAddress(hostId, block) || !left.Parse(block))
        return;
    // A block whose process still runs belongs to a live engine and is left alone.
    if (plat::Process::IsRunning(static_cast<int>(left.processId)))
        return;
    // keepQueue is spared, so the caller's own queue is not removed even when an ended engine's
    // block names it.
    if (left.queueName != keepQueue)
        CSharedQueue::Remove(left.queueName);
    // Any interprocess_exception while removing the block is swallowed, so a failed cleanup does
    // not reach the caller.
    try {
        const std::string blockName = ServerAddressName(plat::LoginName(), hostId);
        // The block is removed only when it is the user's own.
        if (withBlock && plat::IsOwnSharedObject(blockName))
            bip::shared_memory_object::remove(blockName.c_str());
    } catch (const bip::interprocess_exception&) {
    }
}

}  // namespace Common
