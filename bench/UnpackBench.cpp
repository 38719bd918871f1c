// Unpacking a package with 200 MB of archives, against copying the package's bytes with cp.
// A third line shows the floor of any unpacking that must unmask, check and write the bytes:
// a plain loop that reads the package, unmasks it, takes its CRC-32 and writes it out.
// Run from a Release build: unpack_bench [megabytes] [rounds] [random|mixed]
#include <algorithm>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <random>
#include <string>
#include <vector>

#include <libdeflate.h>

#include "Samples.h"
#include "app/MacroList.h"
#include "app/PackageStream.h"
#include "plat/sys/File.h"

namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;

namespace {

using bench::Median;
using bench::Milliseconds;

int Run(const std::string& command)
{
    return std::system(command.c_str());
}

// Files of `total` bytes in all: random bytes (which zip stores) and, when `mixed`, every
// second file text (which zip deflates).
void MakeContent(const fs::path& folder, std::size_t total, bool mixed, std::mt19937& random)
{
    fs::create_directories(folder);
    // Each file is at most 8 MiB. With the default 200 MB, the plugins archive gets 100 MiB: 12
    // full files and a thirteenth of 4 MiB.
    constexpr std::size_t kFileSize = 8u << 20;
    std::vector<char> bytes(kFileSize);
    // The loop runs while the file's start lies below `total`, so a remainder shorter than a whole
    // file still gets a file of its own.
    for (std::size_t i = 0; i * kFileSize < total; ++i) {
        if (!mixed || i % 2 == 0) {
            for (auto& b : bytes)
                b = static_cast<char>(random());
        } else {
            // The phrase has 27 characters, newline included, so the index never leaves it. The
            // random shift of 0 to 2 keeps the text compressible without being one exact repeat.
            for (std::size_t j = 0; j < bytes.size(); ++j)
                bytes[j] = "macro line with some words\n"[(j + random() % 3) % 27];
        }
        // The buffer is reused for every file, so the last, shorter file writes only the first
        // part of the freshly filled bytes.
        std::ofstream(folder / ("file" + std::to_string(i) + ".bin"), std::ios::binary)
            .write(bytes.data(), static_cast<std::streamsize>(std::min(kFileSize, total - i * kFileSize)));
    }
}

// The value is written low byte first, whatever the host's byte order.
void PutUInt32(std::ofstream& out, std::uint32_t value)
{
    const char bytes[4] = {static_cast<char>(value), static_cast<char>(value >> 8), static_cast<char>(value >> 16),
                           static_cast<char>(value >> 24)};
    out.write(bytes, 4);
}

// An entry is its length as four bytes, then the masked content. The whole file is read into
// memory first, so the length is known before writing.
void PutEntry(std::ofstream& out, const fs::path& file)
{
    std::ifstream in(file, std::ios::binary);
    std::string content((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
    PutUInt32(out, static_cast<std::uint32_t>(content.size()));
    TogglePackageMask(reinterpret_cast<std::uint8_t*>(content.data()), content.size());
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
}

// Reads, unmasks, checks and writes `from` to `to` in blocks; returns the CRC so that the
// work cannot be left out.
std::uint32_t UnmaskCheckAndWrite(const fs::path& from, const fs::path& to)
{
    // If either file fails to open, the loop never runs and the CRC stays 0.
    auto in = plat::File::OpenRead(from.string());
    auto out = plat::File::Create(to.string(), 0600);
    std::vector<std::uint8_t> block(256 * 1024);
    std::uint32_t crc = 0;
    // The loop stops at end of file, where the read gives 0, or at a negative result.
    for (std::int64_t got; in && out && (got = in->Read(block.data(), block.size())) > 0;) {
        TogglePackageMask(block.data(), static_cast<std::size_t>(got));
        // The CRC is carried from block to block, so the result covers the whole package as one
        // stream.
        crc = libdeflate_crc32(crc, block.data(), static_cast<std::size_t>(got));
        out->WriteAll(block.data(), static_cast<std::size_t>(got));
    }
    return crc;
}

}  // namespace

int main(int argc, char** argv)
{
    // The defaults are 200 MB and 5 rounds. Any third argument other than "mixed" gives random
    // content only.
    const std::size_t megabytes = argc > 1 ? std::strtoul(argv[1], nullptr, 10) : 200;
    const int rounds = argc > 2 ? std::atoi(argv[2]) : 5;
    const bool mixed = argc > 3 && std::string(argv[3]) == "mixed";
    const fs::path work = fs::temp_directory_path() / ("talven-unpack-bench-" + std::to_string(std::random_device{}()));
    fs::create_directories(work);
    // A fixed seed makes the content, and so the zip sizes, the same on every run.
    std::mt19937 random(42);

    const std::size_t total = megabytes << 20;
    const struct {
        const char* name;
        std::size_t bytes;
    } archives[] = {{"plugins", total / 2}, {"window", total / 4}, {"runner", total / 4}};
    for (const auto& archive : archives) {
        MakeContent(work / "src" / archive.name, archive.bytes, mixed, random);
        // zip runs inside the content folder, so the names stored in the archive are relative.
        Run("cd '" + (work / "src" / archive.name).string() + "' && zip -qr '" + (work / archive.name).string() +
            ".zip' .");
    }

    const fs::path package = work / "package";
    {
        std::ofstream out(package, std::ios::binary);
        // These five bytes stand for the program's image, and a 4-byte count of 1 follows them.
        out << "image";
        PutUInt32(out, 1);
        // Each temporary stream is closed at the end of its statement, so the file is complete
        // before PutEntry reads it.
        std::ofstream(work / "config.ini") << "[General]\nEndHotkey=123\n";
        std::ofstream(work / "macro.txt") << "macro\n";
        PutEntry(out, work / "config.ini");
        PutEntry(out, work / "macro.txt");
        for (const auto& archive : archives)
            PutEntry(out, work / (std::string(archive.name) + ".zip"));
    }
    std::printf("package: %.1f MB of archives holding %zu MB of files\n", fs::file_size(package) / 1048576.0,
                megabytes);

    std::vector<double> unpackTimes, copyTimes, floorTimes;
    std::uint32_t checksum = 0;
    for (int round = 0; round < rounds; ++round) {
        const fs::path temp = work / "temp";
        const fs::path data = work / "data";
        fs::create_directories(temp);
        fs::create_directories(data);
        UnpackEnvironment environment;
        environment.executablePath = package.string();
        // 5 is the length of "image", so reading starts at the count.
        environment.packageOffset = 5;
        environment.tempFolder = temp.string() + "/";
        environment.appDataFolder = data.string() + "/";
        environment.nameStorePath = (work / "names.ini").string();

        auto start = Clock::now();
        // Building the list does the unpacking, so the constructor alone is what gets timed.
        const CMacroList list(environment);
        unpackTimes.push_back(Milliseconds(Clock::now() - start));

        start = Clock::now();
        Run("cp '" + package.string() + "' '" + (work / "copy").string() + "'");
        copyTimes.push_back(Milliseconds(Clock::now() - start));
        // The copy is removed so that the floor run writes a new file, as cp did.
        fs::remove(work / "copy");

        start = Clock::now();
        // XOR-ing each round's CRC into a printed value keeps the work in use.
        checksum ^= UnmaskCheckAndWrite(package, work / "copy");
        floorTimes.push_back(Milliseconds(Clock::now() - start));

        // Temp and data are emptied so that every round unpacks into empty folders.
        fs::remove_all(temp);
        fs::remove_all(data);
        fs::remove(work / "copy");
    }
    fs::remove_all(work);

    // The median of the rounds keeps a single slow round from moving the result.
    const double unpack = Median(unpackTimes);
    const double copy = Median(copyTimes);
    const double floor = Median(floorTimes);
    std::printf("unpack: %.0f ms   cp of the same bytes: %.0f ms   ratio: %.2f (goal: at most 1.25)\n", unpack, copy,
                unpack / copy);
    std::printf("unmask + CRC-32 + write of the same bytes: %.0f ms (ratio %.2f to cp; checksum %08x)\n", floor,
                floor / copy, checksum);
    return 0;
}
