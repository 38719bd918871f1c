#pragma once

#include <optional>
#include <string>

#include "plat/sys/Result.h"
#include "plat/sys/RuntimeLayout.h"

// The record of the runtime a self-contained program (talven-standalone and what is packed
// from it) carries; empty for a program that uses the system's libraries.
plat::Result<std::optional<plat::runtime::ImageRecord>> ReadRuntimeRecord(const std::string& path);
