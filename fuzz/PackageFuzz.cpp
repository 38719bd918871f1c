// Arbitrary bytes as the package behind a program: unpacking must neither crash nor write
// outside its folders, whatever the lengths and counts claim.
#include <cstddef>
#include <cstdint>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>

#include "app/MacroList.h"

namespace fs = std::filesystem;

namespace {

const fs::path& Scratch()
{
    static const fs::path folder = [] {
        fs::path path = fs::temp_directory_path() / ("talven-package-fuzz-" + std::to_string(std::random_device{}()));
        fs::create_directories(path);
        return path;
    }();
    return folder;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    const fs::path program = Scratch() / "program";
    const fs::path temp = Scratch() / "temp";
    const fs::path appData = Scratch() / "data";
    std::ofstream(program, std::ios::binary | std::ios::trunc)
        .write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size));
    fs::create_directories(temp);
    fs::create_directories(appData);

    UnpackEnvironment environment;
    environment.executablePath = program.string();
    environment.packageOffset = 1;  // the first byte stands for the program's image
    environment.tempFolder = temp.string() + "/";
    environment.appDataFolder = appData.string() + "/";
    environment.nameStorePath = (Scratch() / "names.ini").string();
    {
        const CMacroList list(environment);
        std::string comment;
        CMacroList::ReadCommentText(list.ConfigurationPath(), comment);
    }

    // Nothing may appear beside the three folders the unpacking owns.
    for (const auto& entry : fs::directory_iterator(Scratch())) {
        const auto name = entry.path().filename();
        if (name != "program" && name != "temp" && name != "data" && name != "names.ini")
            __builtin_trap();
    }
    fs::remove_all(temp);
    fs::remove_all(appData);
    return 0;
}
