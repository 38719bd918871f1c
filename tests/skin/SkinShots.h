/*
 * Encodes a bitmap as PNG and writes it under the build folder's skin-shots directory, creating
 * that directory first.
 */
#pragma once

#include <filesystem>
#include <fstream>
#include <string>

#include "plat/ui/Bitmap.h"

namespace test {

// Writes a picture for people to look at into <build>/skin-shots/.
inline void SaveShot(const plat::Bitmap& bitmap, const std::string& name)
{
    const std::filesystem::path folder = std::filesystem::path(TALVEN_BINARY_DIR) / "skin-shots";
    std::filesystem::create_directories(folder);
    // When encoding fails, no file is written and no error is raised.
    if (auto png = bitmap.EncodePng())
        std::ofstream(folder / name, std::ios::binary).write(reinterpret_cast<const char*>(png->data()),
                                                             static_cast<std::streamsize>(png->size()));
}

}  // namespace test
