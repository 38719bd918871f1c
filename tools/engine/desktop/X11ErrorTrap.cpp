#include "X11ErrorTrap.h"

#include <atomic>

namespace Morvane {

namespace {
std::atomic<unsigned long> errors {0};
}

void CountXError()
{
    ++errors;
}

XErrorTrap::XErrorTrap(Display* display) : display_(display)
{
    XSync(display_, False);
    before_ = errors;
}

bool XErrorTrap::Failed()
{
    XSync(display_, False);
    return errors != before_;
}

}  // namespace Morvane
