#pragma once

#include <cstddef>

#include "plat/sys/Result.h"

namespace plat {

// Fills the buffer from the kernel's cryptographic generator (getrandom). Blocks only
// until the generator is seeded at boot.
Status FillRandom(void* buffer, std::size_t size);

}  // namespace plat
