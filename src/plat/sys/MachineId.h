#pragma once

#include <cstdint>

namespace plat {

// A 32-bit identifier of this machine for usage statistics, stable across runs: a hash of
// the system's machine id keyed with our own name, so the id itself never leaves the
// machine. 0 when the system has no machine id.
std::uint32_t MachineId();

}  // namespace plat
