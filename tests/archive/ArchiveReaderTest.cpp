/*
 * Checks ArchiveReader against archives packed by the zip tool in a scratch folder or crafted
 * through WriteCraftedZip. The checks cover opening from a path, memory, a handle and an
 * XOR-masked part of a larger file, listing and looking up entries, and streaming with
 * ExtractToMemory. They also cover passwords, damaged archives and data, and extraction to disk:
 * paths kept below the base folder, whole-file replacement, modes and times. StreamEntry drives
 * the streaming protocol: repeated calls on one index each return kArchiveMoreData with a piece,
 * until a final call returns another code and delivers nothing.
 */
#include "archive/ArchiveReader.h"

#include <gtest/gtest.h>

#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>
#include <vector>

#include "ArchiveTestSupport.h"
#include "plat/sys/File.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace {

// Contents of hello.txt, which MakeArchive always packs as entry 0.
const std::string kHello = "Hello, archive!\n";

// What ExtractToMemory streamed for one entry, and how.
struct Streamed {
    // The code of the call that ended the loop, the first one that was not kArchiveMoreData.
    std::uint32_t result = 0;
    // All pieces joined in the order they arrived.
    std::string bytes;
    bool protocolKept = true;  // every piece came with 0x600, the end with 0 and nothing
};

// Calls ExtractToMemory with the same index until it stops answering kArchiveMoreData, so the
// reader must keep its place in the entry between calls.
Streamed StreamEntry(ArchiveReader& reader, int index, std::size_t bufferSize)
{
    Streamed out;
    std::vector<char> buffer(bufferSize);
    for (;;) {
        std::size_t delivered = 0;
        out.result = reader.ExtractToMemory(index, buffer.data(), buffer.size(), delivered);
        if (out.result != kArchiveMoreData) {
            // The closing call must deliver nothing, so every byte came with a kArchiveMoreData
            // answer.
            out.protocolKept = out.protocolKept && delivered == 0;
            return out;
        }
        // Each piece must be non-empty and fit the buffer it was given.
        out.protocolKept = out.protocolKept && delivered > 0 && delivered <= bufferSize;
        out.bytes.append(buffer.data(), delivered);
    }
}

// Exact-case lookup whose result code is ignored; FindEntry leaves -1 in index for a name it does
// not find, as FindsEntriesExactlyOrIgnoringCase shows.
int IndexOf(ArchiveReader& reader, const std::string& name)
{
    int index = -1;
    ArchiveEntryInfo info;
    reader.FindEntry(name, false, index, info);
    return index;
}

// Offset of the first entry's data, behind its local header.
std::size_t FirstDataOffset(const std::string& archive)
{
    // Reads the little-endian 16-bit value stored at `at`.
    auto little16 = [&](std::size_t at) {
        return static_cast<std::size_t>(static_cast<std::uint8_t>(archive[at]) |
                                        static_cast<std::uint8_t>(archive[at + 1]) << 8);
    };
    // A ZIP local header is 30 fixed bytes, followed by the name (length at 26) and the extra
    // field (length at 28); a 7-byte name with 9 extra bytes puts the data at 46.
    return 30 + little16(26) + little16(28);
}

// Each test gets its own ScratchFolder, so archives and output folders never leak between tests.
class ArchiveReaderTest : public ::testing::Test {
protected:
    // src/ holds hello.txt, big.txt (several inflate chunks) and sub/dir/file.txt;
    // `zip <options> <archive>` packs them in that order, folders included.
    std::string MakeArchive(const std::string& archive, const std::string& options = "")
    {
        // The sources are rewritten on every call, so two archives built in one test hold the same
        // bytes.
        scratch_.Write("src/hello.txt", kHello);
        scratch_.Write("src/big.txt", big_);
        scratch_.Write("src/sub/dir/file.txt", "nested");
        // zip runs inside src and writes one level up, so the archive lands in the scratch root;
        // -r turns `sub` into the entries sub/, sub/dir/ and sub/dir/file.txt.
        EXPECT_TRUE(RunZip(scratch_.Path() + "src", options + " -r ../" + archive + " hello.txt big.txt sub"));
        return scratch_.Path() + archive;
    }

    test::ScratchFolder scratch_;
    // At 100000 bytes, big.txt needs many calls through the 4096-byte and smaller buffers the
    // tests stream with.
    const std::string big_ = SampleText(100000);
};

// The four ways ListsFindsAndStreamsEntries opens the same archive.
enum class Source { kFile, kMemory, kHandle, kMaskedPart };

class ArchiveSourceTest : public ArchiveReaderTest, public ::testing::WithParamInterface<Source> {};

TEST_P(ArchiveSourceTest, ListsFindsAndStreamsEntries)
{
    const std::string path = MakeArchive("plain.zip");
    const std::string bytes = test::ReadFileText(path);
    auto file = plat::File::OpenRead(path);
    ASSERT_TRUE(file);
    // The archive inside a larger file, every byte XOR-ed, as a package carries it.
    std::string masked = bytes;
    // The same mask goes to OpenPart, which must undo it while reading.
    for (char& c : masked)
        c = static_cast<char>(c ^ 0x5A);
    // "head" is 4 bytes, hence offset 4 below; "tail" lies past the part's length and must never
    // be read as archive bytes.
    const std::string container = scratch_.Write("container", "head" + masked + "tail");
    ArchiveReader reader;
    switch (GetParam()) {
    case Source::kMaskedPart: ASSERT_EQ(reader.OpenPart(container, 4, bytes.size(), 0x5A), kArchiveOk); break;
    case Source::kFile: ASSERT_EQ(reader.Open(path), kArchiveOk); break;
    case Source::kMemory: ASSERT_EQ(reader.OpenMemory(bytes.data(), bytes.size()), kArchiveOk); break;
    case Source::kHandle: ASSERT_EQ(reader.OpenHandle(file->Handle()), kArchiveOk); break;
    }
    ArchiveEntryInfo info;
    // Index -1 asks for the entry count, returned in info.index.
    ASSERT_EQ(reader.GetEntry(-1, info), kArchiveOk);
    EXPECT_EQ(info.index, 5);  // hello.txt, big.txt, sub/, sub/dir/, sub/dir/file.txt
    ASSERT_EQ(reader.GetEntry(1, info), kArchiveOk);
    EXPECT_EQ(info.name, "big.txt");
    EXPECT_EQ(info.uncompressedSize, big_.size());
    // A compressed size below the plain size shows big.txt was deflated, so this path runs the
    // inflater.
    EXPECT_LT(info.compressedSize, big_.size());

    const Streamed big = StreamEntry(reader, 1, 4096);
    EXPECT_EQ(big.result, kArchiveOk);
    EXPECT_TRUE(big.protocolKept);
    EXPECT_EQ(big.bytes, big_);
    EXPECT_EQ(StreamEntry(reader, IndexOf(reader, "sub/dir/file.txt"), 4096).bytes, "nested");
    // Close succeeds once for every source, the borrowed handle included.
    EXPECT_EQ(reader.Close(), kArchiveOk);
}

INSTANTIATE_TEST_SUITE_P(Sources, ArchiveSourceTest,
                         ::testing::Values(Source::kFile, Source::kMemory, Source::kHandle, Source::kMaskedPart));

// A part must lie wholly inside its file: offset 1 with the full size runs one byte past the end,
// and offset size + 1 starts beyond it even with length 0.
TEST_F(ArchiveReaderTest, PartBeyondTheFileIsCorrupt)
{
    const std::string path = MakeArchive("plain.zip");
    const auto size = static_cast<std::uint64_t>(fs::file_size(path));
    ArchiveReader reader;
    EXPECT_EQ(reader.OpenPart(path, 1, size, 0), kArchiveCorrupt);
    EXPECT_EQ(reader.OpenPart(path, size + 1, 0, 0), kArchiveCorrupt);
    EXPECT_EQ(reader.OpenPart(scratch_.Path() + "missing", 0, 1, 0), kArchiveCannotOpenFile);
    // With offset 0, the whole size and mask 0, XOR leaves every byte as it is and the part is the
    // plain archive.
    EXPECT_EQ(reader.OpenPart(path, 0, size, 0), kArchiveOk);
}

TEST_F(ArchiveReaderTest, StreamsThroughATinyBufferAndRestartsOnAnotherIndex)
{
    ArchiveReader reader;
    ASSERT_EQ(reader.Open(MakeArchive("plain.zip")), kArchiveOk);
    // A 7-byte buffer takes at most 7 bytes per piece, so big.txt's 100000 bytes need at least
    // 14286 pieces.
    const Streamed tiny = StreamEntry(reader, 1, 7);
    EXPECT_EQ(tiny.result, kArchiveOk);
    EXPECT_TRUE(tiny.protocolKept);
    EXPECT_EQ(tiny.bytes, big_);

    // Half-way through one entry, another index starts from its own beginning.
    char piece[100];
    std::size_t delivered = 0;
    // One 100-byte piece leaves big.txt's stream part-way through.
    ASSERT_EQ(reader.ExtractToMemory(1, piece, sizeof piece, delivered), kArchiveMoreData);
    // Streaming index 0 starts hello.txt from its first byte, and index 1 afterwards starts
    // big.txt again from 0, not from byte 100.
    EXPECT_EQ(StreamEntry(reader, 0, 5).bytes, kHello);
    EXPECT_EQ(StreamEntry(reader, 1, 65536).bytes, big_);
}

TEST_F(ArchiveReaderTest, PasswordsOnStoredAndDeflatedEntries)
{
    // The first option set deflates and the second, with -0, stores, each under the password "se
    // cret".
    for (const std::string options : {"-P 'se cret'", "-0 -P 'se cret'"}) {
        SCOPED_TRACE(options);
        // "-0 -P 'se cret'" has 15 characters and "-P 'se cret'" 12, so the length picks the
        // archive's name.
        const std::string path = MakeArchive(options.size() > 14 ? "stored.zip" : "deflated.zip", options);
        struct Case {
            const char* password;
            std::uint32_t result;
        };
        // The right password, then one with a character missing, one differing only in case, and
        // an empty one.
        for (const Case& c : {Case{"se cret", kArchiveOk}, Case{"se cre", kArchiveWrongPassword},
                              Case{"Se cret", kArchiveWrongPassword}, Case{"", kArchiveWrongPassword}}) {
            SCOPED_TRACE(c.password);
            ArchiveReader reader;
            // Open accepts any password; it is checked only when an entry is read.
            ASSERT_EQ(reader.Open(path, c.password), kArchiveOk);
            const Streamed big = StreamEntry(reader, 1, 1000);
            EXPECT_EQ(big.result, c.result);
            // LastResult repeats the code of the most recent call.
            EXPECT_EQ(reader.LastResult(), c.result);
            if (c.result == kArchiveOk) {
                EXPECT_EQ(big.bytes, big_);
            }
            ASSERT_EQ(reader.SetBaseFolder(scratch_.Path() + "out"), kArchiveOk);
            EXPECT_EQ(reader.ExtractToFile(0, "hello.txt"), c.result);
            // A wrong password leaves no file behind.
            EXPECT_EQ(fs::exists(scratch_.Path() + "out/hello.txt"), c.result == kArchiveOk);
            // Removing the output lets the next case start from an empty base folder.
            fs::remove_all(scratch_.Path() + "out");
        }
    }
}

// AddEntry seals the entry with no data descriptor, so the reader's password check has only the
// CRC's top byte in the encryption header to compare against.
TEST_F(ArchiveReaderTest, PasswordCheckedAgainstTheCrcWithoutDataDescriptor)
{
    ASSERT_TRUE(WriteCraftedZip(scratch_.Path() + "sealed.zip", {{.name = "big.txt", .content = big_, .password = "pw"}}));
    for (const auto& [password, result] : {std::pair{"pw", kArchiveOk}, std::pair{"pW", kArchiveWrongPassword}}) {
        ArchiveReader reader;
        ASSERT_EQ(reader.Open(scratch_.Path() + "sealed.zip", password), kArchiveOk);
        const Streamed big = StreamEntry(reader, 0, 4096);
        EXPECT_EQ(big.result, result);
        // A wrong password yields no bytes at all, not garbage.
        EXPECT_EQ(big.bytes.size(), result == kArchiveOk ? big_.size() : 0u);
    }
}

TEST_F(ArchiveReaderTest, FindsEntriesExactlyOrIgnoringCase)
{
    ArchiveReader reader;
    ASSERT_EQ(reader.Open(MakeArchive("plain.zip")), kArchiveOk);
    struct Case {
        const char* name;
        bool ignoreCase;
        int index;
    };
    // Case-insensitive lookup ignores case only; backslashes are not read as slashes, a prefix is
    // no match, and the empty name finds nothing.
    for (const Case& c : {Case{"big.txt", false, 1}, Case{"BIG.txt", false, -1}, Case{"BIG.txt", true, 1},
                          Case{"Sub/Dir/FILE.TXT", true, 4}, Case{"sub\\dir\\file.txt", true, -1},
                          Case{"big.tx", true, -1}, Case{"", false, -1}}) {
        SCOPED_TRACE(c.name);
        // Starting at 99 shows that a miss overwrites index with -1.
        int index = 99;
        ArchiveEntryInfo info;
        EXPECT_EQ(reader.FindEntry(c.name, c.ignoreCase, index, info), c.index < 0 ? kArchiveEntryNotFound : kArchiveOk);
        EXPECT_EQ(index, c.index);
        if (c.index >= 0) {
            EXPECT_EQ(info.index, c.index);
        }
    }
}

TEST_F(ArchiveReaderTest, ExactLookupsFindTheFirstOfTwinNamesAndForgetAClosedArchive)
{
    // Two entries share one name, so only the first may be reported.
    ASSERT_TRUE(WriteCraftedZip(scratch_.Path() + "twins.zip",
                                {{.name = "a.txt", .content = "one"}, {.name = "a.txt", .content = "two"}}));
    ArchiveReader reader;
    ASSERT_EQ(reader.Open(scratch_.Path() + "twins.zip"), kArchiveOk);
    int index = -1;
    ArchiveEntryInfo info;
    for (int lookup = 0; lookup < 2; ++lookup) {  // the second one answered from the index
        EXPECT_EQ(reader.FindEntry("a.txt", false, index, info), kArchiveOk);
        EXPECT_EQ(index, 0);
    }
    ASSERT_EQ(reader.Close(), kArchiveOk);
    // After Close and a new Open, lookups see only the new archive's entries.
    ASSERT_EQ(reader.Open(MakeArchive("plain.zip")), kArchiveOk);
    EXPECT_EQ(reader.FindEntry("a.txt", false, index, info), kArchiveEntryNotFound);
    EXPECT_EQ(reader.FindEntry("big.txt", false, index, info), kArchiveOk);
    EXPECT_EQ(index, 1);
}

TEST_F(ArchiveReaderTest, ReportsHandleAndArgumentErrors)
{
    ArchiveReader reader;
    ArchiveEntryInfo info;
    int index = 0;
    char buffer[16];
    std::size_t delivered = 0;
    // Before any successful Open, every call returns kArchiveNotUnzipHandle, Close included.
    EXPECT_EQ(reader.GetEntry(-1, info), kArchiveNotUnzipHandle);
    EXPECT_EQ(reader.FindEntry("a", false, index, info), kArchiveNotUnzipHandle);
    EXPECT_EQ(reader.SetBaseFolder("/tmp"), kArchiveNotUnzipHandle);
    EXPECT_EQ(reader.ExtractToFile(0, "a"), kArchiveNotUnzipHandle);
    EXPECT_EQ(reader.ExtractToMemory(0, buffer, sizeof buffer, delivered), kArchiveNotUnzipHandle);
    EXPECT_EQ(reader.Close(), kArchiveNotUnzipHandle);
    // A failed Open leaves the reader closed, so the Open below still succeeds.
    EXPECT_EQ(reader.Open(scratch_.Path() + "missing.zip"), kArchiveCannotOpenFile);

    const std::string path = MakeArchive("plain.zip");
    ASSERT_EQ(reader.Open(path), kArchiveOk);
    // A second Open without Close is refused, whatever the source.
    EXPECT_EQ(reader.Open(path), kArchiveAlreadyOpen);
    EXPECT_EQ(reader.OpenMemory(buffer, sizeof buffer), kArchiveAlreadyOpen);
    // 5 is one past the last of the five entries, -2 is negative but not the -1 count query, and 1
    // << 30 is far out of range.
    for (const int bad : {5, -2, 1 << 30}) {
        EXPECT_EQ(reader.GetEntry(bad, info), kArchiveBadArguments);
        EXPECT_EQ(reader.ExtractToFile(bad, "x"), kArchiveBadArguments);
        EXPECT_EQ(reader.ExtractToMemory(bad, buffer, sizeof buffer, delivered), kArchiveBadArguments);
    }
    // A null buffer and a zero size are both refused.
    EXPECT_EQ(reader.ExtractToMemory(0, nullptr, sizeof buffer, delivered), kArchiveBadArguments);
    EXPECT_EQ(reader.ExtractToMemory(0, buffer, 0, delivered), kArchiveBadArguments);
    EXPECT_EQ(reader.SetBaseFolder(""), kArchiveBadArguments);
    // The empty base folder's refusal is what LastResult now reports.
    EXPECT_EQ(reader.LastResult(), kArchiveBadArguments);
    EXPECT_EQ(reader.Close(), kArchiveOk);
    // Close on an already closed reader reports no handle.
    EXPECT_EQ(reader.Close(), kArchiveNotUnzipHandle);
    // A closed reader can be opened again.
    EXPECT_EQ(reader.Open(path), kArchiveOk);
}

TEST_F(ArchiveReaderTest, HandleThatCannotBePositionedIsRefused)
{
    // A pipe's descriptor cannot be positioned, and the reader needs to seek to reach the
    // archive's directory.
    std::FILE* pipe = ::popen("cat /dev/null", "r");
    ASSERT_NE(pipe, nullptr);
    ArchiveReader reader;
    EXPECT_EQ(reader.OpenHandle(::fileno(pipe)), kArchiveCannotSeek);
    ::pclose(pipe);
    // A negative descriptor is refused as a bad argument.
    EXPECT_EQ(reader.OpenHandle(-1), kArchiveBadArguments);
}

TEST_F(ArchiveReaderTest, DamagedArchivesAreRefusedAtOpen)
{
    const std::string whole = test::ReadFileText(MakeArchive("plain.zip"));
    std::string moreEntries = whole;
    // The end record's two entry counts (this disk, total) claim two more entries than exist.
    const std::size_t end = whole.rfind("PK\x05\x06");
    ASSERT_NE(end, std::string::npos);
    // Offsets 8 and 10 of that record hold the two little-endian entry counts; adding 2 to the low
    // bytes claims two more entries than the directory holds.
    moreEntries[end + 8] += 2;
    moreEntries[end + 10] += 2;
    std::string badDirectory = whole;
    // Breaking the first central directory header's signature spoils the directory at its start.
    badDirectory[whole.find("PK\x01\x02")] = 'X';
    // Cases: empty input, text, half an archive, an archive missing its last 10 bytes, inflated
    // counts, a broken directory, and an end record of all 0xff bytes.
    const std::string cases[] = {"", "not a zip archive at all", whole.substr(0, whole.size() / 2),
                                 whole.substr(0, whole.size() - 10), moreEntries, badDirectory,
                                 std::string("PK\x05\x06", 4) + std::string(18, '\xff')};
    for (const std::string& bytes : cases) {
        SCOPED_TRACE(bytes.size());
        ArchiveReader fromMemory;
        // Memory and file sources must reject each case the same way.
        EXPECT_EQ(fromMemory.OpenMemory(bytes.data(), bytes.size()), kArchiveCorrupt);
        scratch_.Write("damaged.zip", bytes);
        ArchiveReader fromFile;
        EXPECT_EQ(fromFile.Open(scratch_.Path() + "damaged.zip"), kArchiveCorrupt);
        // A failed Open leaves no open handle to close.
        EXPECT_EQ(fromFile.Close(), kArchiveNotUnzipHandle);
    }
}

TEST_F(ArchiveReaderTest, DamagedDataFailsAndLeavesNoFile)
{
    struct Case {
        const char* options;
        const char* password;
        std::uint32_t result;
    };
    // A stored entry inflates fine; only its CRC tells.
    for (const Case& c : {Case{"", "", kArchiveInflateFailed}, Case{"-0", "", kArchiveInflateFailed},
                          Case{"-P pw", "pw", kArchiveWrongPassword}, Case{"-0 -P pw", "pw", kArchiveWrongPassword}}) {
        SCOPED_TRACE(c.options);
        // big.txt is rewritten and one.zip removed, so zip builds a fresh one-entry archive each
        // time instead of updating the old one.
        scratch_.Write("src/big.txt", big_);
        fs::remove(scratch_.Path() + "one.zip");
        ASSERT_TRUE(RunZip(scratch_.Path() + "src", std::string(c.options) + " ../one.zip big.txt"));
        std::string bytes = test::ReadFileText(scratch_.Path() + "one.zip");
        // Flips one byte 5000 bytes into the entry's data.
        bytes[FirstDataOffset(bytes) + 5000] ^= 0x55;

        ArchiveReader reader;
        ASSERT_EQ(reader.OpenMemory(bytes.data(), bytes.size(), c.password), kArchiveOk);
        ASSERT_EQ(reader.SetBaseFolder(scratch_.Path() + "out"), kArchiveOk);
        // With a password, damaged data is reported as kArchiveWrongPassword even though the
        // password is right.
        EXPECT_EQ(reader.ExtractToFile(0, "big.txt"), c.result);
        // A failed extraction leaves no partial file.
        EXPECT_FALSE(fs::exists(scratch_.Path() + "out/big.txt"));
        // Streaming the same entry fails with the same code.
        EXPECT_EQ(StreamEntry(reader, 0, 4096).result, c.result);
    }
}

TEST_F(ArchiveReaderTest, ExtractsFilesAndFoldersBelowTheBase)
{
    ArchiveReader reader;
    ASSERT_EQ(reader.Open(MakeArchive("plain.zip")), kArchiveOk);
    ASSERT_EQ(reader.SetBaseFolder(scratch_.Path() + "out"), kArchiveOk);  // the "/" is added

    // A directory entry makes only its folder.
    EXPECT_EQ(reader.ExtractToFile(IndexOf(reader, "sub/dir/"), "sub/dir/"), kArchiveOk);
    EXPECT_TRUE(fs::is_directory(scratch_.Path() + "out/sub/dir"));
    EXPECT_TRUE(fs::is_empty(scratch_.Path() + "out/sub/dir"));

    // A file entry makes the folders it lies in, level by level.
    EXPECT_EQ(reader.ExtractToFile(4, "deep/er/file.txt"), kArchiveOk);
    EXPECT_EQ(test::ReadFileText(scratch_.Path() + "out/deep/er/file.txt"), "nested");
    EXPECT_EQ(reader.ExtractToFile(1, "big.txt"), kArchiveOk);
    EXPECT_EQ(test::ReadFileText(scratch_.Path() + "out/big.txt"), big_);
    // Backslashes separate folders too.
    EXPECT_EQ(reader.ExtractToFile(0, "win\\path\\hello.txt"), kArchiveOk);
    EXPECT_EQ(test::ReadFileText(scratch_.Path() + "out/win/path/hello.txt"), kHello);

    // A folder where the file should go cannot be replaced.
    fs::create_directories(scratch_.Path() + "out/hello.txt");
    // A folder at the target path makes the file impossible to open.
    EXPECT_EQ(reader.ExtractToFile(0, "hello.txt"), kArchiveCannotOpenFile);
}

TEST_F(ArchiveReaderTest, ReplacesExistingFilesButNeverWritesThroughALink)
{
    ArchiveReader reader;
    ASSERT_EQ(reader.Open(MakeArchive("plain.zip")), kArchiveOk);
    ASSERT_EQ(reader.SetBaseFolder(scratch_.Path() + "out/"), kArchiveOk);
    scratch_.Write("victim.txt", "keep me");
    fs::create_directories(scratch_.Path() + "out");
    // out/hello.txt is a link to a file outside the base folder.
    fs::create_symlink(scratch_.Path() + "victim.txt", scratch_.Path() + "out/hello.txt");
    scratch_.Write("out/big.txt", "old");
    // The existing big.txt is read-only, yet extraction still replaces it.
    fs::permissions(scratch_.Path() + "out/big.txt", fs::perms::owner_read);

    EXPECT_EQ(reader.ExtractToFile(0, "hello.txt"), kArchiveOk);
    EXPECT_EQ(reader.ExtractToFile(1, "big.txt"), kArchiveOk);
    EXPECT_EQ(test::ReadFileText(scratch_.Path() + "victim.txt"), "keep me");
    // The link itself is replaced by a regular file, so the file it pointed to keeps its contents.
    EXPECT_FALSE(fs::is_symlink(scratch_.Path() + "out/hello.txt"));
    EXPECT_EQ(test::ReadFileText(scratch_.Path() + "out/hello.txt"), kHello);
    EXPECT_EQ(test::ReadFileText(scratch_.Path() + "out/big.txt"), big_);
}

TEST_F(ArchiveReaderTest, ReplacesAFileWholeAndNeverInPlace)
{
    const std::string archive = MakeArchive("plain.zip");
    std::string damaged = test::ReadFileText(archive);
    // Flipping byte 5 of hello.txt's data makes its extraction fail.
    damaged[FirstDataOffset(damaged) + 5] ^= 0x55;
    const std::string target = scratch_.Path() + "out/hello.txt";
    scratch_.Write("out/hello.txt", "old engine");
    // A program running from the old file keeps it open: it must go on reading the old bytes.
    std::ifstream running(target, std::ios::binary);

    ArchiveReader broken;
    ASSERT_EQ(broken.OpenMemory(damaged.data(), damaged.size()), kArchiveOk);
    ASSERT_EQ(broken.SetBaseFolder(scratch_.Path() + "out"), kArchiveOk);
    EXPECT_NE(broken.ExtractToFile(0, "hello.txt"), kArchiveOk);
    EXPECT_EQ(test::ReadFileText(target), "old engine") << "a failed extraction keeps the old file";

    ArchiveReader reader;
    ASSERT_EQ(reader.Open(archive), kArchiveOk);
    ASSERT_EQ(reader.SetBaseFolder(scratch_.Path() + "out"), kArchiveOk);
    EXPECT_EQ(reader.ExtractToFile(0, "hello.txt"), kArchiveOk);
    EXPECT_EQ(test::ReadFileText(target), kHello);
    // The file is replaced under its name rather than rewritten, so the stream opened earlier
    // still reads the old bytes.
    EXPECT_EQ(std::string(std::istreambuf_iterator<char>(running), {}), "old engine");
    // FilesBelow lists regular files only, so this shows that no temporary file is left beside the
    // target.
    EXPECT_EQ(FilesBelow(scratch_.Path() + "out"), std::vector<std::string>{"hello.txt"}) << "no temporary file left";
}

TEST_F(ArchiveReaderTest, RefusesPathsLeadingOutsideTheBase)
{
    // Parent steps, absolute roots, drive-letter forms, climbing out through a folder, a bare
    // "..", a folder's own parent, and the empty name.
    const std::vector<std::string> names = {"../evil.txt", "/evil.txt", "\\evil.txt", "C:evil.txt",
                                            "C:\\evil.txt", "a/../../evil.txt", "a\\..\\..\\evil.txt",
                                            "a/..", "..", ""};
    std::vector<CraftedEntry> entries;
    for (const std::string& name : names)
        entries.push_back({.name = name, .content = "evil"});
    ASSERT_TRUE(WriteCraftedZip(scratch_.Path() + "evil.zip", entries));

    ArchiveReader reader;
    ASSERT_EQ(reader.Open(scratch_.Path() + "evil.zip"), kArchiveOk);
    ASSERT_EQ(reader.SetBaseFolder(scratch_.Path() + "out/inner"), kArchiveOk);
    for (int i = 0; i < static_cast<int>(names.size()); ++i) {
        ArchiveEntryInfo info;
        ASSERT_EQ(reader.GetEntry(i, info), kArchiveOk);
        SCOPED_TRACE(info.name);
        EXPECT_EQ(info.name, names[static_cast<std::size_t>(i)]);
        // Each entry is extracted under its own name, and every one is refused.
        EXPECT_EQ(reader.ExtractToFile(i, info.name), kArchiveBadArguments);
    }
    // FilesBelow lists regular files only, so this proves no file was written anywhere in the
    // scratch folder.
    EXPECT_EQ(FilesBelow(scratch_.Path()), std::vector<std::string>{"evil.zip"});
    // Names that merely look alike stay allowed.
    EXPECT_EQ(reader.ExtractToFile(0, "a..b/..c/x.."), kArchiveOk);
    EXPECT_EQ(test::ReadFileText(scratch_.Path() + "out/inner/a..b/..c/x.."), "evil");
}

TEST_F(ArchiveReaderTest, ModeAndTimesLandOnTheFile)
{
    scratch_.Write("src/run.sh", "#!/bin/sh\n");
    scratch_.Write("src/ro.txt", "read only");
    fs::permissions(scratch_.Path() + "src/run.sh", fs::perms(0755));
    fs::permissions(scratch_.Path() + "src/ro.txt", fs::perms(0444));
    // Two touch calls set the modification and access times apart, so each can be checked on its
    // own.
    ASSERT_EQ(std::system(("touch -m -d '2001-02-03 04:05:06 UTC' '" + scratch_.Path() + "src/run.sh" + "' && touch -a -d "
                           "'2011-12-13 14:15:16 UTC' '" + scratch_.Path() + "src/run.sh" + "'").c_str()), 0);
    ASSERT_TRUE(RunZip(scratch_.Path() + "src", "../modes.zip run.sh ro.txt"));
    const auto modified = std::chrono::system_clock::from_time_t(981173106);  // 2001-02-03 04:05:06 UTC
    const auto accessed = std::chrono::system_clock::from_time_t(1323785716); // 2011-12-13 14:15:16 UTC

    ArchiveReader reader;
    ASSERT_EQ(reader.Open(scratch_.Path() + "modes.zip"), kArchiveOk);
    ArchiveEntryInfo run;
    ArchiveEntryInfo ro;
    ASSERT_EQ(reader.GetEntry(0, run), kArchiveOk);
    ASSERT_EQ(reader.GetEntry(1, ro), kArchiveOk);
    // The entry's Unix mode comes through as zip stored it.
    EXPECT_EQ(run.unixPermissions, 0755u);
    EXPECT_EQ(run.attributes, static_cast<std::uint32_t>(plat::kAttributeArchive));
    EXPECT_EQ(ro.unixPermissions, 0444u);
    // A mode without write permission also shows as the read-only attribute.
    EXPECT_EQ(ro.attributes, static_cast<std::uint32_t>(plat::kAttributeArchive | plat::kAttributeReadOnly));
    // The directory's "UT" block carries the modification time only.
    EXPECT_EQ(run.modificationTime, modified);
    EXPECT_NE(run.accessTime, accessed);

    ASSERT_EQ(reader.SetBaseFolder(scratch_.Path() + "out"), kArchiveOk);
    ASSERT_EQ(reader.ExtractToFile(0, "run.sh"), kArchiveOk);
    ASSERT_EQ(reader.ExtractToFile(1, "ro.txt"), kArchiveOk);
    const auto runPerms = fs::status(scratch_.Path() + "out/run.sh").permissions();
    EXPECT_NE(runPerms & fs::perms::owner_exec, fs::perms::none);
    // The extracted read-only file gains no permission bits beyond 0444.
    EXPECT_EQ(fs::status(scratch_.Path() + "out/ro.txt").permissions() & fs::perms::all & ~fs::perms(0444), fs::perms::none);
    EXPECT_EQ(test::ReadFileText(scratch_.Path() + "out/ro.txt"), "read only");
    plat::FileTime access;
    plat::FileTime modification;
    ASSERT_TRUE(plat::GetFileTimes(scratch_.Path() + "out/run.sh", access, modification));
    EXPECT_EQ(modification, modified);
    EXPECT_EQ(access, accessed);  // from the local header's longer block
}

TEST_F(ArchiveReaderTest, SpecialModeBitsNeverComeFromAnArchive)
{
    ASSERT_TRUE(WriteCraftedZip(scratch_.Path() + "suid.zip", {{.name = "tool", .content = "x",
                                                         .externalAttributes = 0106755u << 16}}));
    ArchiveReader reader;
    ASSERT_EQ(reader.Open(scratch_.Path() + "suid.zip"), kArchiveOk);
    ASSERT_EQ(reader.SetBaseFolder(scratch_.Path()), kArchiveOk);
    ASSERT_EQ(reader.ExtractToFile(0, "tool"), kArchiveOk);
    // The extracted file has neither bit, whatever the archive asked for.
    EXPECT_EQ(fs::status(scratch_.Path() + "tool").permissions() & (fs::perms::set_uid | fs::perms::set_gid), fs::perms::none);
}

TEST_F(ArchiveReaderTest, AddedPermissionsMakeAFileExecutableWhateverItsHost)
{
    ASSERT_TRUE(WriteCraftedZip(scratch_.Path() + "windows.zip",
                                {{.name = "tool", .content = "x", .versionMadeBy = 0x0B14, .externalAttributes = 0x20}}));
    ArchiveReader reader;
    ASSERT_EQ(reader.Open(scratch_.Path() + "windows.zip"), kArchiveOk);
    ASSERT_EQ(reader.SetBaseFolder(scratch_.Path()), kArchiveOk);
    ASSERT_EQ(reader.ExtractToFile(0, "plain"), kArchiveOk);
    // The third argument adds permission bits; 0111 adds execute for owner, group and others.
    ASSERT_EQ(reader.ExtractToFile(0, "tool", 0111), kArchiveOk);
    // Without added bits, the same entry extracts without owner execute.
    EXPECT_EQ(fs::status(scratch_.Path() + "plain").permissions() & fs::perms::owner_exec, fs::perms::none);
    EXPECT_NE(fs::status(scratch_.Path() + "tool").permissions() & fs::perms::owner_exec, fs::perms::none);
}

}  // namespace
