#pragma once

#include <chrono>
#include <optional>
#include <string>
#include <vector>

#include "plat/sys/Process.h"

namespace desktoptest {

// Points this process and the programs it starts (Qt ones included) at display `name`.
void UseDisplay(const std::string& name);

// The desktop test window (DesktopTestWindow.cpp) running on the display DISPLAY names, and
// what it noted.
class TestWindowProcess {
public:
    // Starts the window and waits until it is active; false when it did not come.
    bool Start(const std::string& logPath, const std::string& picturePath, int secondAfterMs);
    ~TestWindowProcess();

    std::string Log() const;
    std::vector<std::string> Lines() const;
    // Whether the window notes `line`, waited for.
    bool Saw(const std::string& line, std::chrono::milliseconds limit = std::chrono::seconds(10)) const;
    // The last text its field held.
    std::string FieldText() const;

private:
    std::string logPath_;
    std::optional<plat::Process> process_;
};

}  // namespace desktoptest
