// The host program: the main window of a package of macros.
#include <cstdio>
#include <string_view>

#include "TalvenVersion.h"
#include "plat/sys/CarriedRuntime.h"
#include "plat/sys/FileVersion.h"
#include "ui/CTalvenApp.h"

TALVEN_FILE_VERSION(TALVEN_VERSION_MAJOR, TALVEN_VERSION_MINOR, TALVEN_VERSION_PATCH, TALVEN_VERSION_TWEAK);

int main(int argc, char** argv)
{
    plat::AdoptCarriedRuntime();
    // The program takes no command line; the version is there for whoever asks.
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::printf("talven %s\n", plat::RunningFileVersion().c_str());
        return 0;
    }
    CTalvenApp app;
    return app.Run(argc, argv);
}
