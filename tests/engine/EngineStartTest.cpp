/*
 * Checks three start-up steps of the host against scratch files and an in-process fake engine.
 * They are reading the hotkey settings from an INI profile, telling encoded macro paths from text
 * ones by the path alone, and re-adding macros after one unpacked file has vanished. The last test
 * builds a package by hand after an image prefix and unpacks it through CMacroList. It then hands
 * the list to AddMacros with a started CMacroHelper and reads what the fake engine received.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "FakeEngine.h"
#include "app/MacroList.h"
#include "engine/EngineStart.h"
#include "engine/MacroHelper.h"
#include "engine/MessageTypes.h"
#include "plat/sys/Profile.h"
#include "support/ScratchFolder.h"

namespace fs = std::filesystem;
using namespace VornProto;

namespace {

// One profile text with the hotkey mode and stop-all value ReadEngineSettings should give for it;
// PrintTo shows only the file text in failure output.
struct SettingsCase {
    const char* file;
    int mode;
    std::uint32_t stopAll;

    friend void PrintTo(const SettingsCase& c, std::ostream* out) { *out << '\'' << c.file << '\''; }
};

class EngineSettingsTest : public ::testing::TestWithParam<SettingsCase> {};

TEST_P(EngineSettingsTest, ComeFromTheUserSettingsOrThePackage)
{
    test::ScratchFolder scratch;
    const plat::Profile profile(scratch.Write("talven.ini", GetParam().file));
    // The second argument is the stop-all value used when the profile gives none.
    const auto settings = VornClient::ReadEngineSettings(profile, 0x0004007B);  // Alt+F12
    EXPECT_EQ(settings.hotkeyMode, GetParam().mode);
    EXPECT_EQ(settings.stopAllHotkey, GetParam().stopAll);
}

// Each stop-all value keeps the modifier in the upper 16 bits and the key in the lower 16.
// EndHotkey=65 alone gives 0x00040041, key 0x41 under the default modifier 4, and adding
// EndHotkeyMod=3 gives 0x00030041. An empty file gives mode 4. Modes 7 and -1 also come out as 4
// while 0 is kept. Empty or blank values keep the defaults. Names are the case index, since the
// file texts are no valid test names.
INSTANTIATE_TEST_SUITE_P(
    Files, EngineSettingsTest,
    ::testing::Values(SettingsCase {"", 4, 0x0004007B},
                      SettingsCase {"[Setup]\nHotkeyMode=2\n", 2, 0x0004007B},
                      SettingsCase {"[Setup]\nHotkeyMode=7\n", 4, 0x0004007B},
                      SettingsCase {"[Setup]\nHotkeyMode=-1\n", 4, 0x0004007B},
                      SettingsCase {"[Setup]\nHotkeyMode=0\n", 0, 0x0004007B},
                      SettingsCase {"[Hotkey]\nEndHotkey=65\n", 4, 0x00040041},
                      SettingsCase {"[Hotkey]\nEndHotkey=65\nEndHotkeyMod=3\n", 4, 0x00030041},
                      SettingsCase {"[Hotkey]\nEndHotkey=0x12345\nEndHotkeyMod=0x10001\n", 4, 0x00012345},
                      SettingsCase {"[Setup]\nHotkeyMode=\n[Hotkey]\nEndHotkey=\nEndHotkeyMod=\n", 4, 0x0004007B},
                      SettingsCase {"[Setup]\nHotkeyMode=\"\"\n[Hotkey]\nEndHotkey= \nEndHotkeyMod=0o1\n", 4,
                                    0x0001007B}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(EngineStartTest, TextOrEncodedByThePath)
{
    struct Case {
        const char* path;
        bool encoded;
    };
    // Only the case of the folder suffix separates the second and last paths, so the check is
    // case-sensitive.
    for (const auto& c : {Case {"/tmp/talven-1000/Mac1a2b.tmp", true}, Case {"/tmp/abc.Qx/Mac1.tmp", false},
                          Case {".Qmacro", true}, Case {"a.Q", false}, Case {"/tmp/abc.qx/Mac1.tmp", true}}) {
        EXPECT_EQ(VornClient::IsEncodedMacroPath(c.path), c.encoded) << c.path;
    }
}

// Appends one package entry: a 4-byte length in host byte order, then the content with every byte
// XORed by 0x5A; an empty content writes just a zero length.
void PutEntry(std::string& out, const std::string& content)
{
    const auto size = static_cast<std::uint32_t>(content.size());
    out.append(reinterpret_cast<const char*>(&size), 4);
    for (char c : content)
        out += static_cast<char>(c ^ 0x5A);
}

// After the second unpacked macro file is deleted, AddMacros must unpack the whole package again,
// so both macros get new file names and not only the missing one.
TEST(EngineStartTest, GoneMacroFileUnpacksAllAgainBeforeAdding)
{
    test::ScratchFolder scratch;
    const std::string image = "image";
    std::string package = image;
    package.append("\x02\0\0\0", 4);
    for (const char* entry : {"[SetupFile]\nFileName=demo\n", "one\n", "two\n", "", "", ""})
        PutEntry(package, entry);
    UnpackEnvironment environment;
    environment.executablePath = scratch.Write("program", package);
    // The package begins right after the image bytes, so the offset is the image length, 5.
    environment.packageOffset = static_cast<std::int32_t>(image.size());
    environment.tempFolder = scratch.Folder("temp");
    environment.appDataFolder = scratch.Folder("data");
    environment.nameStorePath = environment.appDataFolder + "names.ini";
    CMacroList macros(environment);
    ASSERT_EQ(macros.MacroCount(), 2u);
    const std::vector<std::string> before {macros.MacroFile(0), macros.MacroFile(1)};
    fs::remove(before[1]);

    const auto hostId = enginetest::UniqueHostId();
    enginetest::FakeEngine engine(hostId);
    VornClient::CMacroHelper helper(hostId);
    helper.SetRunner({[] { return true; }, [] {}});
    ASSERT_TRUE(helper.Start(4, 0x7B));
    VornClient::AddMacros(macros, helper);

    ASSERT_EQ(macros.MacroCount(), 2u);
    const auto received = engine.Received();
    // The fake engine does not record the registration, so packet 0 is the hotkey enabling sent by
    // Start and packets 1 and 2 are the two adds.
    ASSERT_EQ(received.size(), 3u);
    for (std::size_t i = 0; i < 2; ++i) {
        const auto& add = received[i + 1].As<_AddMacro_R>().macro_run_data();
        EXPECT_EQ(add.file_name(), macros.MacroFile(i));
        EXPECT_NE(add.file_name(), before[i]) << "every macro gets a fresh file";
        EXPECT_TRUE(fs::exists(add.file_name()));
        EXPECT_EQ(add.macro_data_type(), MDT_FILE_CODE);
    }
    EXPECT_EQ(helper.Macros().size(), 2u);
}

}  // namespace
