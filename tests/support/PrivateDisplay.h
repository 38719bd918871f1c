#pragma once

#include <optional>
#include <string>

#include "plat/sys/Process.h"

// Xlib's Display, without Xlib's macros (Status, None, ...) in every file that includes this.
struct _XDisplay;

namespace test {

// A private Xvfb on a free display number near one derived from the process id, with a
// connection to it. Get() is null when Xvfb is missing or does not start.
class PrivateDisplay {
public:
    // `screen`: Xvfb's WIDTHxHEIGHTxDEPTH.
    explicit PrivateDisplay(const std::string& screen = "640x480x24");
    ~PrivateDisplay();
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    _XDisplay* Get() const { return display_; }
    const std::string& Name() const { return name_; }

private:
    std::string name_;
    std::optional<plat::Process> server_;
    _XDisplay* display_ = nullptr;
};

}  // namespace test
