#include "plat/sys/PackageOffset.h"

namespace plat {
namespace {

// Four little-endian bytes in a section of their own, so that the package builder can find
// and patch them in the file. volatile: the value must be read from the image, never folded.
__attribute__((section(".talven.pkg"), used)) volatile std::int32_t packageOffset = 0;

}  // namespace

std::int32_t PackageOffset()
{
    return packageOffset;
}

}  // namespace plat
