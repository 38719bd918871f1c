/*
 * Tests the unzip-to-folder functions on crafted archives and scratch folders. They cover the
 * pattern matcher, how a destination text becomes a folder, and extraction itself: filtering by
 * pattern, per-entry failures that never stop the other entries, leaving unchanged files in place,
 * rewriting the head of the executable entry, large entries on a full disk, links that must stay
 * inside the destination, and decoding names to UTF-8. The fixture points the program folder at
 * scratch/program/ for each test, so relative destinations land there. Results are read back from
 * the file system through Kind, FailedNames and Inode.
 */
#include "archive/UnzipToFolder.h"

#include <gtest/gtest.h>
#include <sched.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <zlib.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "ArchiveTestSupport.h"
#include "archive/ArchiveReader.h"
#include "plat/sys/ProgramValues.h"

namespace fs = std::filesystem;

namespace {

// The cases cover a case-sensitive extension, "*" crossing "/", "?" needing exactly one byte, an
// empty pattern matching only an empty name, and backtracking over several stars. The last two are
// long near-misses with many ways to split the stars, and both must still give false.
TEST(MatchesPatternTest, WildcardsMatchBytewiseAndCaseSensitively)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
    // For example, "a*b*c" against "acb": after the 'a', some 'b' must come before a later 'c',
    // but "cb" has no 'c' after its 'b', so the result is false.
    const Case cases[] = {
        {"*.png", "a.png", true},     {"*.png", "a.PNG", false},   {"*.png", "sub/a.png", true},
        {"*.png", "a.png.txt", false}, {"a?c", "abc", true},        {"a?c", "ac", false},
        {"a?c", "abbc", false},       {"*", "", true},             {"*", "anything/at/all", true},
        {"", "", true},               {"", "a", false},            {"a*b*c", "aXbYbZc", true},
        {"a*b*c", "aXbYc", true},     {"a*b*c", "acb", false},     {"**a", "ba", true},
        {"?", "", false},             {"abc", "abcd", false},      {"abc", "ab", false},
        {"*x", "xxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxxy", false},
        {"*a*a*a*a*a*a*a*a*b", "aaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaaa", false},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string(c.pattern) + " ~ " + c.name);
        EXPECT_EQ(MatchesPattern(c.pattern, c.name), c.matches);
    }
}

// SetUp saves the current program values before replacing them, and TearDown puts them back.
// Without this, later tests in the same process would still resolve relative destinations into
// this test's scratch folder.
class UnzipToFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = plat::Program();
        plat::ProgramValues values;
        // Only the folder is set. The other values keep the defaults of a fresh ProgramValues.
        values.folder = scratch_.Path() + "program/";
        plat::SetProgramValues(values);
    }
    void TearDown() override { plat::SetProgramValues(saved_); }

    test::ScratchFolder scratch_;
    plat::ProgramValues saved_;
};

// Surrounding blanks are trimmed, and an empty text or "." means the program folder itself.
// Leading backslashes are dropped rather than read as absolute, and backslashes become "/". For
// example, the C++ literal "\\\\Data\\" is the text \\Data\, which gives program + "Data/". Only a
// leading "/" is absolute, and it gets a trailing "/" when it has none.
TEST_F(UnzipToFolderTest, DestinationFolders)
{
    const std::string program = scratch_.Path() + "program/";
    struct Case {
        const char* destination;
        std::string folder;
    };
    const Case cases[] = {
        {"", program},
        {"  \t", program},
        {".", program},
        {" . ", program},
        {"Data", program + "Data/"},
        {"\\Data", program + "Data/"},
        {"\\\\Data\\", program + "Data/"},
        {" Data/Sub ", program + "Data/Sub/"},
        {"Data\\Sub", program + "Data/Sub/"},
        {"/opt/x", "/opt/x/"},
        {"/opt/x/", "/opt/x/"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(std::string("\"") + c.destination + "\"");
        EXPECT_EQ(DestinationFolder(c.destination), c.folder);
    }
}

TEST_F(UnzipToFolderTest, ExtractsMatchingEntriesAndSkipsBadOnes)
{
    // "a.PNG" and "c.txt" fail the case-sensitive pattern without counting as failures.
    // "../escape.png" matches the pattern but climbs out of the folder. The folder entry carries
    // both a Unix directory mode and the DOS directory bit.
    std::vector<CraftedEntry> entries = {
        {.name = "a.png", .content = "A"},
        {.name = "a.PNG", .content = "B"},
        {.name = "sub/b.png", .content = "C"},
        {.name = "../escape.png", .content = "D"},
        {.name = "c.txt", .content = "E"},
        {.name = "empty/", .content = "", .externalAttributes = (040755u << 16) | 0x10},
    };
    ASSERT_TRUE(WriteCraftedZip(scratch_.Path() + "pack.zip", entries));

    // " Data " is trimmed and resolved below the program folder, and the folders of "sub/b.png"
    // are made as needed.
    auto failures = UnzipToFolder(scratch_.Path() + "pack.zip", " Data ", "*.png");
    EXPECT_EQ(FilesBelow(scratch_.Path()), (std::vector<std::string>{"pack.zip", "program/Data/a.png", "program/Data/sub/b.png"}));
    EXPECT_EQ(test::ReadFileText(scratch_.Path() + "program/Data/sub/b.png"), "C");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].name, "../escape.png");
    EXPECT_EQ(failures[0].code, kArchiveBadArguments);

    // An empty pattern takes every entry, and an absolute destination is used as it is. The
    // escaping entry still fails alone, and nothing appears where "../" from "all/" would lead.
    failures = UnzipToFolder(scratch_.Path() + "pack.zip", scratch_.Path() + "all", "");
    EXPECT_EQ(failures.size(), 1u) << "the other entries go on after a failed one";
    EXPECT_EQ(test::ReadFileText(scratch_.Path() + "all/a.PNG"), "B");
    EXPECT_EQ(test::ReadFileText(scratch_.Path() + "all/c.txt"), "E");
    EXPECT_TRUE(fs::is_directory(scratch_.Path() + "all/empty"));
    EXPECT_FALSE(fs::exists(scratch_.Path() + "escape.png"));
}

// A truncated archive and a missing one are both refused as a whole: exactly one failure with an
// empty name. The destination folder is never created.
TEST_F(UnzipToFolderTest, UnreadableArchiveWritesNothing)
{
    scratch_.Write("broken.zip", "PK\x03\x04 but nothing else");
    for (const char* archive : {"broken.zip", "missing.zip"}) {
        const auto failures = UnzipToFolder(scratch_.Path() + archive, "out", "");
        ASSERT_EQ(failures.size(), 1u) << archive;
        EXPECT_EQ(failures[0].name, "") << "the whole archive";
        EXPECT_NE(failures[0].code, kArchiveOk);
    }
    EXPECT_EQ(FilesBelow(scratch_.Path()), std::vector<std::string>{"broken.zip"});
    EXPECT_FALSE(fs::exists(scratch_.Path() + "program/out"));
}

// Entries made on Windows carry no Unix mode, so the executable bit comes only from the name
// argument. The name must equal the normalized path at the top of the destination.
// ".\\Morvane.exe" normalizes to it, but "sub/Morvane.exe" does not, even though its file name is
// the same.
TEST_F(UnzipToFolderTest, NamedEntryIsMadeExecutableWhereverItsNameLeads)
{
    // Made on Windows: the archive records no mode at all.
    std::vector<CraftedEntry> entries;
    for (const char* name : {".\\Morvane.exe", "Other.exe", "sub/Morvane.exe"})
        entries.push_back({.name = name, .content = "x", .versionMadeBy = 0x0B14, .externalAttributes = 0x20});
    ASSERT_TRUE(WriteCraftedZip(scratch_.Path() + "runner.zip", entries));
    EXPECT_TRUE(UnzipToFolder(scratch_.Path() + "runner.zip", scratch_.Path() + "out", "", "Morvane.exe").empty());
    const auto executable = [this](const char* name) {
        return (fs::status(scratch_.Path() + "out/" + name).permissions() & fs::perms::owner_exec) != fs::perms::none;
    };
    EXPECT_TRUE(executable("Morvane.exe"));
    EXPECT_FALSE(executable("Other.exe"));
    EXPECT_FALSE(executable("sub/Morvane.exe"));
}

// What a path below `folder` is: "file:<content>", "link:<target>", "folder" or "none".
std::string Kind(const std::string& path)
{
    // symlink_status reports a link as itself rather than its target, so a link is never mistaken
    // for the file it points to.
    const fs::file_status status = fs::symlink_status(path);
    if (fs::is_symlink(status))
        return "link:" + fs::read_symlink(path).string();
    if (fs::is_directory(status))
        return "folder";
    if (fs::is_regular_file(status))
        return "file:" + test::ReadFileText(path);
    return "none";
}

// Sorting makes comparisons independent of the order in which failures are reported.
std::vector<std::string> FailedNames(const std::vector<UnzipFailure>& failures)
{
    std::vector<std::string> names;
    for (const UnzipFailure& failure : failures)
        names.push_back(failure.name);
    std::sort(names.begin(), names.end());
    return names;
}

// lstat gives a link's own inode, and 0 when nothing is there. An unchanged inode across two runs
// shows the file was left in place rather than written anew.
ino_t Inode(const std::string& path)
{
    struct stat info {};
    return ::lstat(path.c_str(), &info) == 0 ? info.st_ino : 0;
}

TEST_F(UnzipToFolderTest, FilesThatHoldTheirEntryAlreadyAreLeftAlone)
{
    // The flipped byte at 200 KiB lies inside this 300 KiB file, so a change behind the compared
    // head must still be found.
    const std::string big = SampleText(300 * 1024);  // beyond the head that is compared byte by byte
    ASSERT_TRUE(WriteCraftedZip(scratch_.Path() + "pack.zip", {{.name = "same.txt", .content = "same content"},
                                                               {.name = "changed.txt", .content = "new!"},
                                                               {.name = "big.bin", .content = big},
                                                               {.name = "linked.txt", .content = "x"}}));
    const std::string out = scratch_.Path() + "out/";
    ASSERT_TRUE(UnzipToFolder(scratch_.Path() + "pack.zip", out, "").empty());
    const ino_t same = Inode(out + "same.txt");
    const ino_t unchangedBig = Inode(out + "big.bin");
    ASSERT_TRUE(UnzipToFolder(scratch_.Path() + "pack.zip", out, "").empty());
    EXPECT_EQ(Inode(out + "same.txt"), same);
    EXPECT_EQ(Inode(out + "big.bin"), unchangedBig);

    // Same sizes, other bytes: at the head, far behind it, and a link to the right content.
    std::ofstream(out + "changed.txt", std::ios::trunc) << "old!";
    std::string damaged = big;
    // Flipping the lowest bit of one byte leaves the size unchanged, so a size check alone cannot
    // see it.
    damaged[200 * 1024] ^= 1;
    std::ofstream(out + "big.bin", std::ios::trunc | std::ios::binary) << damaged;
    std::ofstream(scratch_.Path() + "elsewhere.txt") << "x";
    fs::remove(out + "linked.txt");
    fs::create_symlink(scratch_.Path() + "elsewhere.txt", out + "linked.txt");
    ASSERT_TRUE(UnzipToFolder(scratch_.Path() + "pack.zip", out, "").empty());
    EXPECT_EQ(Inode(out + "same.txt"), same);
    EXPECT_EQ(Kind(out + "changed.txt"), "file:new!");
    // The comparison is wrapped in EXPECT_TRUE so that a failure does not print both 300 KiB
    // strings.
    EXPECT_TRUE(test::ReadFileText(out + "big.bin") == big);
    EXPECT_EQ(Kind(out + "linked.txt"), "file:x");
}

// The rewrite gets the head of the executable entry as a writable span and overwrites its first
// four bytes. "DONE" turns "HEAD..." into "DONE...". Running again with the same rewrite keeps the
// inode, so the existing file is compared against the rewritten bytes. "ELSE" forces a new write.
// An empty mark passes an empty HeadRewrite, which restores the plain body, and other.txt is never
// rewritten.
TEST_F(UnzipToFolderTest, TheExecutableEntryPassesThroughTheRewriteAndIsKeptRewritten)
{
    const std::string body = "HEAD" + SampleText(100 * 1024);
    ASSERT_TRUE(WriteCraftedZip(scratch_.Path() + "runner.zip",
                                {{.name = "Morvane.exe", .content = body}, {.name = "other.txt", .content = body}}));
    const std::string out = scratch_.Path() + "out/";
    const auto unzip = [&](const char* mark) {
        const HeadRewrite rewrite = [mark](std::span<std::uint8_t> head) { std::memcpy(head.data(), mark, 4); };
        ArchiveReader reader;
        // A failed ASSERT here returns only from the lambda, so the test goes on with the next
        // step.
        ASSERT_EQ(reader.Open(scratch_.Path() + "runner.zip"), kArchiveOk);
        EXPECT_TRUE(UnzipToFolder(reader, out, "", "Morvane.exe", *mark ? rewrite : HeadRewrite()).empty());
    };
    unzip("DONE");
    EXPECT_EQ(test::ReadFileText(out + "Morvane.exe"), "DONE" + body.substr(4));
    EXPECT_EQ(test::ReadFileText(out + "other.txt"), body);
    const ino_t rewritten = Inode(out + "Morvane.exe");
    unzip("DONE");
    EXPECT_EQ(Inode(out + "Morvane.exe"), rewritten) << "the same rewrite finds the file as it would write it";
    unzip("ELSE");
    EXPECT_EQ(test::ReadFileText(out + "Morvane.exe"), "ELSE" + body.substr(4));
    unzip("");
    EXPECT_EQ(test::ReadFileText(out + "Morvane.exe"), body);
}

// Larger than a few of the blocks that are written while the next ones are read.
std::string WriteLargeZip(const test::ScratchFolder& scratch, std::string& content)
{
    // 5 MiB plus an odd remainder spans several blocks and ends in a partial one. The entry
    // appears once deflated and once stored, so both reading paths are exercised.
    content = SampleText(5 * 1024 * 1024 + 12345);
    const std::string zip = scratch.Path() + "big.zip";
    // EXPECT_TRUE rather than ASSERT, since gtest's fatal assertions need a function that returns
    // void.
    EXPECT_TRUE(WriteCraftedZip(zip, {{.name = "big.bin", .content = content},
                                      {.name = "stored.bin", .content = content, .stored = true}}));
    return zip;
}

TEST_F(UnzipToFolderTest, ALargeEntryIsWrittenWhole)
{
    std::string big;
    const std::string zip = WriteLargeZip(scratch_, big);
    const std::string out = scratch_.Path() + "out/";
    ASSERT_TRUE(UnzipToFolder(zip, out, "").empty());
    EXPECT_TRUE(test::ReadFileText(out + "big.bin") == big);
    EXPECT_TRUE(test::ReadFileText(out + "stored.bin") == big);
}

TEST_F(UnzipToFolderTest, ALargeEntryOnADiskThatFillsUpFailsAndLeavesNoFile)
{
    std::string big;
    const std::string zip = WriteLargeZip(scratch_, big);
    // A small file system: root only, in a mount namespace of this test process.
    const std::string small = scratch_.Folder("small");
    // A new mount namespace with "/" made recursively private keeps the 3 MiB tmpfs invisible
    // outside this process. Both 5 MiB entries overflow it, so each must fail with the system's
    // no-space message and leave no partial file.
    if (::unshare(CLONE_NEWNS) != 0 || ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0 ||
        ::mount("tmpfs", small.c_str(), "tmpfs", 0, "size=3m") != 0)
        GTEST_SKIP() << "needs the right to mount a small file system (root)";
    const auto failures = UnzipToFolder(zip, small, "");
    EXPECT_EQ(FailedNames(failures), (std::vector<std::string>{"big.bin", "stored.bin"}));
    for (const UnzipFailure& failure : failures) {
        EXPECT_EQ(failure.code, kArchiveWriteFailed);
        EXPECT_NE(failure.reason.find("No space left on device"), std::string::npos) << failure.reason;
    }
    EXPECT_EQ(FilesBelow(small), std::vector<std::string>{}) << "nothing half written stays";
    ::umount(small.c_str());
}

TEST_F(UnzipToFolderTest, LinksStayInsideTheFolderOrAreSkipped)
{
    // A sibling of the destination that no entry may reach.
    const std::string outside = scratch_.Folder("outside");
    scratch_.Write("outside/secret", "untouched");
    // Each target is resolved from its link's own folder and must stay inside the destination.
    // Dangling targets are allowed, but empty, overlong, NUL-holding, absolute and climbing ones
    // are refused. "turned" is expected to fail even though it comes before "dot", so a link
    // cannot be judged only against the links made before it. For "both" and "both2", the file
    // wins in either archive order and the link fails.
    const std::vector<CraftedEntry> entries = {
        LinkEntry("libfoo.so", "libfoo.so.1"),
        {.name = "libfoo.so.1", .content = "ELF"},
        LinkEntry("sub/up", "../libfoo.so.1"),
        LinkEntry("sub/here", "./../sub/../libfoo.so"),
        LinkEntry("dangling", "not/yet/there"),
        LinkEntry("evil", "../outside/secret"),
        LinkEntry("deep", "../../../../../../../../etc/passwd"),
        LinkEntry("absolute", outside + "secret"),
        LinkEntry("empty", ""),
        LinkEntry("long", std::string(5000, 'a')),
        LinkEntry("nul", std::string("a\0/../../x", 11)),
        // Made before "dot" exists, this one stays inside; once "dot" leads to the folder
        // itself, "dot/.." is the folder above.
        LinkEntry("turned", "dot/../outside/secret"),
        LinkEntry("dot", "."),
        LinkEntry("loop1", "loop2/x"),
        LinkEntry("loop2", "loop1/y"),
        // A link and a file of the same folder: the file is written, the link is not.
        {.name = "both/file", .content = "in a real folder"},
        LinkEntry("both", "../outside"),
        LinkEntry("both2", "."),
        {.name = "both2/file", .content = "never through the link"},
    };
    ASSERT_TRUE(WriteCraftedZip(scratch_.Path() + "links.zip", entries));
    const std::string out = scratch_.Path() + "out/";
    const auto failures = UnzipToFolder(scratch_.Path() + "links.zip", out, "");

    EXPECT_EQ(Kind(out + "libfoo.so"), "link:libfoo.so.1");
    EXPECT_EQ(Kind(out + "sub/up"), "link:../libfoo.so.1");
    EXPECT_EQ(test::ReadFileText(out + "sub/up"), "ELF") << "the link reads through to its file";
    EXPECT_EQ(test::ReadFileText(out + "sub/here"), "ELF");
    EXPECT_EQ(Kind(out + "dangling"), "link:not/yet/there");
    EXPECT_EQ(Kind(out + "dot"), "link:.");
    EXPECT_EQ(Kind(out + "both/file"), "file:in a real folder");
    EXPECT_EQ(Kind(out + "both2/file"), "file:never through the link");
    // Every refused link leaves nothing at its path. The loop through loop1 and loop2 leaves loop1
    // unmade.
    for (const char* skipped : {"evil", "deep", "absolute", "empty", "long", "nul", "turned", "loop1"})
        EXPECT_EQ(Kind(out + skipped), "none") << skipped;
    EXPECT_EQ(Kind(out + "both"), "folder");
    EXPECT_EQ(Kind(out + "both2"), "folder");
    EXPECT_EQ(FailedNames(failures), (std::vector<std::string>{"absolute", "both", "both2", "deep", "empty", "evil",
                                                               "long", "loop1", "nul", "turned"}));
    for (const UnzipFailure& failure : failures)
        EXPECT_FALSE(failure.reason.empty()) << failure.name;
    // The sibling folder still holds only its one file, with its original bytes.
    EXPECT_EQ(FilesBelow(outside), std::vector<std::string>{"secret"});
    EXPECT_EQ(test::ReadFileText(outside + "secret"), "untouched");
}

// Links already in the destination are neither followed nor written through. A linked folder
// becomes a real folder, and a linked file becomes a regular file. The outside folder stays empty.
TEST_F(UnzipToFolderTest, NothingIsWrittenThroughLinksLeftInTheFolder)
{
    // An earlier extraction, or someone else, left links in the destination.
    const std::string outside = scratch_.Folder("outside");
    const std::string out = scratch_.Folder("out");
    fs::create_symlink(outside, out + "plugins");
    fs::create_symlink(outside + "target.so", out + "lib.so");
    const std::vector<CraftedEntry> entries = {
        {.name = "plugins/a.dll", .content = "A"},
        {.name = "lib.so", .content = "B"},
        LinkEntry("plugins/b.dll", "a.dll"),
    };
    ASSERT_TRUE(WriteCraftedZip(scratch_.Path() + "update.zip", entries));
    EXPECT_TRUE(UnzipToFolder(scratch_.Path() + "update.zip", out, "").empty());
    EXPECT_EQ(Kind(out + "plugins"), "folder") << "the old link is replaced, not followed";
    EXPECT_EQ(Kind(out + "plugins/a.dll"), "file:A");
    EXPECT_EQ(Kind(out + "plugins/b.dll"), "link:a.dll");
    EXPECT_EQ(Kind(out + "lib.so"), "file:B");
    EXPECT_TRUE(FilesBelow(outside).empty());
}

TEST_F(UnzipToFolderTest, NamesAreDecodedToUtf8)
{
    // General-purpose bit 11: the stored name is UTF-8.
    constexpr std::uint32_t kUtf8Flag = 0x800;
    const std::string gbk = "\xCB\xB5\xC3\xF7";  // "说明" in the Chinese Windows code page
    const std::string utf8 = "说明";
    // Info-ZIP's Unicode path block: version, the CRC of the stored name, the UTF-8 name.
    const auto unicodePath = [](const std::string& stored, const std::string& name) {
        // zlib's CRC-32 of the stored name bytes lets a reader tell whether the block still
        // belongs to that name.
        const uLong crc = crc32(0, reinterpret_cast<const Bytef*>(stored.data()), static_cast<uInt>(stored.size()));
        std::string data = "\x01";
        // The four CRC bytes are written little-endian, lowest first.
        for (int shift = 0; shift < 32; shift += 8)
            data += static_cast<char>(crc >> shift);
        data += name;
        // The tag "up", then the data length as two little-endian bytes, whose high byte is 0
        // because the data stays under 256 bytes. For "块.txt" the data is 1 + 4 + 7 = 12 bytes.
        return std::string("up") + static_cast<char>(data.size()) + '\0' + data;
    };
    // Unflagged names that are valid UTF-8 are kept. A flagged name that is not UTF-8 fails rather
    // than being decoded otherwise. The "stored" entry is named by its block because the CRC
    // matches. The last block's CRC belongs to "renamed", so the stale block is ignored and the
    // stored bytes are decoded.
    const std::vector<CraftedEntry> entries = {
        {.name = gbk + ".txt", .content = "gbk"},
        {.name = utf8 + "/unflagged.txt", .content = "utf8"},
        {.name = "flagged-" + utf8 + ".txt", .content = "flagged", .flags = kUtf8Flag},
        {.name = "\x80" + gbk + "\x80.txt", .content = "euro"},
        {.name = "x\x81", .content = "a lead byte without its trail"},
        {.name = "flagged-\xB5\xCB.txt", .content = "not UTF-8 after all", .flags = kUtf8Flag},
        {.name = "stored\xFF", .content = "named by its block", .centralExtra = unicodePath("stored\xFF", "块.txt")},
        {.name = "\xD6\xD0.txt", .content = "stale block", .centralExtra = unicodePath("renamed", "other.txt")},
    };
    ASSERT_TRUE(WriteCraftedZip(scratch_.Path() + "names.zip", entries));
    const std::string out = scratch_.Path() + "out/";
    const auto failures = UnzipToFolder(scratch_.Path() + "names.zip", out, "");

    EXPECT_EQ(FilesBelow(out), (std::vector<std::string>{"flagged-说明.txt", "€说明€.txt", "中.txt", "块.txt",
                                                         "说明.txt", "说明/unflagged.txt"}));
    EXPECT_EQ(test::ReadFileText(out + "说明.txt"), "gbk");
    // Failure names show undecodable bytes escaped as \xHH.
    EXPECT_EQ(FailedNames(failures), (std::vector<std::string>{"flagged-\\xB5\\xCB.txt", "x\\x81"}));
    for (const UnzipFailure& failure : failures)
        EXPECT_NE(failure.reason.find("neither UTF-8 nor"), std::string::npos) << failure.reason;
}

// Backslashes become "/", empty and "." steps and a trailing "/" are dropped, and ".." is kept so
// the caller can refuse it. An empty name stays empty.
TEST(EntryPathBelowTest, DropsEmptyAndCurrentFolderSteps)
{
    const std::pair<const char*, const char*> cases[] = {
        {"Morvane.exe", "Morvane.exe"}, {"./Morvane.exe", "Morvane.exe"}, {".\\Morvane.exe", "Morvane.exe"},
        {"bin\\tool", "bin/tool"},      {"a//b/./c", "a/b/c"},            {"dir/", "dir"},
        {"../x", "../x"},                {"", ""},
    };
    for (const auto& [name, path] : cases)
        EXPECT_EQ(EntryPathBelow(name), path) << name;
}

}  // namespace
