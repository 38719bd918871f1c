/*
 * Gives Nettle random bytes from the platform generator; on failure it zero-fills the output and
 * sets the flag.
 */
#include "ipc/NettleGlue.h"

#include <cstring>

#include "plat/sys/Random.h"

namespace Common {

void CNettleRandom::Fill(void* self, std::size_t length, std::uint8_t* out)
{
    if (plat::FillRandom(out, length))
        return;
    static_cast<CNettleRandom*>(self)->failed = true;
    std::memset(out, 0, length);
}

}  // namespace Common
