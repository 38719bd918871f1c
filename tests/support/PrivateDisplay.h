#pragma once

// Include this last: Xlib's macros (Status, None, Bool, ...) clash with names in other headers.

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <thread>
#include <unistd.h>

#include "plat/sys/Process.h"

#include <X11/Xlib.h>

namespace test {

// An X server of the test's own (Xvfb, 640 × 480, no window manager) on the first free
// display number from one derived from the process id; stopped with the object. Get() is
// null when none could be started (no Xvfb installed).
class PrivateDisplay {
public:
    PrivateDisplay()
    {
        if (!std::filesystem::exists("/usr/bin/Xvfb"))
            return;
        for (int attempt = 0; attempt < 8 && !display_; ++attempt)
            TryNumber(200 + (::getpid() + attempt * 97) % 700);
    }
    ~PrivateDisplay()
    {
        if (display_)
            XCloseDisplay(display_);
        if (server_) {
            server_->Terminate();
            server_->Wait(std::chrono::seconds(5));
        }
    }
    PrivateDisplay(const PrivateDisplay&) = delete;
    PrivateDisplay& operator=(const PrivateDisplay&) = delete;

    Display* Get() const { return display_; }
    const std::string& Name() const { return name_; }

private:
    void TryNumber(int number)
    {
        const std::string name = ":" + std::to_string(number);
        if (std::filesystem::exists("/tmp/.X11-unix/X" + std::to_string(number)) ||
            std::filesystem::exists("/tmp/.X" + std::to_string(number) + "-lock"))
            return;
        auto server = plat::Process::Spawn("/usr/bin/Xvfb", {name, "-nolisten", "tcp", "-screen", "0", "640x480x24"});
        if (!server)
            return;
        const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
        while (std::chrono::steady_clock::now() < deadline) {
            if ((display_ = XOpenDisplay(name.c_str()))) {
                name_ = name;
                server_.emplace(std::move(*server));
                return;
            }
            if (server->Wait(std::chrono::milliseconds(0)))
                return;  // it could not take the number
            std::this_thread::sleep_for(std::chrono::milliseconds(20));
        }
        server->Terminate();
        server->Wait(std::chrono::seconds(5));
    }

    std::string name_;
    std::optional<plat::Process> server_;
    Display* display_ = nullptr;
};

}  // namespace test
