#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "plat/ui/Bitmap.h"
#include "support/ScratchFolder.h"

namespace test {

constexpr char kTestPassword[] = "pw-Skin.1";

// A picture of the given size whose every pixel is `argb` (straight, 0xAARRGGBB).
inline std::vector<std::uint8_t> SolidPng(int width, int height, std::uint32_t argb)
{
    std::vector<std::uint8_t> rgba;
    for (int i = 0; i < width * height; ++i) {
        rgba.push_back(static_cast<std::uint8_t>(argb >> 16));
        rgba.push_back(static_cast<std::uint8_t>(argb >> 8));
        rgba.push_back(static_cast<std::uint8_t>(argb));
        rgba.push_back(static_cast<std::uint8_t>(argb >> 24));
    }
    auto png = plat::Bitmap::FromStraightRgba(width, height, rgba).EncodePng();
    return png ? *png : std::vector<std::uint8_t>();
}

// Builds a skin-like archive with Info-ZIP zip: texts plain, pictures with kTestPassword.
// Returns the archive's bytes (empty when zip failed).
inline std::vector<std::uint8_t> MakeSkinArchive(const ScratchFolder& scratch,
                                                 const std::vector<std::pair<std::string, std::string>>& plain,
                                                 const std::vector<std::pair<std::string, std::vector<std::uint8_t>>>& encrypted)
{
    const std::string folder = scratch.Folder("entries");
    const std::string archive = scratch.Path() + "skin.zip";
    std::string plainNames;
    for (const auto& [name, text] : plain) {
        scratch.Write("entries/" + name, text);
        plainNames += " " + Quoted(name);
    }
    std::string encryptedNames;
    for (const auto& [name, bytes] : encrypted) {
        scratch.Write("entries/" + name, std::string(bytes.begin(), bytes.end()));
        encryptedNames += " " + Quoted(name);
    }
    const std::string zip = "cd " + Quoted(folder) + " && zip -q -X ";
    if (!plain.empty() && Run(zip + Quoted(archive) + plainNames) != 0)
        return {};
    if (!encrypted.empty() && Run(zip + "-P " + Quoted(kTestPassword) + " " + Quoted(archive) + encryptedNames) != 0)
        return {};
    const std::string bytes = ReadFileText(archive);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace test
