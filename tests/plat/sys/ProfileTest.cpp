/*
 * Tests Profile, a reader and writer of sectioned key=value settings files. A read finds the first
 * section whose trimmed name matches without regard to case, then the first matching key in it. It
 * strips blanks and one pair of matching outer quotes, and otherwise falls back to a default that
 * is trimmed on the right. GetInt parses with base prefixes and 32-bit wrapping, and string reads
 * are cut to a buffer size. Writes change only the affected lines, keep every other line and the
 * file's line endings, give a new file mode 0600, and replace the file whole or not at all, so a
 * failure leaves the old file.
 */
#include "plat/sys/Profile.h"

#include <gtest/gtest.h>
#include <sys/resource.h>
#include <unistd.h>

#include <climits>
#include <csignal>
#include <filesystem>

#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

// Put writes settings.ini through the scratch folder; FilesInFolder counts entries, so tests can
// prove a write left no temporary file behind.
class ProfileTest : public ::testing::Test {
protected:
    void Put(const std::string& text) const { scratch_.Write("settings.ini", text); }
    std::string Contents() const { return test::ReadFileText(path_); }
    std::size_t FilesInFolder() const
    {
        return static_cast<std::size_t>(std::distance(fs::directory_iterator(folder_), fs::directory_iterator()));
    }

    // Declared first, so scratch_ is built before folder_ and path_ read its path.
    test::ScratchFolder scratch_;
    fs::path folder_ = scratch_.Path();
    std::string path_ = scratch_.Path() + "settings.ini";
};

// One file text, the section and key looked up, and the value expected when "default" is the
// fallback.
struct ReadCase {
    const char* what;
    std::string file;
    const char* section;
    const char* key;
    std::string expected;
};

TEST_F(ProfileTest, ReadsStringsByTheProfileRules)
{
    // Notable rules below. A line holding the key but no equals sign ends the search with the
    // default. A header runs to its last closing bracket and ignores text after it. Lines before
    // the first header form the section named "", which an explicit [] can then never reach.
    // Quotes come off only when the first and last character are the same quote mark.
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
        {"semicolon inside the value", "[S]\nK=1 ; note\n", "S", "K", "1 ; note"},
        {"first and last quote removed", "[S]\nK=\"a\"b\"\n", "S", "K", "a\"b"},
        {"inner quotes kept", "[S]\nK=a\"b\"c\n", "S", "K", "a\"b\"c"},
        {"one-sided quote kept", "[S]\nK=\"abc\n", "S", "K", "\"abc"},
        {"tabs and vertical tabs trimmed", "[S]\nK=\t\vv\t\n", "S", "K", "v"},
        {"comment found under its whole name", "[S]\n  ;K=1\n", "S", ";K", "1"},
        {"hash starts no comment", "[S]\n#K=1\n", "S", "#K", "1"},
        {"line without equals hides a later key", "[S]\nK\nK=2\n", "S", "K", "default"},
        {"blanks inside a key", "[S]\n Spaced Key  = z\n", "S", " spaced key ", "z"},
        {"empty key", "[S]\n=v\n", "S", "", "v"},
        {"section name trimmed in the query", "[ Setup ]\nK=v\n", " Setup ", "K", "v"},
        {"header runs to its last bracket", "[V]]\nK=v\n", "V]", "K", "v"},
        {"not to its first", "[V]]\nK=v\n", "V", "K", "default"},
        {"text after the header", "[T] note\nK=v\n", "T", "K", "v"},
        {"header without bracket is an entry", "[S]\n[U\nK=v\n", "U", "K", "default"},
        {"lines before any header: the nameless section", "K=1\n[S]\n", "", "K", "1"},
        {"nameless section hides an empty header", "[]\nK=1\n", "", "K", "default"},
    };
    for (const ReadCase& c : cases) {
        // Each case rewrites the file and reads it through a fresh Profile, so no case sees an
        // earlier one.
        Put(c.file);
        EXPECT_EQ(plat::Profile(path_).GetString(c.section, c.key, "default"), c.expected) << c.what;
    }
    // A missing file reads like a file without the key.
    EXPECT_EQ(plat::Profile((folder_ / "missing.ini").string()).GetString("S", "K", "default"), "default");
}

TEST_F(ProfileTest, ReadsIntegers)
{
    // For example, 0x1FFFFFFFF keeps only its low 32 bits, all ones, which gives -1. Twenty-eight
    // zeros followed by 12 is 30 characters, so only the zeros and the 1 are read, which gives 1.
    // A value that is empty after trimming and unquoting gives the default, while one with no
    // digits gives 0.
    const std::pair<std::string, int> cases[] = {
        {"12", 12}, {"0012", 12}, {"12abc", 12}, {"1 2", 1}, {"3.7", 3}, {"1e3", 1}, {"abc", 0},
        // Signs: one, right before the digits.
        {"-5", -5}, {" +7", 7}, {"+-3", 0}, {"--3", 0}, {"- 5", 0}, {"-", 0},
        // Bases by a lowercase prefix only.
        {"0x1F", 31}, {"0x1f", 31}, {"0X1A", 0}, {"0x", 0}, {"-0x10", -16}, {"+0x10", 16}, {"0x-1", 0},
        {"00x10", 0}, {"0o17", 15}, {"0O17", 0}, {"0o8", 0}, {"-0o10", -8}, {"0b101", 5}, {"0b102", 2},
        {"0B101", 0},
        // Wrapping at 32 bits.
        {"4294967297", 1}, {"2147483648", INT_MIN}, {"4294967295", -1}, {"-2147483649", INT_MAX},
        {"99999999999999999999", 1661992959}, {"0x1FFFFFFFF", -1},
        // Quotes go first; control characters lead like blanks.
        {"\"9\"", 9}, {"'9'", 9}, {"\" 9\"", 9}, {"\" \"", 0}, {"\x01-5", -5}, {"\x01\x02" "7", 7},
        // Only the first 29 characters are read.
        {std::string(27, '0') + "12", 12}, {std::string(28, '0') + "12", 1},
        {"\" " + std::string(28, '0') + "12\"", 0},
        // An empty value gives the default.
        {"", 42}, {"   ", 42}, {"\"\"", 42},
    };
    // All cases go into one section as K0, K1 and so on, so one Profile reads them all.
    std::string file = "[S]\n";
    for (std::size_t i = 0; i < std::size(cases); ++i)
        file += "K" + std::to_string(i) + "=" + cases[i].first + "\n";
    Put(file);
    const plat::Profile profile(path_);
    for (std::size_t i = 0; i < std::size(cases); ++i)
        EXPECT_EQ(profile.GetInt("S", "K" + std::to_string(i), 42), cases[i].second) << '"' << cases[i].first << '"';
    EXPECT_EQ(profile.GetInt("S", "Missing", -3), -3);
}

TEST_F(ProfileTest, DefaultsLoseTrailingSpacesAndQuotes)
{
    struct Case {
        const char* defaultValue;
        std::size_t bufferSize;
        const char* expected;
    };
    // Trailing spaces go but a tab stays, and an all-blank default keeps one space. One pair of
    // matching quotes then comes off only when it encloses the whole rest. The buffer size counts
    // a terminating null, so size 4 turns "a  b  " first into "a  b" and then into "a  ".
    const Case cases[] = {
        {"def", 100, "def"}, {"  def  ", 100, "  def"}, {"   ", 100, " "}, {"", 100, ""}, {"def\t", 100, "def\t"},
        {"\"q\"", 100, "q"}, {"'q'", 100, "q"}, {"\"q\"  ", 100, "q"}, {"  \"q\"", 100, "  \"q\""}, {"\"q", 100, "\"q"},
        {"\"\"", 100, ""},
        // Trimmed and unquoted first, cut after.
        {"a  b  ", 4, "a  "}, {"abc  ", 5, "abc"}, {"\"abcdef\"", 4, "abc"}, {"x  ", 1, ""},
    };
    Put("[S]\nK=v\n");
    const plat::Profile profile(path_);
    for (const Case& c : cases)
        EXPECT_EQ(profile.GetString("S", "Missing", c.defaultValue, c.bufferSize), c.expected)
            << '"' << c.defaultValue << '"';
}

TEST_F(ProfileTest, CutsToTheBufferSize)
{
    Put("[S]\nK=abcdef\nQ=\"abcdef\"\n");
    const plat::Profile profile(path_);
    // Size n returns at most n - 1 characters, as a C buffer with its null would hold, so 0 and 1
    // both give empty text.
    EXPECT_EQ(profile.GetString("S", "K", "", 4), "abc");
    EXPECT_EQ(profile.GetString("S", "K", "", 6), "abcde");
    EXPECT_EQ(profile.GetString("S", "K", "", 7), "abcdef");
    EXPECT_EQ(profile.GetString("S", "K", "", 1), "");
    // Quotes are removed before the cut, so "abcdef" in quotes still gives abc.
    EXPECT_EQ(profile.GetString("S", "Q", "", 4), "abc");
    EXPECT_EQ(profile.GetString("S", "Missing", "default", 3), "de");
    EXPECT_EQ(profile.GetString("S", "K", "", 0), "");
}

TEST_F(ProfileTest, ReadsSectionLines)
{
    // Each entry returns with the blanks around its key and value removed but its quotes kept.
    // Comments, blank lines and carriage returns go, and a line without an equals sign stays as it
    // is. Only the first [A] counts, and the lines before any header are section "".
    Put("t=0\n[A]\nx=1\n[B]\r\n; note\r\n\r\n  y = 2 \r\nloose line\r\n q = \" v \"\n  ;c=1\ne=\n=v\n[A]\nz=3\n");
    const plat::Profile profile(path_);
    EXPECT_EQ(profile.GetSection("b"), (std::vector<std::string> {"y=2", "loose line", "q=\" v \"", "e=", "=v"}));
    EXPECT_EQ(profile.GetSection("A"), (std::vector<std::string> {"x=1"}));
    EXPECT_EQ(profile.GetSection(""), (std::vector<std::string> {"t=0"}));
    EXPECT_TRUE(profile.GetSection("C").empty());
}

TEST_F(ProfileTest, TooLargeFileReadsAsMissing)
{
    std::string text = "[S]\nK=v\n";
    // One byte more than 16 MiB makes the file too large to load.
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
    // An existing line keeps all of its text up to the old value, so its spelling and blanks stay.
    // A new key goes right after the section's last entry, before any blank or comment lines. A
    // new section goes at the end in the file's CRLF style and keeps its BOM, after a missing
    // final line feed has been supplied. With two same-named sections, only the first changes.
    const WriteCase cases[] = {
        {"in place, spelling and blanks kept", "; top\n[Setup]\n  BEEP = 0 \n; c\nX=1\n",
         "; top\n[Setup]\n  BEEP = 1\n; c\nX=1\n"},
        {"new key after the section's last entry", "[Setup]\nX=1\n\n; next\n[Other]\nY=2\n",
         "[Setup]\nX=1\nBeep=1\n\n; next\n[Other]\nY=2\n"},
        {"new key in an empty last section without line feed", "[Setup]", "[Setup]\nBeep=1\n"},
        {"new section at the end, CRLF kept", "\xEF\xBB\xBF[A]\r\nY=2", "\xEF\xBB\xBF[A]\r\nY=2\r\n[Setup]\r\nBeep=1\r\n"},
        {"first of two sections", "[setup]\nX=1\n[Setup]\nBeep=0\n", "[setup]\nX=1\nBeep=1\n[Setup]\nBeep=0\n"},
        {"line without equals gets one", "[Setup]\n  Beep  \nX=1\n", "[Setup]\n  Beep=1\nX=1\n"},
    };
    for (const WriteCase& c : cases) {
        Put(c.before);
        EXPECT_TRUE(plat::Profile(path_).WriteInt("Setup", "Beep", 1)) << c.what;
        EXPECT_EQ(Contents(), c.after) << c.what;
    }
}

struct ReadBackCase {
    const char* what;
    std::string before;
    const char* section;
    const char* key;
    const char* value;
    const char* readSection;
    const char* readKey;
    const char* expected;
};

TEST_F(ProfileTest, WritesReadBack)
{
    // Values are written as given but read back trimmed and unquoted. Section and key names with
    // blanks or a bracket still come back, and a section is found again whatever its case.
    const ReadBackCase cases[] = {
        {"blanks around the value", "[S]\n", "S", "K", "  spaced  ", "S", "K", "spaced"},
        {"quotes", "[S]\n", "S", "K", "\"q\"", "S", "K", "q"},
        {"empty value", "[S]\nK=1\n", "S", "K", "", "S", "K", ""},
        {"bracket in the section", "", "x]y", "K", "1", "x]y", "K", "1"},
        {"blanks around the section", "", " Sp ", "K", "1", "sp", "K", "1"},
        {"blanks around the key", "[S]\n", "S", " k2 ", "1", "S", "K2", "1"},
        {"first of two sections", "[S]\nA=1\n[S]\nB=4\n", "S", "B", "5", "S", "B", "5"},
        {"line without equals", "[S]\nK\n", "S", "K", "x", "S", "K", "x"},
        {"nameless section", "[S]\nK=1\n", "", "K", "7", "", "K", "7"},
        {"nameless section of a new file", "", "", "K", "7", "", "K", "7"},
    };
    for (const ReadBackCase& c : cases) {
        Put(c.before);
        const plat::Profile profile(path_);
        EXPECT_TRUE(profile.WriteString(c.section, c.key, c.value)) << c.what;
        EXPECT_EQ(profile.GetString(c.readSection, c.readKey, "default"), c.expected) << c.what;
    }
    Put("[S]\nK=1\n");
    ASSERT_TRUE(plat::Profile(path_).WriteString("S", "K", ""));
    // An empty value reads as no number, so GetInt gives its default.
    EXPECT_EQ(plat::Profile(path_).GetInt("S", "K", 42), 42);
}

TEST_F(ProfileTest, NamelessSectionIsTheTopOfTheFile)
{
    Put("; top\n[B]\nK=4\n");
    const plat::Profile profile(path_);
    // Section "" is the top of the file, before any header, so the new key goes on the first line.
    EXPECT_TRUE(profile.WriteString("", "T", "1"));
    EXPECT_EQ(Contents(), "T=1\n; top\n[B]\nK=4\n");
    // Deleting section "" removes every line before the first header, the comment too; a second
    // delete finds nothing and still succeeds.
    EXPECT_TRUE(profile.DeleteSection(""));
    EXPECT_EQ(Contents(), "[B]\nK=4\n");
    EXPECT_TRUE(profile.DeleteSection(""));
    EXPECT_EQ(Contents(), "[B]\nK=4\n");
    Put("");
    // An empty file gets the nameless key with no header at all.
    EXPECT_TRUE(profile.WriteString("", "T", "1"));
    EXPECT_EQ(Contents(), "T=1\n");
}

TEST_F(ProfileTest, DeletesKeysAndSections)
{
    Put("[A]\nK=1\n; keep\nk=2\nL=3\n[B]\nK=4\n[a]\nM=5\n");
    const plat::Profile profile(path_);
    // Names match without regard to case, and both K and k in the first [A] go, while the later
    // [a] is untouched.
    EXPECT_TRUE(profile.DeleteKey("a", "K"));
    EXPECT_EQ(Contents(), "[A]\n; keep\nL=3\n[B]\nK=4\n[a]\nM=5\n");
    EXPECT_EQ(profile.GetString("A", "K", "gone"), "gone");
    // Deleting a section removes every section of that name, [a] included.
    EXPECT_TRUE(profile.DeleteSection("A"));
    EXPECT_EQ(Contents(), "[B]\nK=4\n");
    // Deleting what is not there succeeds and changes nothing.
    EXPECT_TRUE(profile.DeleteKey("Missing", "K"));
    EXPECT_TRUE(profile.DeleteSection("Missing"));
    EXPECT_EQ(Contents(), "[B]\nK=4\n");
}

TEST_F(ProfileTest, CreatesTheFileWithPrivateMode)
{
    const plat::Profile profile(path_);
    ASSERT_TRUE(profile.WriteString("Hotkey", "EndHotkey", "123"));
    EXPECT_EQ(Contents(), "[Hotkey]\nEndHotkey=123\n");
    // A file the write creates gets mode 0600.
    EXPECT_EQ(fs::status(path_).permissions(), fs::perms::owner_read | fs::perms::owner_write);
    EXPECT_EQ(profile.GetInt("hotkey", "endhotkey", 0), 123);

    fs::permissions(path_, fs::perms::owner_read | fs::perms::owner_write | fs::perms::group_read |
                               fs::perms::others_read);
    // A rewrite keeps the wider mode the existing file had, and leaves just one file in the
    // folder.
    ASSERT_TRUE(profile.WriteString("Hotkey", "EndHotkey", "124"));
    EXPECT_EQ(fs::status(path_).permissions(), fs::perms::owner_read | fs::perms::owner_write |
                                                   fs::perms::group_read | fs::perms::others_read);
    EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(ProfileTest, RefusesTextsThatWouldBreakLines)
{
    Put("[S]\nK=1\n");
    const plat::Profile profile(path_);
    // Each text holds a line break, an equals sign in the key, a leading semicolon or a blank key,
    // any of which would make the written line read back as something else; nothing is written.
    EXPECT_FALSE(profile.WriteString("S", "K", "1\n[T]"));
    EXPECT_FALSE(profile.WriteString("S", "A=B", "1"));
    EXPECT_FALSE(profile.WriteString("S", ";K", "1"));
    EXPECT_FALSE(profile.WriteString("S", " ", "1"));
    EXPECT_FALSE(profile.WriteString("S\n", "K", "1"));
    EXPECT_EQ(Contents(), "[S]\nK=1\n");
}

TEST_F(ProfileTest, FailedWriteLeavesTheOldFile)
{
    const std::string old = "[S]\n; comment\nK=1\n";
    Put(old);
    const plat::Profile profile(path_);

    // A file size limit makes writing the new file fail whoever runs the test.
    std::signal(SIGXFSZ, SIG_IGN);
    // SIGXFSZ is ignored above, so going over the limit makes the write fail instead of killing
    // the test process.
    rlimit saved {};
    ::getrlimit(RLIMIT_FSIZE, &saved);
    rlimit small = saved;
    // The soft limit equals the old file's size, so the longer new contents cannot be written in
    // full; the limit is restored right after.
    small.rlim_cur = old.size();
    ASSERT_EQ(::setrlimit(RLIMIT_FSIZE, &small), 0);
    const bool written = profile.WriteString("S", "K", std::string(100, 'x'));
    ::setrlimit(RLIMIT_FSIZE, &saved);

    EXPECT_FALSE(written);
    EXPECT_EQ(Contents(), old);
    // The temporary file from the failed write is removed.
    EXPECT_EQ(FilesInFolder(), 1u);
}

TEST_F(ProfileTest, UnwritableFolderLeavesTheOldFile)
{
    const std::string old = "[S]\nK=1\n";
    Put(old);
    // A folder without write permission blocks creating a replacement beside the target; root is
    // not bound by this, hence the skip.
    fs::permissions(folder_, fs::perms::owner_read | fs::perms::owner_exec);
    if (::access(folder_.c_str(), W_OK) == 0)
        GTEST_SKIP() << "folder permissions do not bind this user";
    EXPECT_FALSE(plat::Profile(path_).WriteString("S", "K", "2"));
    EXPECT_EQ(Contents(), old);
    // Nor can a new file be created there.
    EXPECT_FALSE(plat::Profile((folder_ / "new.ini").string()).WriteString("S", "K", "2"));
}

TEST_F(ProfileTest, AReadOnlyFileIsNeverReplaced)
{
    // Its folder may be writable (as it is for root, whom modes do not bind): still refused.
    const std::string old = "[S]\nK=1\n";
    Put(old);
    // Only the file is made read-only; its folder stays writable.
    fs::permissions(path_, fs::perms::owner_read);
    EXPECT_FALSE(plat::Profile(path_).WriteString("S", "K", "2"));
    // Batch writes and deletes are refused as well, and the file's mode is left alone.
    EXPECT_FALSE(plat::Profile(path_).WriteInts("S", {{"K", 2}, {"L", 3}}));
    EXPECT_FALSE(plat::Profile(path_).DeleteKey("S", "K"));
    EXPECT_EQ(Contents(), old);
    EXPECT_EQ(fs::status(path_).permissions(), fs::perms::owner_read);
}

TEST_F(ProfileTest, SeveralKeysGoInOneWriteOrNotAtAll)
{
    Put("[S]\nK=1\n");
    // Both keys go in one write: K changes in place and L is added after it.
    EXPECT_TRUE(plat::Profile(path_).WriteInts("S", {{"K", 2}, {"L", 3}}));
    EXPECT_EQ(Contents(), "[S]\nK=2\nL=3\n");
    // One key that cannot be written stops them all.
    EXPECT_FALSE(plat::Profile(path_).WriteInts("S", {{"K", 4}, {"bad=key", 5}}));
    EXPECT_EQ(Contents(), "[S]\nK=2\nL=3\n");
}

TEST_F(ProfileTest, MissingFolderFailsTheWrite)
{
    // A missing parent folder is not created, so the write fails.
    EXPECT_FALSE(plat::Profile((folder_ / "no" / "x.ini").string()).WriteString("S", "K", "1"));
}

}  // namespace
