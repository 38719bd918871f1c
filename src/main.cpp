// The host program. Until its window exists it unpacks its package and tells what it found.
#include <cstdio>
#include <string_view>

#include "TalvenVersion.h"
#include "app/MacroList.h"
#include "plat/sys/FileVersion.h"
#include "plat/sys/ProgramValues.h"

TALVEN_FILE_VERSION(TALVEN_VERSION_MAJOR, TALVEN_VERSION_MINOR, TALVEN_VERSION_PATCH, TALVEN_VERSION_TWEAK);

int main(int argc, char** argv)
{
    // The program takes no command line; the version is there for whoever asks.
    if (argc == 2 && std::string_view(argv[1]) == "--version") {
        std::printf("talven %s\n", plat::RunningFileVersion().c_str());
        return 0;
    }
    if (!plat::FixProgramValues()) {
        std::fprintf(stderr, "talven: cannot find or enter the program's own folder\n");
        return 1;
    }
    const CMacroList package;
    if (package.ConfigurationPath().empty()) {
        std::printf("no package\n");
        return 0;
    }
    const PackageValues& values = package.Values();
    std::printf("configuration: %s\n", package.ConfigurationPath().c_str());
    std::printf("package file name: %s\n", values.fileName.c_str());
    std::printf("stop-all hotkey: 0x%08x\n", package.StopAllHotkey());
    std::printf("hide script pages: %d, hide settings button: %d\n", values.hideScriptPage,
                values.hideSettingPage);
    for (std::size_t i = 0; i < package.MacroCount(); ++i)
        std::printf("macro %zu: %s\n", i + 1, package.MacroFile(i).c_str());
    return 0;
}
