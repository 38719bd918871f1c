/*
 * Parses the record command line, then checks the stop key, the display and the output file. It
 * records desktop input until the stop key and writes it as a macro with a fixed id and name.
 * Every error goes to stderr, and bad arguments also print the usage text.
 */
#include "RecordCommand.h"

#include <cstdio>
#include <cstdlib>
#include <fstream>
#include <string>
#include <string_view>

#include "Hotkey.h"
#include "app/HotkeyText.h"
#include "desktop/RecordedMacro.h"
#include "desktop/X11Recorder.h"
#include "desktop/X11VirtualKeys.h"

namespace Morvane {

namespace {

constexpr int kExitUsage = 2;
constexpr int kExitFailed = 6;

int Usage(const std::string& why)
{
    std::fprintf(stderr, "Morvane.exe: %s\nUsage: Morvane.exe --record FILE [--stop-key KEY]\n", why.c_str());
    return kExitUsage;
}

}  // namespace

int RunRecordCommand(int argc, char** argv)
{
    // Three arguments are the program, the command and FILE; five add --stop-key KEY.
    if (argc != 3 && argc != 5)
        return Usage("--record takes a file, and may take --stop-key KEY");
    const std::string file = argv[2];
    std::string keyText = "F12";
    if (argc == 5) {
        if (std::string_view(argv[3]) != "--stop-key")
            return Usage(std::string("unknown option ") + argv[3]);
        keyText = argv[4];
    }
    const auto stopKey = ParseHotkey(keyText);
    if (!stopKey)
        return Usage("--stop-key: " + stopKey.Error());
    const unsigned long stopSymbol = KeySymOf(stopKey->key);
    // The stop key must be one key that maps to a key symbol; any modifier is refused.
    if (stopSymbol == 0 || stopKey->modifiers != 0)
        return Usage("--stop-key: " + keyText + " cannot be told apart on the display; name one key");
    const char* display = std::getenv("DISPLAY");
    if (!display || !*display) {
        std::fprintf(stderr, "Morvane.exe: no DISPLAY to record\n");
        return kExitFailed;
    }
    // Opened first: a file that cannot be written is told before anything is recorded.
    std::ofstream out(file, std::ios::binary | std::ios::trunc);
    if (!out) {
        std::fprintf(stderr, "Morvane.exe: cannot write %s\n", file.c_str());
        return kExitFailed;
    }
    const std::string stopName = HotkeyText(stopKey->key, 0, 0);
    // The lambda prints the prompt naming the stop key; RecordDesktop decides when to call it.
    const auto inputs = RecordDesktop(display, stopSymbol, [&] {
        std::fprintf(stderr, "recording on %s: press %s to stop\n", display, stopName.c_str());
        std::fflush(stderr);
    });
    if (!inputs) {
        std::fprintf(stderr, "Morvane.exe: %s\n", inputs.Error().c_str());
        return kExitFailed;
    }
    out << "@id recorded\n@name Recorded macro\n" << MacroOfRecording(*inputs);
    out.close();
    // close flushes the buffered macro, so a write failure can show up only here.
    if (!out) {
        std::fprintf(stderr, "Morvane.exe: cannot write %s\n", file.c_str());
        return kExitFailed;
    }
    std::fprintf(stderr, "recorded %zu inputs into %s\n", inputs->size(), file.c_str());
    return 0;
}

}  // namespace Morvane
