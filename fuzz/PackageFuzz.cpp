// Arbitrary bytes as the package behind a program: unpacking must neither crash nor write
// outside its folders, whatever the lengths and counts claim.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <string>

#include "FuzzScratch.h"
#include "app/MacroList.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The program is read by path like the running one; a memory file keeps the disk out of it.
    static const fuzz::MemoryFile program;
    program.Assign(data, size);
    const fuzz::ScratchFolder folder;
    const fs::path& scratch = folder.Path();
    const fs::path temp = scratch / "temp";
    const fs::path appData = scratch / "data";
    fs::create_directories(temp);
    fs::create_directories(appData);

    UnpackEnvironment environment;
    environment.executablePath = program.Path();
    environment.packageOffset = 1;  // the first byte stands for the program's image
    environment.tempFolder = temp.string() + "/";
    environment.appDataFolder = appData.string() + "/";
    environment.nameStorePath = (scratch / "names.ini").string();
    {
        const CMacroList list(environment);
        std::string comment;
        CMacroList::ReadCommentText(list.ConfigurationPath(), comment);
    }

    // Nothing may appear beside the folders the unpacking owns.
    for (const auto& entry : fs::directory_iterator(scratch)) {
        const auto name = entry.path().filename();
        if (name != "temp" && name != "data" && name != "names.ini")
            __builtin_trap();
    }
    return 0;
}
