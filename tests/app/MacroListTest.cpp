#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "app/MacroList.h"
#include "support/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

constexpr std::string_view kImage = "pretend this is the program's own image";

void PutUInt32(std::string& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>(value >> shift);
}

void PutEntry(std::string& out, const std::string& content)
{
    PutUInt32(out, static_cast<std::uint32_t>(content.size()));
    for (char c : content)
        out += static_cast<char>(c ^ 0x5A);
}

// A zip archive made by Info-ZIP from files given as (name, content).
std::string MakeZip(const test::ScratchFolder& scratch, const std::string& name,
                    const std::vector<std::pair<std::string, std::string>>& files)
{
    const std::string source = scratch.Folder("zipsrc-" + name);
    for (const auto& [file, content] : files)
        scratch.Write("zipsrc-" + name + "/" + file, content);
    const std::string zip = scratch.Path() + name + ".zip";
    EXPECT_EQ(test::Run("cd " + test::Quoted(source) + " && zip -qr " + test::Quoted(zip) + " ."), 0);
    return test::ReadFileText(zip);
}

struct Package {
    std::string configuration;
    std::vector<std::string> macros;
    std::string plugins, windowFiles, runner;

    std::string Bytes() const
    {
        std::string out(kImage);
        PutUInt32(out, static_cast<std::uint32_t>(macros.size()));
        PutEntry(out, configuration);
        for (const auto& macro : macros)
            PutEntry(out, macro);
        PutEntry(out, plugins);
        PutEntry(out, windowFiles);
        PutEntry(out, runner);
        return out;
    }
};

class MacroListTest : public testing::Test {
protected:
    UnpackEnvironment Environment(const std::string& packageBytes, std::int32_t offset = kImage.size())
    {
        UnpackEnvironment environment;
        environment.executablePath = scratch_.Write("program", packageBytes);
        environment.fallbackPath = scratch_.Path() + "no-such-program";
        environment.packageOffset = offset;
        environment.tempFolder = temp_;
        environment.appDataFolder = data_;
        environment.nameStorePath = data_ + "Talven/names.ini";
        environment.showError = [this](unsigned id) { errors_.push_back(id); };
        return environment;
    }

    Package FullPackage()
    {
        Package package;
        package.configuration = "[SetupFile]\nFileName=demo\n";
        package.macros = {"first macro\n", "second macro\n"};
        package.plugins = MakeZip(scratch_, "plugins", {{"p.dll", "plug-in"}});
        package.windowFiles = MakeZip(scratch_, "window", {{"background.bmp", "BM"}, {"uservar.ini", "[v]\n"}});
        package.runner = MakeZip(scratch_, "runner", {{"Morvane.exe", "engine"}, {"lib/x.so", "x"}});
        return package;
    }

    std::vector<std::string> FilesUnder(const std::string& folder) const
    {
        std::vector<std::string> files;
        for (const auto& entry : fs::recursive_directory_iterator(folder))
            if (entry.is_regular_file())
                files.push_back(fs::relative(entry.path(), folder).string());
        std::sort(files.begin(), files.end());
        return files;
    }

    test::ScratchFolder scratch_;
    std::string temp_ = scratch_.Folder("temp");
    std::string data_ = scratch_.Folder("data");
    std::vector<unsigned> errors_;
};

TEST_F(MacroListTest, UnpacksEveryPartWhereItBelongs)
{
    const Package package = FullPackage();
    const CMacroList list(Environment(package.Bytes()));

    ASSERT_FALSE(list.ConfigurationPath().empty());
    EXPECT_EQ(fs::path(list.ConfigurationPath()).filename().string().substr(0, 3), "mac");
    EXPECT_EQ(test::ReadFileText(list.ConfigurationPath()), package.configuration);
    ASSERT_EQ(list.MacroCount(), 2u);
    EXPECT_EQ(test::ReadFileText(list.MacroFile(0)), "first macro\n");
    EXPECT_EQ(test::ReadFileText(list.MacroFile(1)), "second macro\n");
    EXPECT_EQ(fs::path(list.MacroFile(0)).parent_path(), fs::path(temp_).parent_path());

    EXPECT_EQ(test::ReadFileText(data_ + "Talven/plugin/p.dll"), "plug-in");
    EXPECT_EQ(test::ReadFileText(temp_ + "background.bmp"), "BM");
    EXPECT_EQ(test::ReadFileText(temp_ + "uservar.ini"), "[v]\n");
    EXPECT_EQ(test::ReadFileText(data_ + "Talven/Morvane.exe"), "engine");
    EXPECT_EQ(test::ReadFileText(data_ + "Talven/lib/x.so"), "x");
    for (const char* archive : {"plugin.zip", "talven.zip", "Runner.zip"})
        EXPECT_FALSE(fs::exists(temp_ + archive)) << archive;
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(list.Values().fileName, "demo");
}

TEST_F(MacroListTest, NoPackageWritesNothingAndKeepsDefaults)
{
    for (const std::int32_t offset : {0, -5}) {
        const CMacroList list(Environment(FullPackage().Bytes(), offset));
        EXPECT_TRUE(list.ConfigurationPath().empty());
        EXPECT_EQ(list.MacroCount(), 0u);
        EXPECT_EQ(list.Values().fileName, "unknown");
        EXPECT_EQ(list.StopAllHotkey(), 123u);
        EXPECT_TRUE(FilesUnder(temp_).empty());
        EXPECT_TRUE(FilesUnder(data_).empty());
    }
}

TEST_F(MacroListTest, UnreadableProgramShowsError104)
{
    UnpackEnvironment environment = Environment("", 10);
    environment.executablePath = scratch_.Path() + "missing";
    const CMacroList list(environment);
    EXPECT_EQ(errors_, std::vector<unsigned>{104});
    EXPECT_TRUE(FilesUnder(temp_).empty());
}

TEST_F(MacroListTest, FallbackPathIsTriedSecond)
{
    UnpackEnvironment environment = Environment(FullPackage().Bytes());
    environment.fallbackPath = environment.executablePath;
    environment.executablePath = scratch_.Path() + "missing";
    const CMacroList list(environment);
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(list.MacroCount(), 2u);
}

TEST_F(MacroListTest, NoMacrosStillExtractsTheArchives)
{
    Package package = FullPackage();
    package.macros.clear();
    const CMacroList list(Environment(package.Bytes()));
    EXPECT_EQ(test::ReadFileText(list.ConfigurationPath()), package.configuration);
    EXPECT_EQ(list.MacroCount(), 0u);
    EXPECT_TRUE(fs::exists(data_ + "Talven/Morvane.exe"));
    EXPECT_TRUE(fs::exists(temp_ + "background.bmp"));
}

TEST_F(MacroListTest, EmptyEntryLeavesNoFile)
{
    Package package = FullPackage();
    package.macros = {"", "real"};
    package.plugins.clear();
    const CMacroList list(Environment(package.Bytes()));
    ASSERT_EQ(list.MacroCount(), 2u);
    EXPECT_FALSE(fs::exists(list.MacroFile(0)));
    EXPECT_EQ(test::ReadFileText(list.MacroFile(1)), "real");
    EXPECT_FALSE(fs::exists(data_ + "Talven/plugin"));
    EXPECT_TRUE(fs::exists(data_ + "Talven/Morvane.exe"));
}

TEST_F(MacroListTest, DamagedPackageStopsAtTheDamage)
{
    const Package package = FullPackage();
    const std::string whole = package.Bytes();
    const std::size_t start = kImage.size();
    const std::size_t firstMacro = start + 4 + 4 + package.configuration.size();
    const std::size_t secondMacro = firstMacro + 4 + package.macros[0].size();
    const std::size_t archives = secondMacro + 4 + package.macros[1].size();
    const struct {
        const char* what;
        std::size_t cut;
        std::size_t macrosKept;
        bool configuration;
    } cases[] = {
        {"inside the macro count", start + 2, 0, false},
        {"inside the configuration's length", start + 6, 0, false},
        {"inside the configuration", start + 10, 0, false},
        {"inside the second macro", secondMacro + 6, 1, true},
        {"inside the plug-ins", archives + 10, 2, true},
    };
    for (const auto& damage : cases) {
        SCOPED_TRACE(damage.what);
        test::ScratchFolder scratch;
        UnpackEnvironment environment = Environment(whole.substr(0, damage.cut));
        environment.tempFolder = scratch.Folder("temp");
        environment.appDataFolder = scratch.Folder("data");
        const CMacroList list(environment);
        EXPECT_EQ(list.MacroCount(), damage.macrosKept);
        EXPECT_EQ(list.ConfigurationPath().empty(), !damage.configuration);
        // Only whole files remain: the configuration and the intact macros.
        EXPECT_EQ(FilesUnder(environment.tempFolder).size(), damage.macrosKept + (damage.configuration ? 1 : 0));
        EXPECT_TRUE(FilesUnder(environment.appDataFolder).empty());
    }
}

TEST_F(MacroListTest, LengthsAndCountsBeyondTheFileStopCleanly)
{
    std::string bytes(kImage);
    PutUInt32(bytes, 0xFFFFFFFF);  // far more macros than the file can hold
    PutEntry(bytes, "[General]\n");
    PutUInt32(bytes, 0x7FFFFFFF);  // a macro whose length runs past the end
    bytes += "short";
    const CMacroList list(Environment(bytes));
    EXPECT_EQ(list.MacroCount(), 0u);
    EXPECT_EQ(FilesUnder(temp_).size(), 1u);  // the configuration alone
}

TEST_F(MacroListTest, UnpackingTwiceUsesFreshNames)
{
    CMacroList list(Environment(FullPackage().Bytes()));
    const std::string firstConfiguration = list.ConfigurationPath();
    const std::string firstMacro = list.MacroFile(0);
    list.ClearMacroFiles();
    list.UnpackPackage();
    EXPECT_NE(list.ConfigurationPath(), firstConfiguration);
    ASSERT_EQ(list.MacroCount(), 2u);
    EXPECT_NE(list.MacroFile(0), firstMacro);
    EXPECT_EQ(test::ReadFileText(list.MacroFile(0)), "first macro\n");
}

struct ConfigurationCase {
    const char* what;
    const char* text;
    std::uint32_t stopAllHotkey;
    const char* fileName;
    int hideScriptPage;
    int hideSettingPage;

    friend void PrintTo(const ConfigurationCase& c, std::ostream* out) { *out << c.what; }
};

class ConfigurationTest : public MacroListTest, public testing::WithParamInterface<ConfigurationCase> {};

TEST_P(ConfigurationTest, ReadsTheKeys)
{
    Package package;
    package.configuration = GetParam().text;
    const CMacroList list(Environment(package.Bytes()));
    EXPECT_EQ(list.StopAllHotkey(), GetParam().stopAllHotkey);
    EXPECT_EQ(list.Values().fileName, GetParam().fileName);
    EXPECT_EQ(list.Values().hideScriptPage, GetParam().hideScriptPage);
    EXPECT_EQ(list.Values().hideSettingPage, GetParam().hideSettingPage);
    EXPECT_EQ(CurrentPackageValues().fileName, GetParam().fileName);
}

INSTANTIATE_TEST_SUITE_P(
    Keys, ConfigurationTest,
    testing::Values(
        ConfigurationCase{"defaults", "", 123, "unknown", 0, 0},
        ConfigurationCase{"hotkey with modifier", "[General]\nEndHotkey=65\nEndHotkeyMod=2\n", 0x00020041, "unknown", 0, 0},
        ConfigurationCase{"low 16 bits kept", "[General]\nEndHotkey=70000\n", 4464, "unknown", 0, 0},
        ConfigurationCase{"backslashes removed", "[SetupFile]\nFileName=tool\\box\n", 123, "toolbox", 0, 0},
        ConfigurationCase{"switches as written", "[general]\nhidescriptpage=3\nHideSettingPage=2\n", 123, "unknown", 3, 2},
        ConfigurationCase{"not a number", "[General]\nEndHotkey=F12\n", 0, "unknown", 0, 0},
        ConfigurationCase{"empty values give the defaults",
                          "[General]\nEndHotkey=\nEndHotkeyMod=\nHideScriptPage=\nHideSettingPage=\n",
                          123, "unknown", 0, 0},
        ConfigurationCase{"bases by lowercase prefix",
                          "[General]\nEndHotkey=0x41\nEndHotkeyMod=0b10\nHideScriptPage=0X1\n",
                          0x00020041, "unknown", 0, 0}),
    [](const auto& info) {
        std::string name = info.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(MacroListTest, RenamesTheUserVariableFile)
{
    const struct {
        const char* what;
        const char* renameSection;
        const char* expectedName;  // nullptr: a random name
    } cases[] = {
        {"no key", "", "uservar.ini"},
        {"same name", "[Rename]\nuservar.ini=uservar.ini\n", "uservar.ini"},
        {"another name", "[Rename]\nuservar.ini=myvars.ini\n", "myvars.ini"},
        {"a folder part is refused", "[Rename]\nuservar.ini=../escape.ini\n", "uservar.ini"},
        {"empty: random", "[Rename]\nuservar.ini=\n", nullptr},
    };
    for (const auto& rename : cases) {
        SCOPED_TRACE(rename.what);
        test::ScratchFolder scratch;
        Package package = FullPackage();
        package.configuration = rename.renameSection;
        UnpackEnvironment environment = Environment(package.Bytes());
        environment.tempFolder = scratch.Folder("temp");
        environment.appDataFolder = scratch.Folder("data");
        environment.nameStorePath = scratch.Path() + "names.ini";
        const CMacroList list(environment);

        std::vector<std::string> ini;
        for (const auto& file : FilesUnder(environment.tempFolder))
            if (file.ends_with(".ini"))
                ini.push_back(file);
        ASSERT_EQ(ini.size(), 1u);
        if (rename.expectedName) {
            EXPECT_EQ(ini[0], rename.expectedName);
        } else {
            EXPECT_GE(ini[0].size(), 3u + 4u);
            EXPECT_LE(ini[0].size(), 7u + 4u);
            // A second run takes the remembered name.
            const CMacroList again(environment);
            EXPECT_TRUE(fs::exists(environment.tempFolder + ini[0]));
            EXPECT_FALSE(fs::exists(environment.tempFolder + "uservar.ini"));
        }
        EXPECT_EQ(test::ReadFileText(environment.tempFolder + ini[0]), "[v]\n");
        EXPECT_FALSE(fs::exists(scratch.Path() + "escape.ini"));
    }
}

TEST(CommentTextTest, TakesEverythingAfterTheHeader)
{
    test::ScratchFolder scratch;
    const struct {
        const char* what;
        std::string file;
        std::string text;
    } cases[] = {
        {"last section", "[General]\nA=1\n[Comment]\nline one\nline two\n", "line one\nline two\n"},
        {"later headers belong to the text", "[Comment]\nhello\n[Other]\nX=1\n", "hello\n[Other]\nX=1\n"},
        {"header matched ignoring case and blanks", "  [comment] \r\nbody", "body"},
        {"no header", "[General]\nA=1\n", ""},
        {"cut at 16382 bytes", "[Comment]\n" + std::string(20000, 'x'), std::string(16382, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        std::string text = "untouched";
        EXPECT_TRUE(CMacroList::ReadCommentText(scratch.Write("config.ini", c.file), text));
        EXPECT_EQ(text, c.text);
    }
    std::string text = "untouched";
    EXPECT_FALSE(CMacroList::ReadCommentText(scratch.Path() + "missing.ini", text));
    EXPECT_EQ(text, "untouched");
}

}  // namespace
