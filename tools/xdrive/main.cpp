// talven-xdrive: drives a program's windows on an X display (the one DISPLAY names) as a
// person would, for scripts/demo and for checking a package by hand.
//
//   talven-xdrive wait PID [TITLE] [SECONDS]   waits for a shown window; prints "ID X Y WIDTH HEIGHT"
//   talven-xdrive click X Y                    a left click on the screen
//   talven-xdrive key KEYSYM                   presses and releases a key ("Return", "F9")
//   talven-xdrive shot FILE [X Y WIDTH HEIGHT] the screen (or a part of it) as a PNG
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <vector>

#include "XDrive.h"

namespace {

int Usage()
{
    std::fprintf(stderr,
                 "usage: talven-xdrive wait PID [TITLE] [SECONDS]\n"
                 "       talven-xdrive click X Y\n"
                 "       talven-xdrive key KEYSYM\n"
                 "       talven-xdrive shot FILE [X Y WIDTH HEIGHT]\n");
    return 2;
}

bool ToInt(const std::string& text, int& value)
{
    char* end = nullptr;
    const long parsed = std::strtol(text.c_str(), &end, 10);
    if (text.empty() || *end != '\0' || parsed < -100000 || parsed > 100000)
        return false;
    value = static_cast<int>(parsed);
    return true;
}

}  // namespace

int main(int argc, char** argv)
{
    const std::vector<std::string> args(argv + 1, argv + argc);
    if (args.empty())
        return Usage();
    auto display = xdrive::Display::Open();
    if (!display) {
        std::fprintf(stderr, "talven-xdrive: cannot open the display\n");
        return 1;
    }
    const std::string& command = args[0];
    if (command == "wait" && args.size() >= 2 && args.size() <= 4) {
        int pid = 0;
        int seconds = 30;
        if (!ToInt(args[1], pid) || (args.size() == 4 && !ToInt(args[3], seconds)))
            return Usage();
        const std::string title = args.size() >= 3 ? args[2] : std::string();
        const auto window = display->WaitForWindow(pid, title, std::chrono::seconds(seconds));
        if (!window) {
            std::fprintf(stderr, "talven-xdrive: no window of process %d within %d s\n", pid, seconds);
            return 1;
        }
        std::printf("0x%lx %d %d %d %d\n", window->id, window->box.x, window->box.y, window->box.width,
                    window->box.height);
        return 0;
    }
    if (command == "click" && args.size() == 3) {
        int x = 0, y = 0;
        if (!ToInt(args[1], x) || !ToInt(args[2], y))
            return Usage();
        if (!display->HasXTest()) {
            std::fprintf(stderr, "talven-xdrive: the display has no XTest extension\n");
            return 1;
        }
        display->Click(x, y);
        return 0;
    }
    if (command == "key" && args.size() == 2) {
        if (!display->HasXTest() || !display->Key(args[1])) {
            std::fprintf(stderr, "talven-xdrive: cannot press %s\n", args[1].c_str());
            return 1;
        }
        return 0;
    }
    if (command == "shot" && (args.size() == 2 || args.size() == 6)) {
        xdrive::Box box = display->Screen();
        if (args.size() == 6 && !(ToInt(args[2], box.x) && ToInt(args[3], box.y) && ToInt(args[4], box.width) &&
                                  ToInt(args[5], box.height)))
            return Usage();
        const auto pixels = display->Capture(box);
        if (!xdrive::WritePng(args[1], pixels, box.width, box.height)) {
            std::fprintf(stderr, "talven-xdrive: cannot write %s\n", args[1].c_str());
            return 1;
        }
        return 0;
    }
    return Usage();
}
