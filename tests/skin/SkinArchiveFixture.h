#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

#include <zlib.h>

#include "support/ScratchFolder.h"

namespace test {

constexpr char kTestPassword[] = "pw-Skin.1";

// A PNG of the given size whose every pixel is `argb` (straight, 0xAARRGGBB), written
// here byte for byte so that no encoder changes the colours of translucent pixels.
inline std::vector<std::uint8_t> SolidPng(int width, int height, std::uint32_t argb)
{
    std::vector<std::uint8_t> rows;
    for (int y = 0; y < height; ++y) {
        rows.push_back(0);
        for (int x = 0; x < width; ++x) {
            for (int shift : {16, 8, 0, 24})
                rows.push_back(static_cast<std::uint8_t>(argb >> shift));
        }
    }
    uLongf packedSize = compressBound(static_cast<uLong>(rows.size()));
    std::vector<std::uint8_t> packed(packedSize);
    compress(packed.data(), &packedSize, rows.data(), static_cast<uLong>(rows.size()));
    packed.resize(packedSize);

    std::vector<std::uint8_t> png = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n'};
    const auto put32 = [](std::vector<std::uint8_t>& out, std::uint32_t v) {
        for (int shift : {24, 16, 8, 0})
            out.push_back(static_cast<std::uint8_t>(v >> shift));
    };
    const auto chunk = [&](const char* kind, const std::vector<std::uint8_t>& data) {
        put32(png, static_cast<std::uint32_t>(data.size()));
        std::vector<std::uint8_t> body(kind, kind + 4);
        body.insert(body.end(), data.begin(), data.end());
        png.insert(png.end(), body.begin(), body.end());
        put32(png, static_cast<std::uint32_t>(crc32(0, body.data(), static_cast<uInt>(body.size()))));
    };
    std::vector<std::uint8_t> header;
    put32(header, static_cast<std::uint32_t>(width));
    put32(header, static_cast<std::uint32_t>(height));
    header.insert(header.end(), {8, 6, 0, 0, 0});
    chunk("IHDR", header);
    chunk("IDAT", packed);
    chunk("IEND", {});
    return png;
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
    // zip adds to an archive that is there; each skin starts from nothing.
    std::filesystem::remove(archive);
    const std::string zip = "cd " + Quoted(folder) + " && zip -q -X ";
    if (!plain.empty() && Run(zip + Quoted(archive) + plainNames) != 0)
        return {};
    if (!encrypted.empty() && Run(zip + "-P " + Quoted(kTestPassword) + " " + Quoted(archive) + encryptedNames) != 0)
        return {};
    const std::string bytes = ReadFileText(archive);
    return std::vector<std::uint8_t>(bytes.begin(), bytes.end());
}

}  // namespace test
