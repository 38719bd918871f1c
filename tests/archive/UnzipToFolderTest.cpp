#include "archive/UnzipToFolder.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "ArchiveTestSupport.h"
#include "archive/ArchiveReader.h"
#include "plat/sys/ProgramValues.h"

namespace fs = std::filesystem;

namespace {

TEST(MatchesPatternTest, WildcardsMatchBytewiseAndCaseSensitively)
{
    struct Case {
        const char* pattern;
        const char* name;
        bool matches;
    };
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

class UnzipToFolderTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        saved_ = plat::Program();
        plat::ProgramValues values;
        values.folder = scratch_.Path() + "program/";
        plat::SetProgramValues(values);
    }
    void TearDown() override { plat::SetProgramValues(saved_); }

    test::ScratchFolder scratch_;
    plat::ProgramValues saved_;
};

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
    std::vector<CraftedEntry> entries = {
        {.name = "a.png", .content = "A"},
        {.name = "a.PNG", .content = "B"},
        {.name = "sub/b.png", .content = "C"},
        {.name = "../escape.png", .content = "D"},
        {.name = "c.txt", .content = "E"},
        {.name = "empty/", .content = "", .externalAttributes = (040755u << 16) | 0x10},
    };
    ASSERT_TRUE(WriteCraftedZip(scratch_.Path() + "pack.zip", entries));

    auto failures = UnzipToFolder(scratch_.Path() + "pack.zip", " Data ", "*.png");
    EXPECT_EQ(FilesBelow(scratch_.Path()), (std::vector<std::string>{"pack.zip", "program/Data/a.png", "program/Data/sub/b.png"}));
    EXPECT_EQ(test::ReadFileText(scratch_.Path() + "program/Data/sub/b.png"), "C");
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].name, "../escape.png");
    EXPECT_EQ(failures[0].code, kArchiveBadArguments);

    failures = UnzipToFolder(scratch_.Path() + "pack.zip", scratch_.Path() + "all", "");
    EXPECT_EQ(failures.size(), 1u) << "the other entries go on after a failed one";
    EXPECT_EQ(test::ReadFileText(scratch_.Path() + "all/a.PNG"), "B");
    EXPECT_EQ(test::ReadFileText(scratch_.Path() + "all/c.txt"), "E");
    EXPECT_TRUE(fs::is_directory(scratch_.Path() + "all/empty"));
    EXPECT_FALSE(fs::exists(scratch_.Path() + "escape.png"));
}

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
