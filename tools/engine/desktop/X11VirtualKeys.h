#pragma once

#include <cstdint>

namespace Morvane {

// The X key symbol of a virtual-key code; 0 for a code without one.
unsigned long KeySymOf(std::uint16_t virtualKey);
// The virtual-key code of an X key symbol (the first, where two name the same key); 0 for
// a symbol without one.
std::uint16_t VirtualKeyOf(unsigned long keySym);

}  // namespace Morvane
