#include <gtest/gtest.h>

#include <filesystem>

#include "engine/MacroCodec.h"
#include "support/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

const std::string kBin = std::string(TALVEN_BINARY_DIR) + "/bin/";
const std::string kPackage = std::string(TALVEN_TEST_DATA) + "/package/";

struct Outcome {
    int status;
    std::string output;
};

Outcome RunCapturing(const std::string& command, const test::ScratchFolder& scratch)
{
    const std::string log = scratch.Path() + "command.log";
    const int status = test::Run(command + " >" + test::Quoted(log) + " 2>&1");
    return {status, test::ReadFileText(log)};
}

std::string PackCommand(const std::string& output, const std::string& extra = "")
{
    return test::Quoted(kBin + "talven-pack") + " --config " + test::Quoted(kPackage + "config.ini") +
           " --macro " + test::Quoted(kPackage + "macro1.txt") + " --macro " +
           test::Quoted(kPackage + "macro2.txt") + " --plugins " + test::Quoted(kPackage + "plugins") +
           " --window-files " + test::Quoted(kPackage + "window") + " --runner " +
           test::Quoted(kPackage + "runner") + " -o " + test::Quoted(output) + extra;
}

// Runs a packed program with its own temporary and data folders.
Outcome RunPacked(const std::string& program, const test::ScratchFolder& scratch, const std::string& temp,
                  const std::string& data)
{
    return RunCapturing("TMPDIR=" + test::Quoted(temp) + " XDG_DATA_HOME=" + test::Quoted(data) + " " +
                            test::Quoted(program),
                        scratch);
}

void ExpectSameFiles(const std::string& expectedFolder, const std::string& actualFolder)
{
    for (const auto& entry : fs::recursive_directory_iterator(expectedFolder)) {
        if (!entry.is_regular_file())
            continue;
        const auto relative = fs::relative(entry.path(), expectedFolder);
        EXPECT_EQ(test::ReadFileText(actualFolder + relative.string()), test::ReadFileText(entry.path()))
            << relative;
    }
}

std::string ValueAfter(const std::string& text, const std::string& label)
{
    const auto start = text.find(label);
    if (start == std::string::npos)
        return {};
    const auto end = text.find('\n', start);
    return text.substr(start + label.size(), end - start - label.size());
}

TEST(PackTest, PackedProgramUnpacksEverythingByteForByte)
{
    test::ScratchFolder scratch;
    const std::string packed = scratch.Path() + "demo";
    const Outcome pack = RunCapturing(PackCommand(packed), scratch);
    ASSERT_EQ(pack.status, 0) << pack.output;

    const Outcome list = RunCapturing(test::Quoted(kBin + "talven-pack") + " --list " + test::Quoted(packed), scratch);
    EXPECT_EQ(list.status, 0) << list.output;
    EXPECT_NE(list.output.find("2 macro(s)"), std::string::npos) << list.output;
    EXPECT_NE(list.output.find("Morvane.exe"), std::string::npos) << list.output;
    EXPECT_NE(list.output.find("the package reads whole"), std::string::npos) << list.output;

    const std::string temp = scratch.Folder("temp");
    const std::string data = scratch.Folder("data");
    fs::permissions(temp, fs::perms(0700));
    const Outcome run = RunPacked(packed, scratch, temp, data);
    ASSERT_EQ(run.status, 0) << run.output;

    const std::string configuration = ValueAfter(run.output, "configuration: ");
    ASSERT_EQ(fs::path(configuration).parent_path(), fs::path(temp).parent_path()) << run.output;
    EXPECT_EQ(test::ReadFileText(configuration), test::ReadFileText(kPackage + "config.ini"));
    // Packaged macros travel encoded.
    for (const auto& [label, text] : {std::pair{"macro 1: ", "macro one\n"}, std::pair{"macro 2: ", "macro two\n"}}) {
        const auto decoded = VornMacro::Decode(test::ReadFileText(ValueAfter(run.output, label)));
        ASSERT_TRUE(decoded) << decoded.Error();
        EXPECT_EQ(*decoded, text);
    }
    EXPECT_EQ(ValueAfter(run.output, "package file name: "), "demopack");
    EXPECT_EQ(ValueAfter(run.output, "stop-all hotkey: "), "0x0002007a");

    ExpectSameFiles(kPackage + "plugins", data + "Talven/plugin/");
    ExpectSameFiles(kPackage + "runner", data + "Talven/");
    EXPECT_EQ(test::ReadFileText(temp + "background.bmp"), test::ReadFileText(kPackage + "window/background.bmp"));
    EXPECT_EQ(test::ReadFileText(temp + "demo-vars.ini"), test::ReadFileText(kPackage + "window/uservar.ini"));
    EXPECT_FALSE(fs::exists(temp + "uservar.ini"));
    EXPECT_NE(fs::status(data + "Talven/Morvane.exe").permissions() & fs::perms::owner_exec, fs::perms::none);
    for (const char* archive : {"plugin.zip", "talven.zip", "Runner.zip"})
        EXPECT_FALSE(fs::exists(temp + archive)) << archive;
}

TEST(PackTest, TakesZipFilesAndRepacksAPackedProgram)
{
    test::ScratchFolder scratch;
    const std::string zip = scratch.Path() + "runner.zip";
    ASSERT_EQ(test::Run("cd " + test::Quoted(kPackage + "runner") + " && zip -qr " + test::Quoted(zip) + " ."), 0);
    const std::string first = scratch.Path() + "first";
    const std::string second = scratch.Path() + "second";
    ASSERT_EQ(RunCapturing(PackCommand(first), scratch).status, 0);

    // The packed program serves as host: only its image proper is copied.
    const Outcome repack = RunCapturing(PackCommand(second, " --host " + test::Quoted(first)) +
                                            " --runner " + test::Quoted(zip),
                                        scratch);
    ASSERT_EQ(repack.status, 0) << repack.output;
    const std::string list = test::Quoted(kBin + "talven-pack") + " --list ";
    const Outcome firstList = RunCapturing(list + test::Quoted(first), scratch);
    const Outcome secondList = RunCapturing(list + test::Quoted(second), scratch);
    EXPECT_EQ(secondList.status, 0) << secondList.output;
    const std::string offset = ValueAfter(firstList.output, "package at offset ");
    EXPECT_FALSE(offset.empty());
    EXPECT_EQ(ValueAfter(secondList.output, "package at offset "), offset);

    const std::string temp = scratch.Folder("temp");
    fs::permissions(temp, fs::perms(0700));
    const std::string data = scratch.Folder("data");
    ASSERT_EQ(RunPacked(second, scratch, temp, data).status, 0);
    ExpectSameFiles(kPackage + "runner", data + "Talven/");
}

TEST(PackTest, BadInputGivesAClearErrorAndNoOutput)
{
    test::ScratchFolder scratch;
    const std::string output = scratch.Folder("out") + "demo";
    const std::string notZip = scratch.Write("not.zip", "this is no archive");
    const std::string existing = scratch.Write("existing", "keep me");
    const std::string damagedMacro = scratch.Write("damaged.mvmc", std::string("MVMC\1\0\0\0\5\0\0\0\0\0\0\0junk", 20));
    const struct {
        const char* what;
        std::string command;
        const char* message;
    } cases[] = {
        {"missing configuration", PackCommand(output) + " --config /nonexistent/config.ini", "does not exist"},
        {"missing macro", PackCommand(output) + " --macro /nonexistent/m.txt", "does not exist"},
        {"damaged encoded macro", PackCommand(output) + " --macro " + test::Quoted(damagedMacro), "damaged encoded macro"},
        {"unreadable archive", PackCommand(output) + " --runner " + test::Quoted(notZip), "not a readable zip"},
        {"host without the section", PackCommand(output) + " --host /bin/true", "has no section .talven.pkg"},
        {"host that is no executable", PackCommand(output) + " --host " + test::Quoted(notZip), "not an ELF"},
        {"missing option", test::Quoted(kBin + "talven-pack") + " -o " + test::Quoted(output), "missing --config"},
        {"unknown option", PackCommand(output) + " --frobnicate x", "unknown option"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = RunCapturing(c.command, scratch);
        EXPECT_NE(outcome.status, 0);
        EXPECT_NE(outcome.output.find(c.message), std::string::npos) << outcome.output;
        EXPECT_TRUE(fs::is_empty(scratch.Path() + "out")) << "something was left in the output folder";
    }

    const Outcome refused = RunCapturing(PackCommand(existing), scratch);
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.output.find("--force"), std::string::npos) << refused.output;
    EXPECT_EQ(test::ReadFileText(existing), "keep me");
    EXPECT_EQ(RunCapturing(PackCommand(existing, " --force"), scratch).status, 0);
    EXPECT_NE(test::ReadFileText(existing), "keep me");
}

TEST(PackTest, ListRejectsDamagedOrEmptyPrograms)
{
    test::ScratchFolder scratch;
    const std::string packed = scratch.Path() + "demo";
    ASSERT_EQ(RunCapturing(PackCommand(packed), scratch).status, 0);
    const std::string whole = test::ReadFileText(packed);
    const std::string list = test::Quoted(kBin + "talven-pack") + " --list ";

    const std::string truncated = scratch.Write("truncated", whole.substr(0, whole.size() - 100));
    Outcome outcome = RunCapturing(list + test::Quoted(truncated), scratch);
    EXPECT_NE(outcome.status, 0);
    EXPECT_NE(outcome.output.find("truncated"), std::string::npos) << outcome.output;

    const std::string padded = scratch.Write("padded", whole + "junk");
    outcome = RunCapturing(list + test::Quoted(padded), scratch);
    EXPECT_NE(outcome.status, 0);
    EXPECT_NE(outcome.output.find("unexpected bytes"), std::string::npos) << outcome.output;

    outcome = RunCapturing(list + test::Quoted(kBin + "talven"), scratch);
    EXPECT_NE(outcome.status, 0);
    EXPECT_NE(outcome.output.find("carries no package"), std::string::npos) << outcome.output;
}

TEST(PackTest, HelpExplainsTheOptions)
{
    test::ScratchFolder scratch;
    const Outcome help = RunCapturing(test::Quoted(kBin + "talven-pack") + " --help", scratch);
    EXPECT_EQ(help.status, 0);
    for (const char* option : {"--config", "--macro", "--plugins", "--window-files", "--runner", "--host", "--list", "--force"})
        EXPECT_NE(help.output.find(option), std::string::npos) << option;
}

}  // namespace
