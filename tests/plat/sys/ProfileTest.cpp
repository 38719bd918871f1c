#include "plat/sys/Profile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <csignal>
#include <filesystem>

#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

class ProfileTest : public ::testing::Test {
protected:
    void Put(const std::string& text) const { scratch_.Write("settings.ini", text); }
    std::string Contents() const { return test::ReadFileText(path_); }
    std::size_t FilesInFolder() const
    {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
    }

    test::ScratchFolder scratch_;
    fs::path folder_ = scratch_.Path();
    std::string path_ = scratch_.Path() + "settings.ini";
};

struct ReadCase {
    const char* what;
    std::string file;
    const char* section;
    const char* key;
    std::string expected;
};

TEST_F(ProfileTest, ReadsStringsByTheProfileRules)
{
    const ReadCase cases[] = {
        {"plain", "[Setup]\nBeep=1\n", "Setup", "Beep", "1"},
        {"names ignore case", "[SeTuP]\nbEEp=1\n", "setup", "BEEP", "1"},
        {"blanks trimmed", "  [ Setup ]  \n  Beep  =  on air  \n", "Setup", "Beep", "on air"},
        {"double quotes", "[S]\nK=\" x \"\n", "S", "K", " x "},
        {"single quotes", "[S]\nK='y'\n", "S", "K", "y"},
        {"unmatched quotes kept", "[S]\nK=\"y'\n", "S", "K", "\"y'"},
        {"lone quote kept", "[S]\nK=\"\n", "S", "K", "\""},
        {"first key wins", "[S]\nK=1\nK=2\n", "S", "K", "1"},
        {"first section wins", "[S]\nA=1\n[S]\nA=2\nB=3\n", "S", "B", "default"},
        {"comment is no key", "[S]\n;K=1\n  ; K=2\nK=3\n", "S", "K", "3"},
        {"key of another section", "[A]\nK=1\n[B]\n", "B", "K", "default"},
        {"key before any section", "K=1\n[S]\n", "S", "K", "default"},
        {"missing section", "[S]\nK=1\n", "T", "K", "default"},
        {"empty value", "[S]\nK=\n", "S", "K", ""},
        {"equals in value", "[S]\nK=a=b\n", "S", "K", "a=b"},
        {"line without equals", "[S]\nK\n", "S", "K", "default"},
        {"CRLF", "[S]\r\nK=v\r\n", "S", "K", "v"},
        {"BOM", "\xEF\xBB\xBF[S]\nK=v\n", "S", "K", "v"},
        {"no final line feed", "[S]\nK=v", "S", "K", "v"},
        {"UTF-8 value", "[S]\nK=启动\n", "S", "K", "启动"},
    };
    for (const ReadCase& c : cases) {
        Put(c.file);
        EXPECT_EQ(plat::Profile(path_).GetString(c.section, c.key, "default"), c.expected) << c.what;
    }
    EXPECT_EQ(plat::Profile((folder_ / "missing.ini").string()).GetString("S", "K", "default"), "default");
}

TEST_F(ProfileTest, ReadsIntegers)
{
    Put("[S]\nA=12abc\nB=abc\nC=-5\nD=0x1F\nE= +7\nF=\nG=0x\nH=-0x10\nI=4294967297\nJ=\"9\"\n");
    const plat::Profile profile(path_);
    const std::pair<const char*, int> cases[] = {
        {"A", 12}, {"B", 0}, {"C", -5}, {"D", 31}, {"E", 7}, {"F", 0}, {"G", 0}, {"H", -16}, {"I", 1}, {"J", 9},
        {"Missing", 42},
    };
    for (const auto& [key, expected] : cases)
        EXPECT_EQ(profile.GetInt("S", key, 42), expected) << key;
    EXPECT_EQ(plat::ParseProfileInt("  0X7fffffff"), 0x7fffffff);
    EXPECT_EQ(plat::ParseProfileInt("1 2"), 1);
}

TEST_F(ProfileTest, CutsToTheBufferSize)
{
    Put("[S]\nK=abcdef\n");
    const plat::Profile profile(path_);
    EXPECT_EQ(profile.GetString("S", "K", "", 4), "abc");
    EXPECT_EQ(profile.GetString("S", "K", "", 7), "abcdef");
    EXPECT_EQ(profile.GetString("S", "Missing", "default", 3), "de");
    EXPECT_EQ(profile.GetString("S", "K", "", 0), "");
}

TEST_F(ProfileTest, ReadsSectionLines)
{
    Put("[A]\nx=1\n[B]\r\n; note\r\n\r\n  y = 2 \r\nloose line\r\n[A]\nz=3\n");
    const plat::Profile profile(path_);
    EXPECT_EQ(profile.GetSection("b"), (std::vector<std::string> {"y = 2", "loose line"}));
    EXPECT_EQ(profile.GetSection("A"), (std::vector<std::string> {"x=1"}));
    EXPECT_TRUE(profile.GetSection("C").empty());
}

TEST_F(ProfileTest, TooLargeFileReadsAsMissing)
{
    std::string text = "[S]\nK=v\n";
    text.resize(16 * 1024 * 1024 + 1, ';');
    Put(text);
    const plat::Profile profile(path_);
    EXPECT_EQ(profile.GetString("S", "K", "default"), "default");
    // Nor is such a file replaced by a write, which would lose it.
    EXPECT_FALSE(profile.WriteString("S", "K", "w"));
    EXPECT_EQ(fs::file_size(path_), text.size());
}

struct WriteCase {
    const char* what;
    std::string before;
    std::string after;
};

TEST_F(ProfileTest, WritesKeepEveryOtherLine)
{
    const WriteCase cases[] = {
        {"in place, spelling and blanks kept", "; top\n[Setup]\n  BEEP = 0 \n; c\nX=1\n",
         "; top\n[Setup]\n  BEEP = 1\n; c\nX=1\n"},
        {"new key after the section's last entry", "[Setup]\nX=1\n\n; next\n[Other]\nY=2\n",
         "[Setup]\nX=1\nBeep=1\n\n; next\n[Other]\nY=2\n"},
        {"new key in an empty last section without line feed", "[Setup]", "[Setup]\nBeep=1\n"},
        {"new section at the end, CRLF kept", "\xEF\xBB\xBF[A]\r\nY=2", "\xEF\xBB\xBF[A]\r\nY=2\r\n[Setup]\r\nBeep=1\r\n"},
        {"first of two sections", "[setup]\nX=1\n[Setup]\nBeep=0\n", "[setup]\nX=1\nBeep=1\n[Setup]\nBeep=0\n"},
    };
    for (const WriteCase& c : cases) {
        Put(c.before);
        EXPECT_TRUE(plat::Profile(path_).WriteInt("Setup", "Beep", 1)) << c.what;
        EXPECT_EQ(Contents(), c.after) << c.what;
    }
}

TEST_F(ProfileTest, DeletesKeysAndSections)
{
    Put("[A]\nK=1\n; keep\nk=2\nL=3\n[B]\nK=4\n[a]\nM=5\n");
    const plat::Profile profile(path_);
    EXPECT_TRUE(profile.DeleteKey("a", "K"));
    EXPECT_EQ(Contents(), "[A]\n; keep\nL=3\n[B]\nK=4\n[a]\nM=5\n");
    EXPECT_EQ(profile.GetString("A", "K", "gone"), "gone");
    EXPECT_TRUE(profile.DeleteSection("A"));
    EXPECT_EQ(Contents(), "[B]\nK=4\n");
    EXPECT_TRUE(profile.DeleteKey("Missing", "K"));
    EXPECT_TRUE(profile.DeleteSection("Missing"));
    EXPECT_EQ(Contents(), "[B]\nK=4\n");
}

TEST_F(ProfileTest, CreatesTheFileWithPrivateMode)
{
    const plat::Profile profile(path_);
    ASSERT_TRUE(profile.WriteString("Hotkey", "EndHotkey", "123"));
    EXPECT_EQ(Contents(), "[Hotkey]\nEndHotkey=123\n");
    EXPECT_EQ(fs::status(path_).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(profile.GetInt("hotkey", "endhotkey", 0), 123);

    fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                               fs::perms::others_read);
    ASSERT_TRUE(profile.WriteString("Hotkey", "EndHotkey", "124"));
    EXPECT_EQ(fs::status(path_).permissions(), fs::perms::owner_read | fs::perms::owner_write |
                                                   fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(ProfileTest, RefusesTextsThatWouldBreakLines)
{
    Put("[S]\nK=1\n");
    const plat::Profile profile(path_);
    EXPECT_FALSE(profile.WriteString("S", "K", "1\n[T]"));
    EXPECT_FALSE(profile.WriteString("S", "A=B", "1"));
    EXPECT_FALSE(profile.WriteString("S", ";K", "1"));
    EXPECT_FALSE(profile.WriteString("S", " ", "1"));
    EXPECT_FALSE(profile.WriteString("S]", "K", "1"));
    EXPECT_EQ(Contents(), "[S]\nK=1\n");
}

TEST_F(ProfileTest, FailedWriteLeavesTheOldFile)
{
    const std::string old = "[S]\n; comment\nK=1\n";
    Put(old);
    const plat::Profile profile(path_);

    // A file size limit makes writing the new file fail whoever runs the test.
    std::signal(SIGXFSZ, SIG_IGN);
    rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    small.rlim_cur = old.size();
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = profile.WriteString("S", "K", std::string(100, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_FALSE(written);
    EXPECT_EQ(Contents(), old);
    EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(ProfileTest, UnwritableFolderLeavesTheOldFile)
{
    const std::string old = "[S]\nK=1\n";
    Put(old);
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
    if (::access(folder_.c_str(), W_OK) == 0)
        GTEST_SKIP() << "folder permissions do not bind this user";
    EXPECT_FALSE(plat::Profile(path_).WriteString("S", "K", "2"));
    EXPECT_EQ(Contents(), old);
    EXPECT_FALSE(plat::Profile((folder_ / "new.ini").string()).WriteString("S", "K", "2"));
}

TEST_F(ProfileTest, MissingFolderFailsTheWrite)
{
    EXPECT_FALSE(plat::Profile((folder_ / "no" / "x.ini").string()).WriteString("S", "K", "1"));
}

}  // namespace
