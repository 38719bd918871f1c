#pragma once

#include <X11/Xlib.h>

namespace Morvane {

// Xlib has one error handler for the whole process; the desktop's handler counts every
// error here, and a trap tells whether a request made while it lived failed.
void CountXError();

class XErrorTrap {
public:
    explicit XErrorTrap(Display* display);
    // Waits for the server to answer every request so far. An error of another thread at the
    // same moment may count too: callers treat a failure as "do it the safe way".
    bool Failed();

private:
    Display* display_;
    unsigned long before_;
};

}  // namespace Morvane
