#pragma once

#include <string>

namespace plat {

// The login name of the effective user, as the password database gives it.
std::string LoginName();

// True when the POSIX shared-memory object `name` (as it appears in /dev/shm) is a regular
// file that belongs to the effective user. Queues and memory blocks of other users are not
// trusted.
bool IsOwnSharedObject(const std::string& name);
// True when it is, besides, closed to everyone else (mode 0600 or stricter), as the objects
// of the engine contract are made: one that others may write could say anything.
bool IsPrivateSharedObject(const std::string& name);
// True when anything at all is there under `name` in /dev/shm.
bool SharedObjectExists(const std::string& name);

}  // namespace plat
