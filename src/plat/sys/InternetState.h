#pragma once

namespace plat {

// True when a network interface other than loopback is up and running with an address:
// the nearest thing Linux has to "the system reports an internet connection".
bool InternetConnected();

}  // namespace plat
