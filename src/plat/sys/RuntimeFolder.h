#pragma once

#include <string>

#include "plat/sys/Result.h"

namespace plat {

// The folder of the user's named objects, ending with "/": $XDG_RUNTIME_DIR/talven/ when
// XDG_RUNTIME_DIR is set, else /tmp/talven-<uid>/run/. Made 0700 when missing; refused when
// it (or, in /tmp, its parent) is a link or belongs to someone else. Looked up at each call
// so that a process that changes XDG_RUNTIME_DIR sees the change.
Result<std::string> RuntimeFolder();

// A named object's name as it may appear in a file or semaphore name: "/" and "\" become "_".
std::string FlatObjectName(const std::string& name);

}  // namespace plat
