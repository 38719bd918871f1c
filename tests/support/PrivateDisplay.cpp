#include "support/PrivateDisplay.h"

#include <chrono>
#include <csignal>
#include <filesystem>
#include <thread>
#include <unistd.h>

// Last: Xlib's macros clash with names in the headers above.
#include <X11/Xlib.h>

namespace test {

namespace {

bool DisplayNumberTaken(int number)
{
    const std::string text = std::to_string(number);
    return std::filesystem::exists("/tmp/.X11-unix/X" + text) || std::filesystem::exists("/tmp/.X" + text + "-lock");
}

}  // namespace

PrivateDisplay::PrivateDisplay(const std::string& screen)
{
    if (!std::filesystem::exists("/usr/bin/Xvfb"))
        return;
    // A number of this process's own, or the next free one after it.
    int number = 200 + ::getpid() % 700;
    for (int tries = 0; tries < 50 && DisplayNumberTaken(number); ++tries)
        ++number;
    if (DisplayNumberTaken(number))
        return;
    name_ = ":" + std::to_string(number);
    auto server = plat::Process::Spawn("/usr/bin/Xvfb", {name_, "-nolisten", "tcp", "-screen", "0", screen});
    if (!server)
        return;
    server_.emplace(std::move(*server));
    const auto deadline = std::chrono::steady_clock::now() + std::chrono::seconds(10);
    while (!(display_ = XOpenDisplay(name_.c_str())) && std::chrono::steady_clock::now() < deadline)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    if (display_)
        return;
    server_->Terminate();
}

PrivateDisplay::~PrivateDisplay()
{
    if (display_)
        XCloseDisplay(display_);
    if (!server_)
        return;
    // Asked to end, Xvfb removes its socket and lock file; killed, it would leave them and
    // take the display number from later runs.
    ::kill(server_->Id(), SIGTERM);
    if (!server_->Wait(std::chrono::seconds(5))) {
        server_->Terminate();
        server_->Wait(std::chrono::seconds(5));
    }
}

}  // namespace test
