/*
 * Builds a random name by mapping the low six bits of each random byte to one of the 64 alphabet
 * characters; for example, byte 193 gives index 1, the character '0'.
 */
#include "ipc/RandomString.h"

#include <vector>

#include "plat/sys/Random.h"

namespace Common {

static_assert(sizeof(kRandomAlphabet) == 65, "64 characters and the terminating zero");

std::string RandomString(std::size_t length)
{
    std::vector<unsigned char> bytes(length);
    if (!plat::FillRandom(bytes.data(), bytes.size()))
        return {};
    std::string text(length, '\0');
    for (std::size_t i = 0; i < length; ++i)
        text[i] = kRandomAlphabet[bytes[i] & 63];
    return text;
}

}  // namespace Common
