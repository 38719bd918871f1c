/*
 * Checks the autostart entry: which names can make a file name, where the entry file goes under
 * XDG_CONFIG_HOME or HOME, the exact text TurnOn writes, how IsOn reads an entry the desktop would
 * skip, and how program paths are quoted on the Exec line. The fixture points XDG_CONFIG_HOME at a
 * scratch folder, so every entry is written there and not to the user's own autostart folder.
 * Where desktop-file-validate and gio are installed, the written files are also checked by those
 * outside tools.
 */
#include "plat/sys/Autostart.h"

#include <gtest/gtest.h>


#include <chrono>
#include <filesystem>
#include <iostream>
#include <thread>

#include "plat/sys/RuntimeEnvironment.h"
#include "support/ScratchFolder.h"

namespace {

using plat::Autostart;

class AutostartTest : public testing::Test {
protected:
    AutostartTest() { environment_.Set("XDG_CONFIG_HOME", scratch_.Path() + "config"); }

    // Builds an entry with the fixed prefix and records a failure when the name is refused; it
    // still dereferences the result, so callers pass only names that must be accepted.
    Autostart Entry(std::string_view name)
    {
        auto entry = Autostart::ForName("Talven_", name);
        EXPECT_TRUE(entry) << entry.Error();
        return *entry;
    }

    // desktop-file-validate (desktop-file-utils, which scripts/setup-deps installs) when it is there.
    static void ExpectValid(const std::string& path)
    {
        // The static makes the probe run once per test program rather than once per file checked.
        // Without the tool, the check is skipped with a note instead of failing.
        static const bool installed = test::Run("command -v desktop-file-validate >/dev/null") == 0;
        if (installed)
            EXPECT_EQ(test::Run("desktop-file-validate " + test::Quoted(path)), 0) << test::ReadFileText(path);
        else
            std::cout << "desktop-file-validate is not installed: " << path << " not validated\n";
    }

    test::ScratchFolder scratch_;
    test::ScopedEnvironment environment_;
};

// The refused names are: empty, names with a slash or "..", even inside ("x..y"), control
// characters (newline, tab, DEL and an embedded NUL, since the four-byte "nul" string keeps its
// terminator), byte sequences that are not valid UTF-8, and a 300-byte name.
TEST_F(AutostartTest, NamesThatCannotMakeAFileNameOfTheirOwnAreRefused)
{
    for (const std::string& name : {std::string(), std::string("a/b"), std::string("/"), std::string(".."),
                                   std::string("x..y"), std::string("line\nbreak"), std::string("tab\t"),
                                   std::string("del\x7f"), std::string("nul", 4), std::string("\xff\xfe"),
                                   std::string("\xe5\xae"), std::string("\xc0\xaf"), std::string(300, 'x')}) {
        const auto entry = Autostart::ForName("Talven_", name);
        // PrintToString shows control and non-ASCII bytes escaped in the failure message.
        ASSERT_FALSE(entry) << testing::PrintToString(name);
        EXPECT_FALSE(entry.Error().empty());
    }
    // Dots, a leading dash, spaces, quotes and CJK text are all accepted.
    for (const std::string name : {"tool", "宏工具 v1.2", "a.b", "-x", "name with 'quotes'"})
        EXPECT_TRUE(Autostart::ForName("Talven_", name)) << name;
}

TEST_F(AutostartTest, TheEntryLivesInTheUsersAutostartFolder)
{
    // The file name is the prefix, the name and ".desktop", inside the "autostart" subfolder of
    // XDG_CONFIG_HOME.
    EXPECT_EQ(Entry("tool").Path(), scratch_.Path() + "config/autostart/Talven_tool.desktop");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG rules say.
    environment_.Set("XDG_CONFIG_HOME", "relative/config");
    // With XDG_CONFIG_HOME relative, the path falls back to HOME followed by ".config".
    environment_.Set("HOME", scratch_.Path() + "home");
    EXPECT_EQ(Entry("tool").Path(), scratch_.Path() + "home/.config/autostart/Talven_tool.desktop");
}

TEST_F(AutostartTest, TurningOnWritesAValidEntryAndTurningOffRemovesIt)
{
    // A Chinese name checks that the Name= line carries UTF-8 unchanged.
    const Autostart entry = Entry("宏工具");
    EXPECT_FALSE(entry.IsOn());
    // Turning off what is not there succeeds silently.
    EXPECT_TRUE(entry.TurnOff());
    ASSERT_FALSE(std::filesystem::exists(entry.Path()));

    const plat::Status on = entry.TurnOn("/opt/macros/tool");
    ASSERT_TRUE(on) << on.Error();
    EXPECT_TRUE(entry.IsOn());
    // The Exec path is quoted even when it has no space, and no Hidden key is written.
    EXPECT_EQ(test::ReadFileText(entry.Path()), "[Desktop Entry]\n"
                                                "Type=Application\n"
                                                "Version=1.0\n"
                                                "Name=宏工具\n"
                                                "Exec=\"/opt/macros/tool\"\n"
                                                "Terminal=false\n");
    ExpectValid(entry.Path());

    // Turning on again replaces the entry; turning off removes it.
    ASSERT_TRUE(entry.TurnOn("/opt/macros/tool"));
    ASSERT_TRUE(entry.TurnOff());
    EXPECT_FALSE(std::filesystem::exists(entry.Path()));
    EXPECT_FALSE(entry.IsOn());
}

// IsOn is false only when the [Desktop Entry] group sets Hidden=true (spaces around '=' and a CRLF
// ending still count) or X-GNOME-Autostart-enabled=false; the same key in another group or in a
// comment does not count, and an empty file counts as on.
TEST_F(AutostartTest, AnEntryTheDesktopSkipsCountsAsOff)
{
    const Autostart entry = Entry("tool");
    struct Case {
        const char* text;
        bool on;
    };
    const Case cases[] = {
        {"[Desktop Entry]\nType=Application\nExec=tool\n", true},
        {"[Desktop Entry]\nExec=tool\nHidden=true\n", false},
        {"[Desktop Entry]\nExec=tool\nHidden = true\r\n", false},
        {"[Desktop Entry]\nExec=tool\nHidden=false\n", true},
        {"[Desktop Entry]\nExec=tool\nX-GNOME-Autostart-enabled=false\n", false},
        {"[Desktop Entry]\nExec=tool\n[Desktop Action x]\nHidden=true\n", true},
        {"# Hidden=true\n[Desktop Entry]\nExec=tool\n", true},
        {"", true},
    };
    for (const Case& c : cases) {
        scratch_.Write("config/autostart/Talven_tool.desktop", c.text);
        EXPECT_EQ(entry.IsOn(), c.on) << c.text;
    }
    // Turning on a hidden entry writes it anew, shown.
    ASSERT_TRUE(entry.TurnOn("/opt/tool"));
    EXPECT_TRUE(entry.IsOn());
    // A folder in the entry's place is no entry.
    ASSERT_TRUE(entry.TurnOff());
    // A directory at the entry's path makes IsOn false and TurnOff fail.
    std::filesystem::create_directories(entry.Path());
    EXPECT_FALSE(entry.IsOn());
    EXPECT_FALSE(entry.TurnOff());
}

// The path is wrapped in double quotes; inside, '"', '`', '$' and '\' get a backslash, and the
// file format escapes that backslash again, so a quote becomes \\" in the file; '%' becomes "%%".
// ';', '&', '|' and single quotes stay as they are.
TEST_F(AutostartTest, ProgramPathsAreQuotedByTheDesktopEntryRules)
{
    struct Case {
        const char* path;
        const char* exec;
    };
    const Case cases[] = {
        {"/opt/my macros/tool", R"("/opt/my macros/tool")"},
        {R"(/opt/say "hi"/tool)", R"("/opt/say \\"hi\\"/tool")"},
        {R"(/opt/back\slash/tool)", R"("/opt/back\\\\slash/tool")"},
        {"/opt/$HOME/tool", R"("/opt/\\$HOME/tool")"},
        {"/opt/`id`/tool", R"("/opt/\\`id\\`/tool")"},
        {"/opt/100%/tool", R"("/opt/100%%/tool")"},
        {"/opt/it's; a & b|c/tool", R"("/opt/it's; a & b|c/tool")"},
        {"/opt/宏/tool", R"("/opt/宏/tool")"},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(plat::DesktopExecArgument(c.path), c.exec) << c.path;
        // The same entry is turned on again each round, replacing the file.
        const Autostart entry = Entry("quoting");
        ASSERT_TRUE(entry.TurnOn(c.path));
        // The newlines around the search anchor it to a whole Exec line.
        EXPECT_NE(test::ReadFileText(entry.Path()).find(std::string("\nExec=") + c.exec + "\n"), std::string::npos);
        ExpectValid(entry.Path());
    }
    // Relative paths, paths with a newline and paths that are not valid UTF-8 are refused.
    EXPECT_FALSE(Entry("tool").TurnOn("relative/tool"));
    EXPECT_FALSE(Entry("tool").TurnOn("/opt/line\nbreak"));
    EXPECT_FALSE(Entry("tool").TurnOn("/opt/\xff"));
}

// GLib's launcher (what GNOME starts autostart entries with), when installed, runs the
// program from our Exec line. GLib looks for the program before it turns "%%" into "%", so
// a path with "%" is left to the validator above.
TEST_F(AutostartTest, AnIndependentLauncherRunsTheProgramFromTheEntry)
{
    if (test::Run("command -v gio >/dev/null") != 0)
        GTEST_SKIP() << "gio (libglib2.0-bin) is not installed";
    // The folder name holds every character the quoting escapes except '%', so any escaping
    // mistake makes the launcher run a different path.
    const std::string folder = scratch_.Folder(R"(odd "dir" $x \y `z` it's)");
    const std::string program = folder + "tool";
    const std::string report = scratch_.Path() + "ran";
    // The script writes its own $0, the path the launcher actually ran, to the report file.
    scratch_.Write(R"(odd "dir" $x \y `z` it's/tool)", "#!/bin/sh\nprintf '%s' \"$0\" > " + test::Quoted(report) + "\n");
    std::filesystem::permissions(program, std::filesystem::perms::owner_all);
    const Autostart entry = Entry("launch");
    ASSERT_TRUE(entry.TurnOn(program));
    // gio launch can return before the program has run, so the report is polled for up to 200 × 25
    // ms, 5 seconds.
    ASSERT_EQ(test::Run("gio launch " + test::Quoted(entry.Path()) + " 2>&1"), 0);
    for (int i = 0; i < 200 && test::ReadFileText(report).empty(); ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(25));
    EXPECT_EQ(test::ReadFileText(report), program);
}

}  // namespace
