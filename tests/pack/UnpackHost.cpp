// A host for the packaging tests: it unpacks its package and tells what it found, without a
// window or an engine, so that what talven-pack writes can be checked from outside.
#include <cstdio>

#include "app/MacroList.h"
#include "plat/sys/ProgramValues.h"

int main()
{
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
