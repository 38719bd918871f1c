// The host program: the main window of a package of macros.
#include <malloc.h>

#include <cstdio>
#include <string>
#include <string_view>

#include "TalvenVersion.h"
#include "plat/sys/CarriedRuntime.h"
#include "plat/sys/FileVersion.h"
#include "plat/sys/QuitRequest.h"
#include "ui/CTalvenApp.h"

TALVEN_FILE_VERSION(TALVEN_VERSION_MAJOR, TALVEN_VERSION_MINOR, TALVEN_VERSION_PATCH, TALVEN_VERSION_TWEAK);

namespace {

// Printed before the window system starts, so that it works without a display.
constexpr std::string_view kUsage = R"(Usage: PROGRAM [--help | --version]

A Talven program: a window with one page per macro of the package that talven-pack
appended to this file. Started without options (any other argument is ignored), it
unpacks the package, starts the runner engine (Morvane.exe) and shows the window, where
the user starts, pauses and stops the macros and edits their values.

  --help      print this text
  --version   print the version this file carries

Exit status:
  0  the user closed the window (or the program was ended by SIGTERM, SIGINT, SIGHUP)
  1  the program cannot start: it cannot enter its own folder, its skin is missing,
     or a self-contained program cannot unpack its runtime (the message says why)
  2  the runner engine could not be started (the user was told)
  3  the runner engine ended while the program ran (talvenlog.txt beside the program)

Where it puts things:
  configuration, macros, window files
                  the temporary folder: $TMPDIR if it is a private folder of the
                  user's, else /tmp/talven-<uid>/
  plug-ins        $XDG_DATA_HOME/Talven/plugin/ (default ~/.local/share/Talven/plugin/)
  runner engine   $XDG_DATA_HOME/Talven/Morvane.exe
  error log       <temporary folder>/VornLog/YYYYMMDD.log
  user settings   the program's path + .ini (a name ending in .exe loses it)
  start at login  $XDG_CONFIG_HOME/autostart/Talven_<FileName>.desktop
                  (default ~/.config/autostart/), while the settings ask for it
  runtime         a self-contained program unpacks its libraries once into
                  $XDG_CACHE_HOME/talven/ (default ~/.cache/talven/)
)";

// The usage under the name the program was started by: a packed program has a name of its own.
void PrintUsage(const char* program)
{
    std::string_view name = program ? program : "talven";
    if (const auto slash = name.rfind('/'); slash != std::string_view::npos)
        name.remove_prefix(slash + 1);
    constexpr std::string_view kPlaceholder = "PROGRAM";
    std::string usage(kUsage);
    usage.replace(usage.find(kPlaceholder), kPlaceholder.size(), name);
    std::fwrite(usage.data(), 1, usage.size(), stdout);
}

}  // namespace

int main(int argc, char** argv)
{
    // The program's threads (the transport's receivers, the window system's) allocate little:
    // one heap for all of them instead of an arena each keeps the idle program smaller.
    mallopt(M_ARENA_MAX, 1);
    plat::AdoptCarriedRuntime();
    // From here on a quit signal is kept, whatever start-up is doing, and heeded when it can be.
    plat::CatchQuitSignals();
    // The program takes no command line; the version and a usage are there for whoever asks.
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::printf("talven %s\n", plat::RunningFileVersion().c_str());
        return 0;
    }
    if (argc == 2 && (std::string_view(argv[1]) == "--help" || std::string_view(argv[1]) == "-h")) {
        PrintUsage(argv[0]);
        return 0;
    }
    CTalvenApp app;
    return app.Run(argc, argv);
}
