#include "archive/ArchiveStream.h"

#include <gtest/gtest.h>

#include <string>

#include "plat/sys/File.h"
#include "support/ScratchFolder.h"

namespace {

// Small reads come from a window read ahead, large ones straight from the file: both must
// give the part's unmasked bytes, also across the window's edges and at the part's end.
TEST(ArchiveStreamTest, SmallAndLargeReadsOfAMaskedPartGiveItsBytes)
{
    constexpr std::uint8_t kMask = 0x5A;
    constexpr std::size_t kOffset = 100;
    std::string plain(40000, '\0');
    for (std::size_t i = 0; i < plain.size(); ++i)
        plain[i] = static_cast<char>(i * 7 + i / 251);
    std::string stored(kOffset, 'x');
    for (const char c : plain)
        stored += static_cast<char>(c ^ kMask);
    stored += "trailing bytes outside the part";
    const test::ScratchFolder scratch;
    const std::string path = scratch.Write("part.bin", stored);

    auto file = plat::File::OpenRead(path);
    ASSERT_TRUE(file);
    ArchiveStream stream(std::move(*file), kOffset, plain.size(), kMask);
    struct Read {
        std::uint64_t offset;
        std::size_t size;
        std::size_t expected;
    };
    for (const Read& r : {Read{0, 1, 1}, Read{1, 4, 4}, Read{16380, 10, 10}, Read{16384, 2, 2}, Read{3, 2, 2},
                          Read{39990, 100, 10}, Read{40000, 4, 0}, Read{12, 20000, 20000}, Read{16390, 3, 3}}) {
        SCOPED_TRACE(r.offset);
        std::string buffer(r.size, '?');
        ASSERT_EQ(stream.ReadAt(r.offset, buffer.data(), buffer.size()), r.expected);
        EXPECT_EQ(buffer.substr(0, r.expected), plain.substr(static_cast<std::size_t>(r.offset), r.expected));
    }
    EXPECT_FALSE(stream.ReadFailed());
}

}  // namespace
