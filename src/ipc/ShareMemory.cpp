/*
 * Opens and maps a named shared-memory block read-only through Boost.Interprocess, keeping the
 * Boost types behind a private Objects struct. Open must succeed before Map. Data and Size give
 * null and zero until Map succeeds. A new Open first releases the previous region and object, and
 * checks that the block is private before opening it.
 */
#include "ipc/ShareMemory.h"

#include <boost/interprocess/mapped_region.hpp>
#include <boost/interprocess/shared_memory_object.hpp>

#include "diag/LogWriter.h"
#include "plat/sys/UserIdentity.h"

namespace Common {

namespace bip = boost::interprocess;

// Holds the Boost objects, so the header needs no Boost include.
struct CShareMemory::Objects {
    std::unique_ptr<bip::shared_memory_object> object;
    std::unique_ptr<bip::mapped_region> region;
};

CShareMemory::CShareMemory() : objects_(std::make_unique<Objects>()) {}

CShareMemory::~CShareMemory() = default;

bool CShareMemory::Open(const std::string& name)
{
    // The region is mapped from the object, so it is released first.
    objects_->region.reset();
    objects_->object.reset();
    name_ = name;
    // The privacy check runs before anything is opened.
    if (!plat::IsPrivateSharedObject(name)) {
        // Nothing there is the usual answer (no engine yet); only someone else's block is a fault.
        if (plat::SharedObjectExists(name))
            WriteError(GetLogWriter(), "shared memory %s belongs to another user, is open to others or is not a file",
                       name.c_str());
        return false;
    }
    try {
        objects_->object = std::make_unique<bip::shared_memory_object>(bip::open_only, name.c_str(),
                                                                       bip::read_only);
        return true;
    } catch (const bip::interprocess_exception& error) {
        WriteError(GetLogWriter(), "open shared memory %s: %s", name.c_str(), error.what());
        return false;
    }
}

bool CShareMemory::Map()
{
    // Map without a successful Open fails quietly, with no log record.
    if (!objects_->object)
        return false;
    try {
        objects_->region = std::make_unique<bip::mapped_region>(*objects_->object, bip::read_only);
        return true;
    } catch (const bip::interprocess_exception& error) {
        WriteError(GetLogWriter(), "map shared memory %s: %s", name_.c_str(), error.what());
        return false;
    }
}

const std::uint8_t* CShareMemory::Data() const
{
    // Before a successful Map these give null and zero, so callers can check Size alone.
    return objects_->region ? static_cast<const std::uint8_t*>(objects_->region->get_address())
                            : nullptr;
}

std::size_t CShareMemory::Size() const
{
    return objects_->region ? objects_->region->get_size() : 0;
}

}  // namespace Common
