// Arbitrary bytes as an archive in memory: opening, listing, finding and streaming every
// entry, with and without a password, must end in a result code, never a crash.
#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "archive/ArchiveReader.h"

namespace {

constexpr int kMaxEntries = 64;
// Stops an entry that inflates far beyond any input the fuzzer makes.
constexpr std::size_t kMaxEntryBytes = 1 << 22;

void Require(bool condition)
{
    if (!condition)
        std::abort();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    for (const std::string_view password : {std::string_view(), std::string_view("pw")}) {
        ArchiveReader reader;
        if (reader.OpenMemory(data, size, password) != kArchiveOk)
            continue;
        ArchiveEntryInfo info;
        Require(reader.GetEntry(-1, info) == kArchiveOk && info.index >= 0);
        const int count = std::min(info.index, kMaxEntries);
        for (int i = 0; i < count; ++i) {
            if (reader.GetEntry(i, info) != kArchiveOk)
                continue;
            int found = -1;
            ArchiveEntryInfo same;
            const std::uint32_t findResult = reader.FindEntry(info.name, false, found, same);
            Require(findResult != kArchiveOk || (found >= 0 && found <= i && same.name == info.name));
            char buffer[4096];
            std::size_t delivered = 0;
            std::size_t total = 0;
            while (reader.ExtractToMemory(i, buffer, sizeof buffer, delivered) == kArchiveMoreData) {
                Require(delivered > 0 && delivered <= sizeof buffer);
                total += delivered;
                if (total > kMaxEntryBytes)
                    break;
            }
        }
        Require(reader.Close() == kArchiveOk);
    }
    return 0;
}
