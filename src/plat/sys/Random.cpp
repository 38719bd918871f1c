/*
 * Fills the caller's buffer with bytes from the kernel's random generator, calling getrandom again
 * until every byte is written.
 */
#include "plat/sys/Random.h"

#include <sys/random.h>

#include <cerrno>
#include <cstring>

namespace plat {

Status FillRandom(void* buffer, std::size_t size)
{
    auto* bytes = static_cast<unsigned char*>(buffer);
    while (size > 0) {
        const ssize_t got = ::getrandom(bytes, size, 0);
        if (got < 0) {
            if (errno == EINTR)
                continue;
            return Status::Failure(std::string("getrandom: ") + std::strerror(errno));
        }
        // A short read only moves past the bytes already filled, and the next call asks for the
        // rest.
        bytes += got;
        size -= static_cast<std::size_t>(got);
    }
    return {};
}

}  // namespace plat
