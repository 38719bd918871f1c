/*
 * Tests how CMacroList unpacks the package that follows the program's image. The package holds a
 * macro count, then the configuration, each macro, and the plug-in, window-files and runner
 * archives, each as a four-byte little-endian length followed by bytes XORed with 0x5A. Package
 * builds these bytes, MakeZip and crafted archives fill the archive entries, and the fixture
 * points the unpacker at scratch folders while recording its error ids and log lines. The cases
 * cover where each part lands, absent, truncated and damaged packages, refused writes, the
 * configuration keys, the user-variable file's name and the comment text.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <vector>

#include "ArchiveTestSupport.h"
#include "app/MacroList.h"
#include "support/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

// These bytes come before the package, and their size is the default package offset, so reading
// starts right after them.
constexpr std::string_view kImage = "pretend this is the program's own image";

// Writes the low byte first: 0x01020304 becomes the bytes 04 03 02 01.
void PutUInt32(std::string& out, std::uint32_t value)
{
    for (int shift = 0; shift < 32; shift += 8)
        out += static_cast<char>(value >> shift);
}

// An empty content writes only its four length bytes; EmptyEntryLeavesNoFile shows that no file
// comes of it.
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
    // Each archive gets its own source folder so that no file lands in another archive, and
    // running zip -r from inside that folder keeps the entry names relative.
    const std::string source = scratch.Folder("zipsrc-" + name);
    for (const auto& [file, content] : files)
        scratch.Write("zipsrc-" + name + "/" + file, content);
    const std::string zip = scratch.Path() + name + ".zip";
    EXPECT_EQ(test::Run("cd " + test::Quoted(source) + " && zip -qr " + test::Quoted(zip) + " ."), 0);
    return test::ReadFileText(zip);
}

// Bytes writes the macro count before the configuration, and an entry left empty still takes its
// four length bytes, so every later offset stays where the unpacker looks for it.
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
    // The fallback path names a file that does not exist, so only executablePath can supply the
    // package unless a test swaps the two paths.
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
        environment.writeLog = [this](const std::string& message) { log_.push_back(message); };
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

    // Lists regular files only, relative to the folder and sorted, so empty folders do not count
    // and comparisons do not depend on directory order.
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
    // Members are initialised in declaration order, so scratch_ exists before these folders are
    // made inside it.
    std::string temp_ = scratch_.Folder("temp");
    std::string data_ = scratch_.Folder("data");
    std::vector<unsigned> errors_;
    std::vector<std::string> log_;
};

std::vector<std::string> Described(const std::vector<LostPart>& lost)
{
    std::vector<std::string> texts;
    for (const LostPart& part : lost)
        texts.push_back(part.Describe());
    return texts;
}

TEST_F(MacroListTest, UnpacksEveryPartWhereItBelongs)
{
    const Package package = FullPackage();
    const CMacroList list(Environment(package.Bytes()));

    ASSERT_FALSE(list.ConfigurationPath().empty());
    // Only the first three letters of the configuration's file name are fixed.
    EXPECT_EQ(fs::path(list.ConfigurationPath()).filename().string().substr(0, 3), "mac");
    EXPECT_EQ(test::ReadFileText(list.ConfigurationPath()), package.configuration);
    ASSERT_EQ(list.MacroCount(), 2u);
    EXPECT_EQ(test::ReadFileText(list.MacroFile(0)), "first macro\n");
    EXPECT_EQ(test::ReadFileText(list.MacroFile(1)), "second macro\n");
    // temp_ ends in a separator, since file names are appended to it directly, so its parent_path
    // is the temp folder itself and the macro files lie directly in it.
    EXPECT_EQ(fs::path(list.MacroFile(0)).parent_path(), fs::path(temp_).parent_path());

    EXPECT_EQ(test::ReadFileText(data_ + "Talven/plugin/p.dll"), "plug-in");
    EXPECT_EQ(test::ReadFileText(temp_ + "background.bmp"), "BM");
    EXPECT_EQ(test::ReadFileText(temp_ + "uservar.ini"), "[v]\n");
    EXPECT_EQ(test::ReadFileText(data_ + "Talven/Morvane.exe"), "engine");
    EXPECT_EQ(test::ReadFileText(data_ + "Talven/lib/x.so"), "x");
    // None of these archive names may be left behind in the temp folder.
    for (const char* archive : {"plugin.zip", "talven.zip", "Runner.zip"})
        EXPECT_FALSE(fs::exists(temp_ + archive)) << archive;
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(list.Values().fileName, "demo");
}

TEST_F(MacroListTest, NoPackageWritesNothingAndKeepsDefaults)
{
    // Offsets 0 and −5 both mean no package: nothing is written, and every value keeps its
    // default, 123 for the stop-all hotkey and unknown for the file name.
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
    // The offset is positive, so a package is looked for, and the unreadable file alone yields
    // error 104, reported exactly once.
    UnpackEnvironment environment = Environment("", 10);
    environment.executablePath = scratch_.Path() + "missing";
    const CMacroList list(environment);
    EXPECT_EQ(errors_, std::vector<unsigned>{104});
    EXPECT_TRUE(FilesUnder(temp_).empty());
}

TEST_F(MacroListTest, FallbackPathIsTriedSecond)
{
    // Swapping the paths leaves the package only in the fallback file, and reading it there
    // reports no error.
    UnpackEnvironment environment = Environment(FullPackage().Bytes());
    environment.fallbackPath = environment.executablePath;
    environment.executablePath = scratch_.Path() + "missing";
    const CMacroList list(environment);
    EXPECT_TRUE(errors_.empty());
    EXPECT_EQ(list.MacroCount(), 2u);
}

TEST_F(MacroListTest, NoMacrosStillExtractsTheArchives)
{
    // With a macro count of 0, the configuration and all three archives still follow and are read.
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
    // An empty macro entry keeps its place in the count, so the second macro stays at index 1
    // while the first gets no file; an empty plug-in entry creates no plugin folder.
    const CMacroList list(Environment(package.Bytes()));
    ASSERT_EQ(list.MacroCount(), 2u);
    EXPECT_FALSE(fs::exists(list.MacroFile(0)));
    EXPECT_EQ(test::ReadFileText(list.MacroFile(1)), "real");
    EXPECT_FALSE(fs::exists(data_ + "Talven/plugin"));
    EXPECT_TRUE(fs::exists(data_ + "Talven/Morvane.exe"));
}

TEST_F(MacroListTest, TruncatedPackageKeepsWhatIsWholeAndLogsWhatIsLost)
{
    const Package package = FullPackage();
    const std::string whole = package.Bytes();
    const std::size_t start = kImage.size();
    // Each offset is where a part's length field starts: firstMacro = start + 4 for the count + 4
    // for the length + 26 for the configuration's 26 bytes.
    const std::size_t firstMacro = start + 4 + 4 + package.configuration.size();
    const std::size_t secondMacro = firstMacro + 4 + package.macros[0].size();
    const std::size_t plugins = secondMacro + 4 + package.macros[1].size();
    const std::size_t windowFiles = plugins + 4 + package.plugins.size();
    const std::size_t runner = windowFiles + 4 + package.windowFiles.size();
    const std::string configuration = "the configuration (every setting takes its default): ";
    const std::string inside = "the package ends inside it";
    const std::string before = "the package ends before it";
    // A cut keeps that many bytes, so start + 2 keeps half the count and firstMacro + 5 keeps the
    // macro's length and one byte. Parts after the cut are lost as ending before it, a lost
    // configuration reports the macros together as macros 1 to 2, and a cut inside the count loses
    // the whole package in one record.
    const struct {
        const char* what;
        std::size_t cut;
        std::size_t macrosKept;
        bool configuration;
        std::vector<std::string> lost;
    } cases[] = {
        {"inside the macro count", start + 2, 0, false, {"the whole package: the package ends inside its macro count"}},
        {"inside the configuration's length", start + 6, 0, false,
         {configuration + inside, "macros 1 to 2: " + before, "the plug-in archive: " + before,
          "the window-files archive: " + before, "the runner archive: " + before}},
        {"inside the configuration", start + 10, 0, false,
         {configuration + inside, "macros 1 to 2: " + before, "the plug-in archive: " + before,
          "the window-files archive: " + before, "the runner archive: " + before}},
        {"inside the first macro", firstMacro + 5, 0, true,
         {"macro 1: " + inside, "macro 2: " + before, "the plug-in archive: " + before,
          "the window-files archive: " + before, "the runner archive: " + before}},
        {"inside the second macro", secondMacro + 6, 1, true,
         {"macro 2: " + inside, "the plug-in archive: " + before, "the window-files archive: " + before,
          "the runner archive: " + before}},
        {"inside the plug-ins", plugins + 10, 2, true,
         {"the plug-in archive: " + inside, "the window-files archive: " + before, "the runner archive: " + before}},
        {"inside the window files", windowFiles + 2, 2, true,
         {"the window-files archive: " + inside, "the runner archive: " + before}},
        {"inside the runner", runner + 20, 2, true, {"the runner archive: " + inside}},
    };
    for (const auto& damage : cases) {
        SCOPED_TRACE(damage.what);
        // A fresh scratch folder for each case keeps one cut's files from being counted in the
        // next.
        test::ScratchFolder scratch;
        log_.clear();
        UnpackEnvironment environment = Environment(whole.substr(0, damage.cut));
        environment.tempFolder = scratch.Folder("temp");
        environment.appDataFolder = scratch.Folder("data");
        const CMacroList list(environment);
        EXPECT_EQ(list.MacroCount(), damage.macrosKept);
        EXPECT_EQ(list.ConfigurationPath().empty(), !damage.configuration);
        // Only whole files remain: the configuration, the intact macros and whole archives.
        const std::size_t windowFilesKept = damage.cut > runner ? 2 : 0;
        EXPECT_EQ(FilesUnder(environment.tempFolder).size(),
                  damage.macrosKept + (damage.configuration ? 1 : 0) + windowFilesKept);
        // The plug-in archive is whole only when the cut lies past windowFiles, where it ends; the
        // runner is never whole, so Morvane.exe never appears.
        EXPECT_EQ(FilesUnder(environment.appDataFolder).empty(), damage.cut <= windowFiles);
        EXPECT_FALSE(fs::exists(environment.appDataFolder + "Talven/Morvane.exe"));

        EXPECT_EQ(Described(list.LostParts()), damage.lost);
        ASSERT_EQ(log_.size(), damage.lost.size()) << "a log record for each part lost";
        // Each lost part is logged once and in order, naming the program file that was read.
        for (std::size_t i = 0; i < log_.size(); ++i)
            EXPECT_EQ(log_[i], "The package in " + environment.executablePath + " is damaged; lost " + damage.lost[i]);
    }
}

TEST_F(MacroListTest, DamagedArchivesLoseOnlyWhatIsDamaged)
{
    // A plug-in entry that is not a zip archive loses the whole archive, with an empty entry name,
    // while a checksum failure loses only one runner entry.
    Package package = FullPackage();
    package.plugins = "not a zip archive";
    // The runner's first entry stored, and one of its bytes changed: its checksum fails.
    const std::string runnerSource = scratch_.Folder("runner-src");
    scratch_.Write("runner-src/Morvane.exe", "engine bytes");
    scratch_.Write("runner-src/lib.so", "library");
    // -0 stores the entries uncompressed, so the content appears in the archive as it is; the
    // first match of engine bytes lies in Morvane.exe's data, since headers hold names, and
    // flipping one bit there breaks only that entry's checksum.
    ASSERT_EQ(test::Run("cd " + test::Quoted(runnerSource) + " && zip -q -0 ../runner-damaged.zip Morvane.exe lib.so"), 0);
    package.runner = test::ReadFileText(scratch_.Path() + "runner-damaged.zip");
    package.runner[package.runner.find("engine bytes")] ^= 0x20;

    const CMacroList list(Environment(package.Bytes()));
    EXPECT_EQ(list.MacroCount(), 2u);
    const auto lost = list.LostParts();
    ASSERT_EQ(lost.size(), 2u) << testing::PrintToString(Described(lost));
    EXPECT_EQ(lost[0].part, PackagePart::kPluginArchive);
    EXPECT_EQ(lost[0].entry, "");
    EXPECT_EQ(lost[1].part, PackagePart::kRunnerArchive);
    EXPECT_EQ(lost[1].entry, "Morvane.exe");
    EXPECT_EQ(log_.size(), 2u);
    EXPECT_NE(log_[1].find("Morvane.exe from the runner archive: damaged data"), std::string::npos) << log_[1];
    EXPECT_FALSE(fs::exists(data_ + "Talven/Morvane.exe"));
    // The runner's other entry still unpacks after the damaged one is skipped.
    EXPECT_EQ(test::ReadFileText(data_ + "Talven/lib.so"), "library");
    EXPECT_EQ(test::ReadFileText(temp_ + "background.bmp"), "BM");
}

TEST_F(MacroListTest, PartsTheDiskRefusesAreToldApartFromDamageWithTheSystemsReason)
{
    // Files where the macro folder and the runner's folder must go refuse whatever goes
    // below them, as a full disk refuses it, for root too.
    UnpackEnvironment environment = Environment(FullPackage().Bytes());
    // The trailing slash makes the macro folder a path below a regular file, so writes there fail
    // with the system's not-a-directory error rather than reading as damage.
    environment.macroFolder = scratch_.Write("macros-blocked", "a file") + "/";
    scratch_.Write("data/Talven", "a file");
    const CMacroList list(std::move(environment));

    const auto lost = list.LostParts();
    std::vector<PackagePart> parts;
    // Consecutive records for the same part collapse into one, so the check covers which parts
    // were refused and in what order, however many entries each part lost.
    for (const LostPart& part : lost) {
        if (parts.empty() || parts.back() != part.part)
            parts.push_back(part.part);
    }
    EXPECT_EQ(parts, (std::vector<PackagePart> {PackagePart::kConfiguration, PackagePart::kMacro,
                                                PackagePart::kPluginArchive, PackagePart::kRunnerArchive}))
        << testing::PrintToString(Described(lost));
    for (const LostPart& part : lost) {
        EXPECT_TRUE(part.notWritten) << part.Describe();
        // notWritten separates a refused write from damaged bytes, and the reason carries the
        // system's own error text.
        EXPECT_NE(part.reason.find("Not a directory"), std::string::npos) << part.Describe();
    }
    ASSERT_EQ(log_.size(), lost.size());
    for (const std::string& line : log_)
        EXPECT_EQ(line.rfind("Cannot unpack the package in " + scratch_.Path() + "program; lost ", 0), 0u) << line;
    EXPECT_EQ(test::ReadFileText(temp_ + "background.bmp"), "BM") << "the window files had room";
}

TEST_F(MacroListTest, EntriesThatCannotBeUnpackedAreLoggedWithTheirCause)
{
    // Another builder may have made the plug-in archive with a method we do not unpack.
    const std::string zip = scratch_.Path() + "bzip2-plugins.zip";
    // Python's zipfile writes one bzip2 entry (method 12) and one deflated entry, and the command
    // must exit with 0.
    ASSERT_EQ(test::Run("python3 -c \"import sys, zipfile\n"
                        "with zipfile.ZipFile(sys.argv[1], 'w') as z:\n"
                        "    z.writestr('text.txt', 'text ' * 100, zipfile.ZIP_BZIP2)\n"
                        "    z.writestr('plain.dll', 'plain', zipfile.ZIP_DEFLATED)\" " +
                        test::Quoted(zip)),
              0);
    Package package = FullPackage();
    package.plugins = test::ReadFileText(zip);

    const CMacroList list(Environment(package.Bytes()));
    const auto lost = list.LostParts();
    ASSERT_EQ(lost.size(), 1u) << testing::PrintToString(Described(lost));
    EXPECT_EQ(lost[0].entry, "text.txt");
    ASSERT_EQ(log_.size(), 1u);
    EXPECT_NE(log_[0].find("text.txt from the plug-in archive: compressed with bzip2 (method 12), which cannot be "
                           "unpacked"),
              std::string::npos)
        << log_[0];
    // Only the bzip2 entry is lost; the deflated entry beside it still unpacks.
    EXPECT_EQ(test::ReadFileText(data_ + "Talven/plugin/plain.dll"), "plain");
    EXPECT_FALSE(fs::exists(data_ + "Talven/plugin/text.txt"));
}

TEST_F(MacroListTest, RunnerIsExecutableWhateverMadeItsArchive)
{
    Package package = FullPackage();
    const std::string zip = scratch_.Path() + "windows-runner.zip";
    // Made-by 0x0B14 is an NTFS host and 0x20 sets only the DOS archive bit, so the archive
    // carries no Unix mode; the runner must still get owner execute while notes.txt must not.
    ASSERT_TRUE(WriteCraftedZip(zip, {{.name = "Morvane.exe", .content = "engine", .versionMadeBy = 0x0B14,
                                       .externalAttributes = 0x20},
                                      {.name = "notes.txt", .content = "n", .versionMadeBy = 0x0B14,
                                       .externalAttributes = 0x20}}));
    package.runner = test::ReadFileText(zip);
    const CMacroList list(Environment(package.Bytes()));
    EXPECT_TRUE(list.LostParts().empty());
    const auto permissions = [this](const char* name) { return fs::status(data_ + "Talven/" + name).permissions(); };
    EXPECT_NE(permissions("Morvane.exe") & fs::perms::owner_exec, fs::perms::none);
    EXPECT_EQ(permissions("notes.txt") & fs::perms::owner_exec, fs::perms::none);
}

TEST_F(MacroListTest, LengthsAndCountsBeyondTheFileStopCleanly)
{
    // A count of 0xFFFFFFFF and a length of 0x7FFFFFFF both reach far past the 5 bytes left, so
    // unpacking must stop at the end of the file with no macros and only the configuration
    // written.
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
    // The test clears the first run's files, then unpacks again; every file must get a new name
    // while keeping the same content.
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

// One row of the configuration table: the configuration text, then the expected stop-all hotkey,
// file name and the two hide switches.
struct ConfigurationCase {
    const char* what;
    const char* text;
    std::uint32_t stopAllHotkey;
    const char* fileName;
    int hideScriptPage;
    int hideSettingPage;

    // Lets GoogleTest print a failing row by its what text.
    friend void PrintTo(const ConfigurationCase& c, std::ostream* out) { *out << c.what; }
};

class ConfigurationTest : public MacroListTest, public testing::WithParamInterface<ConfigurationCase> {};

TEST_P(ConfigurationTest, ReadsTheKeys)
{
    // A package holding only a configuration, with no macros and empty archive entries.
    Package package;
    package.configuration = GetParam().text;
    const CMacroList list(Environment(package.Bytes()));
    EXPECT_EQ(list.StopAllHotkey(), GetParam().stopAllHotkey);
    EXPECT_EQ(list.Values().fileName, GetParam().fileName);
    EXPECT_EQ(list.Values().hideScriptPage, GetParam().hideScriptPage);
    EXPECT_EQ(list.Values().hideSettingPage, GetParam().hideSettingPage);
    // CurrentPackageValues must reflect the list that was built last.
    EXPECT_EQ(CurrentPackageValues().fileName, GetParam().fileName);
}

// The stop-all hotkey is EndHotkeyMod << 16 | the low 16 bits of EndHotkey, so 65 with 2 gives
// 0x00020041 and 70000 gives 70000 − 65536 = 4464. A non-numeric value gives 0 but an empty one
// the default 123, and only the lowercase 0x and 0b prefixes pick a base, so 0X1 reads as 0.
// Section and key names match in any case, and the switches keep values above 1.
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
        // GoogleTest parameter names allow only letters, digits and underscores, so the spaces in
        // what become underscores.
        std::string name = info.param.what;
        std::replace(name.begin(), name.end(), ' ', '_');
        return name;
    });

TEST_F(MacroListTest, RenamesTheUserVariableFile)
{
    // Each case sets the [Rename] entry for uservar.ini and names the window file expected in
    // temp.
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
        // A fresh name store for each case keeps a random name remembered in one case from
        // reaching the next.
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
            // A random name has 3 to 7 characters before the 4 of .ini.
            EXPECT_GE(ini[0].size(), 3u + 4u);
            EXPECT_LE(ini[0].size(), 7u + 4u);
            // A second run takes the remembered name.
            const CMacroList again(environment);
            // The second list reads the same name store, so it must keep the remembered file and
            // not write uservar.ini again.
            EXPECT_TRUE(fs::exists(environment.tempFolder + ini[0]));
            EXPECT_FALSE(fs::exists(environment.tempFolder + "uservar.ini"));
        }
        EXPECT_EQ(test::ReadFileText(environment.tempFolder + ini[0]), "[v]\n");
        // ../escape.ini would land one level above temp, in the scratch folder itself.
        EXPECT_FALSE(fs::exists(scratch.Path() + "escape.ini"));
    }
}

// ReadCommentText returns everything after the first line that reads [Comment], ignoring case,
// surrounding blanks and a leading byte-order mark, and keeps at most 16382 bytes; for a file it
// cannot read, it returns false and leaves text as it was.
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
        {"first line after a byte-order mark", "\xEF\xBB\xBF[Comment]\r\nsaved by an editor\r\n", "saved by an editor\r\n"},
        {"cut at 16382 bytes", "[Comment]\n" + std::string(20000, 'x'), std::string(16382, 'x')},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // text starts out non-empty, so a file without the header must visibly set it to empty.
        std::string text = "untouched";
        EXPECT_TRUE(CMacroList::ReadCommentText(scratch.Write("config.ini", c.file), text));
        EXPECT_EQ(text, c.text);
    }
    std::string text = "untouched";
    EXPECT_FALSE(CMacroList::ReadCommentText(scratch.Path() + "missing.ini", text));
    EXPECT_EQ(text, "untouched");
}

}  // namespace
