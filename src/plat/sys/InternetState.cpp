/*
 * Judges connectivity from the interface list alone, sending no traffic: true once an interface is
 * up, running, not loopback and has an IPv4 or IPv6 address.
 */
#include "plat/sys/InternetState.h"

#include <ifaddrs.h>
#include <net/if.h>
#include <sys/socket.h>

namespace plat {

bool InternetConnected()
{
    ifaddrs* list = nullptr;
    if (::getifaddrs(&list) != 0)
        return false;
    bool connected = false;
    // The loop stops at the first match; the list is freed afterwards.
    for (const ifaddrs* entry = list; entry && !connected; entry = entry->ifa_next) {
        const unsigned flags = entry->ifa_flags;
        const bool routable = entry->ifa_addr
                              && (entry->ifa_addr->sa_family == AF_INET || entry->ifa_addr->sa_family == AF_INET6);
        connected = routable && (flags & IFF_UP) && (flags & IFF_RUNNING) && !(flags & IFF_LOOPBACK);
    }
    ::freeifaddrs(list);
    return connected;
}

}  // namespace plat
