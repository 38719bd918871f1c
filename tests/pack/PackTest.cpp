/*
 * Drives talven-pack end to end through its command line. It packs the test package, lists a
 * packed program with --list, runs the result and compares what was unpacked with the sources.
 * Packed programs carry UnpackHost as their host, which prints labelled lines such as
 * "configuration: ". ValueAfter reads those values back, and ExpectSameFiles compares unpacked
 * folders with their originals. RunPacked points TMPDIR and XDG_DATA_HOME at scratch folders, so a
 * run's files land where the test can inspect them. Other tests feed bad inputs, links, crafted
 * zip entries and altered ELF headers, and expect a clear message, a nonzero status and an empty
 * output folder.
 */
#include <gtest/gtest.h>

#include <elf.h>

#include <cstddef>
#include <cstring>
#include <filesystem>
#include <regex>

#include "ArchiveTestSupport.h"
#include "ZipToolArchives.h"
#include "engine/MacroCodec.h"
#include "plat/sys/FileVersion.h"
#include "PackTestSupport.h"
#include "support/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

const std::string kBin = std::string(TALVEN_BINARY_DIR) + "/bin/";
const std::string kPackage = std::string(TALVEN_TEST_DATA) + "/package/";
// The host the packed programs carry: it reports what it unpacked and opens no window.
const std::string kUnpackHost = std::string(TALVEN_BINARY_DIR) + "/tests/bin/UnpackHost";

using test::Outcome;
using test::RunCapturing;

// Any program of this machine stands in for the engine: these tests never start it.
constexpr const char* kSomeProgram = "/usr/bin/true";

// Builds every option talven-pack needs, with two macros and UnpackHost as host. extra comes last
// and must start with a space. Tests that repeat an option there, such as --config, --plugins or
// --host, expect the packer to act on the later value.
std::string PackCommand(const std::string& output, const std::string& runner, const std::string& extra = "")
{
    return test::Quoted(kBin + "talven-pack") + " --config " + test::Quoted(kPackage + "config.ini") +
           " --macro " + test::Quoted(kPackage + "macro1.txt") + " --macro " +
           test::Quoted(kPackage + "macro2.txt") + " --plugins " + test::Quoted(kPackage + "plugins") +
           " --window-files " + test::Quoted(kPackage + "window") + " --runner " + test::Quoted(runner) +
           " --host " + test::Quoted(kUnpackHost) + " -o " + test::Quoted(output) + extra;
}

// The test data's runner folder with a program as its Morvane.exe.
std::string MakeRunnerFolder(const test::ScratchFolder& scratch)
{
    // Call this at most once per scratch folder. A second call copies into the same "runner"
    // folder, and both fs::copy and fs::copy_file throw on files that already exist.
    const std::string folder = scratch.Folder("runner");
    fs::copy(kPackage + "runner", folder, fs::copy_options::recursive);
    fs::copy_file(kSomeProgram, folder + "Morvane.exe");
    return folder;
}

// Runs a packed program with its own temporary and data folders.
Outcome RunPacked(const std::string& program, const test::ScratchFolder& scratch, const std::string& temp,
                  const std::string& data)
{
    // The environment assignments prefix the command in the shell, so only the packed program sees
    // the changed folders.
    return RunCapturing("TMPDIR=" + test::Quoted(temp) + " XDG_DATA_HOME=" + test::Quoted(data) + " " +
                            test::Quoted(program),
                        scratch);
}

void ExpectSameFiles(const std::string& expectedFolder, const std::string& actualFolder)
{
    // Only regular files under the expected folder are compared, so extra files in actualFolder go
    // unnoticed and links are skipped. actualFolder is joined by plain concatenation and needs a
    // trailing separator.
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
    // Returns the rest of the first line holding label, after the label. For example, in "a: 5\nb:
    // 6" the label "a: " is found at 0 and the newline at 4, giving substr(3, 1) = "5". A missing
    // label gives an empty string. With no newline after the label, end is npos, and substr takes
    // everything up to the end of text.
    const auto start = text.find(label);
    if (start == std::string::npos)
        return {};
    const auto end = text.find('\n', start);
    return text.substr(start + label.size(), end - start - label.size());
}

TEST(PackTest, PackedProgramUnpacksEverythingByteForByte)
{
    test::ScratchFolder scratch;
    const std::string runner = MakeRunnerFolder(scratch);
    const std::string packed = scratch.Path() + "demo";
    const Outcome pack = RunCapturing(PackCommand(packed, runner), scratch);
    ASSERT_EQ(pack.status, 0) << pack.output;

    // The listing is checked only by fragments, so its layout can change around them.
    const Outcome list = RunCapturing(test::Quoted(kBin + "talven-pack") + " --list " + test::Quoted(packed), scratch);
    EXPECT_EQ(list.status, 0) << list.output;
    EXPECT_NE(list.output.find("2 macro(s)"), std::string::npos) << list.output;
    EXPECT_NE(list.output.find("Morvane.exe"), std::string::npos) << list.output;
    EXPECT_NE(list.output.find("the package reads whole"), std::string::npos) << list.output;

    const std::string temp = scratch.Folder("temp");
    const std::string data = scratch.Folder("data");
    // Each run in these tests gets a temporary folder that only its owner can open.
    fs::permissions(temp, fs::perms(0700));
    const Outcome run = RunPacked(packed, scratch, temp, data);
    ASSERT_EQ(run.status, 0) << run.output;

    const std::string configuration = ValueAfter(run.output, "configuration: ");
    // In the run's own folder inside the temporary folder.
    ASSERT_EQ(fs::path(configuration).parent_path().parent_path(), fs::path(temp).parent_path()) << run.output;
    // Only the run- prefix of that folder's name is checked.
    EXPECT_TRUE(fs::path(configuration).parent_path().filename().string().starts_with("run-")) << run.output;
    EXPECT_EQ(test::ReadFileText(configuration), test::ReadFileText(kPackage + "config.ini"));
    // Packaged macros travel encoded.
    for (const auto& [label, text] : {std::pair{"macro 1: ", "log macro one\n"}, std::pair{"macro 2: ", "log macro two\n"}}) {
        // Each labelled path names an encoded file. Decoding must succeed and give back exactly
        // the listed text, final newline included.
        const auto decoded = VornMacro::Decode(test::ReadFileText(ValueAfter(run.output, label)));
        ASSERT_TRUE(decoded) << decoded.Error();
        EXPECT_EQ(*decoded, text);
    }
    // Both values are compared as the exact text after their label, up to the end of the line.
    EXPECT_EQ(ValueAfter(run.output, "package file name: "), "demopack");
    EXPECT_EQ(ValueAfter(run.output, "stop-all hotkey: "), "0x0002007a");

    // Plugins unpack under Talven/plugin/ in the data folder, and the runner folder's files go
    // directly under Talven/, so Morvane.exe is compared as well.
    ExpectSameFiles(kPackage + "plugins", data + "Talven/plugin/");
    ExpectSameFiles(runner, data + "Talven/");
    // Window files go into the temporary folder itself. uservar.ini arrives only under the name
    // demo-vars.ini, never under its own name.
    EXPECT_EQ(test::ReadFileText(temp + "background.bmp"), test::ReadFileText(kPackage + "window/background.bmp"));
    EXPECT_EQ(test::ReadFileText(temp + "demo-vars.ini"), test::ReadFileText(kPackage + "window/uservar.ini"));
    EXPECT_FALSE(fs::exists(temp + "uservar.ini"));
    // The unpacked engine must be executable by its owner, and none of the listed zip files may
    // remain in the temporary folder after the run.
    EXPECT_NE(fs::status(data + "Talven/Morvane.exe").permissions() & fs::perms::owner_exec, fs::perms::none);
    for (const char* archive : {"plugin.zip", "talven.zip", "Runner.zip"})
        EXPECT_FALSE(fs::exists(temp + archive)) << archive;
}

TEST(PackTest, TakesZipFilesAndRepacksAPackedProgram)
{
    test::ScratchFolder scratch;
    const std::string runner = MakeRunnerFolder(scratch);
    const std::string zip = scratch.Path() + "runner.zip";
    // zip runs inside the runner folder so its entry names are relative to it and match the folder
    // form.
    ASSERT_EQ(test::Run("cd " + test::Quoted(runner) + " && zip -qr " + test::Quoted(zip) + " ."), 0);
    const std::string first = scratch.Path() + "first";
    const std::string second = scratch.Path() + "second";
    ASSERT_EQ(RunCapturing(PackCommand(first, runner), scratch).status, 0);

    // The packed program serves as host: only its image proper is copied.
    const Outcome repack = RunCapturing(PackCommand(second, zip, " --host " + test::Quoted(first)), scratch);
    ASSERT_EQ(repack.status, 0) << repack.output;
    EXPECT_EQ(repack.output.find("warning"), std::string::npos) << repack.output;
    const std::string list = test::Quoted(kBin + "talven-pack") + " --list ";
    const Outcome firstList = RunCapturing(list + test::Quoted(first), scratch);
    const Outcome secondList = RunCapturing(list + test::Quoted(second), scratch);
    EXPECT_EQ(secondList.status, 0) << secondList.output;
    // Equal offsets show that the second program's host part is as long as the first's, so the
    // first program's package was not carried into it. The non-empty check ensures the label was
    // printed at all.
    const std::string offset = ValueAfter(firstList.output, "package at offset ");
    EXPECT_FALSE(offset.empty());
    EXPECT_EQ(ValueAfter(secondList.output, "package at offset "), offset);

    const std::string temp = scratch.Folder("temp");
    fs::permissions(temp, fs::perms(0700));
    const std::string data = scratch.Folder("data");
    ASSERT_EQ(RunPacked(second, scratch, temp, data).status, 0);
    // The runner unpacked from the zip must match the folder it was zipped from.
    ExpectSameFiles(runner, data + "Talven/");
}

TEST(PackTest, LinksInAFolderArePackedAndUnpackedAsLinksWhenTheyStayInside)
{
    test::ScratchFolder scratch;
    // The plugins are copied so links can be added without touching the test data.
    const std::string plugins = scratch.Folder("plugins");
    fs::copy(kPackage + "plugins", plugins, fs::copy_options::recursive);
    scratch.Write("plugins/lib/libfoo.so.1", "library");
    // A relative link to a sibling stays inside the folder and must survive. evil climbs out of
    // the folder and absolute names a path outside it, so both must be left out with a warning.
    fs::create_symlink("libfoo.so.1", plugins + "lib/libfoo.so");
    fs::create_symlink("../../../etc/passwd", plugins + "evil");
    fs::create_symlink("/etc", plugins + "absolute");
    const std::string packed = scratch.Path() + "packed";
    const Outcome pack = RunCapturing(PackCommand(packed, MakeRunnerFolder(scratch), " --plugins " + test::Quoted(plugins)),
                                      scratch);
    ASSERT_EQ(pack.status, 0) << pack.output;
    EXPECT_NE(pack.output.find("warning: left out the link evil -> ../../../etc/passwd"), std::string::npos)
        << pack.output;
    EXPECT_NE(pack.output.find("warning: left out the link absolute -> /etc"), std::string::npos) << pack.output;

    const Outcome list = RunCapturing(test::Quoted(kBin + "talven-pack") + " --list " + test::Quoted(packed), scratch);
    // --list shows a kept link with its target and a (link) mark, indented by two spaces.
    EXPECT_NE(list.output.find("  lib/libfoo.so -> libfoo.so.1  (link)"), std::string::npos) << list.output;

    const std::string temp = scratch.Folder("temp");
    fs::permissions(temp, fs::perms(0700));
    const std::string data = scratch.Folder("data");
    ASSERT_EQ(RunPacked(packed, scratch, temp, data).status, 0);
    const std::string unpacked = data + "Talven/plugin/";
    EXPECT_TRUE(fs::is_symlink(unpacked + "lib/libfoo.so"));
    // The link's target text is kept as written, and reading through it reaches the packed file's
    // content.
    EXPECT_EQ(fs::read_symlink(unpacked + "lib/libfoo.so"), "libfoo.so.1");
    EXPECT_EQ(test::ReadFileText(unpacked + "lib/libfoo.so"), "library");
    // symlink_status looks at the link itself, so even a dangling link left behind would count as
    // present.
    EXPECT_FALSE(fs::exists(fs::symlink_status(unpacked + "evil")));
    EXPECT_FALSE(fs::exists(fs::symlink_status(unpacked + "absolute")));
}

TEST(PackTest, BadInputGivesAClearErrorAndNoOutput)
{
    test::ScratchFolder scratch;
    const std::string runner = MakeRunnerFolder(scratch);
    // The output goes into its own out folder, so after each failing case that folder can be
    // checked to hold nothing.
    const std::string output = scratch.Folder("out") + "demo";
    const std::string notZip = scratch.Write("not.zip", "this is no archive");
    const std::string existing = scratch.Write("existing", "keep me");
    // The explicit length of 20 counts the four tag characters, the twelve escaped bytes and junk,
    // and keeps the embedded zero bytes that a C string would cut off.
    const std::string damagedMacro = scratch.Write("damaged.mvmc", std::string("MVMC\1\0\0\0\5\0\0\0\0\0\0\0junk", 20));
    const std::string wrongMacro = scratch.Write("wrong.txt", "log a\nfly away\nrepeat\n");
    // Encoding succeeds although the text leaves a parenthesis open, so the mistake is found only
    // when the packer checks the encoded macro.
    const std::string wrongEncoded = scratch.Write("wrong.mvmc", *VornMacro::Encode("log a\nlet x = (1\n"));
    const struct {
        const char* what;
        std::string command;
        const char* message;
    } cases[] = {
        {"missing configuration", PackCommand(output, runner) + " --config /nonexistent/config.ini", "does not exist"},
        {"missing macro", PackCommand(output, runner) + " --macro /nonexistent/m.txt", "does not exist"},
        {"damaged encoded macro", PackCommand(output, runner) + " --macro " + test::Quoted(damagedMacro), "damaged encoded macro"},
        {"macro with mistakes", PackCommand(output, runner) + " --macro " + test::Quoted(wrongMacro),
         "wrong.txt has a mistake: line 2: unknown command 'fly' (and 1 more"},
        {"encoded macro with a mistake", PackCommand(output, runner) + " --macro " + test::Quoted(wrongEncoded),
         "wrong.mvmc has a mistake: line 2: expected ')'"},
        {"unreadable archive", PackCommand(output, runner) + " --runner " + test::Quoted(notZip), "not a readable zip"},
        {"host without the section", PackCommand(output, runner) + " --host /bin/true", "has no section .talven.pkg"},
        {"host that is no executable", PackCommand(output, runner) + " --host " + test::Quoted(notZip), "not an ELF"},
        {"missing option", test::Quoted(kBin + "talven-pack") + " -o " + test::Quoted(output), "missing --config"},
        {"unknown option", PackCommand(output, runner) + " --frobnicate x", "unknown option"},
    };
    // Every case uses the same scratch folder and output path, so a leftover from one case would
    // also fail the cases after it.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        const Outcome outcome = RunCapturing(c.command, scratch);
        EXPECT_NE(outcome.status, 0);
        EXPECT_NE(outcome.output.find(c.message), std::string::npos) << outcome.output;
        EXPECT_TRUE(fs::is_empty(scratch.Path() + "out")) << "something was left in the output folder";
    }

    // existing is a file already at the output path. Without --force the packer must refuse, name
    // the option and keep the file's text.
    const Outcome refused = RunCapturing(PackCommand(existing, runner), scratch);
    EXPECT_NE(refused.status, 0);
    EXPECT_NE(refused.output.find("--force"), std::string::npos) << refused.output;
    EXPECT_EQ(test::ReadFileText(existing), "keep me");
    // With --force the same command succeeds and replaces the contents.
    EXPECT_EQ(RunCapturing(PackCommand(existing, runner, " --force"), scratch).status, 0);
    EXPECT_NE(test::ReadFileText(existing), "keep me");
}

TEST(PackTest, ListRejectsDamagedOrEmptyPrograms)
{
    test::ScratchFolder scratch;
    const std::string packed = scratch.Path() + "demo";
    ASSERT_EQ(RunCapturing(PackCommand(packed, MakeRunnerFolder(scratch)), scratch).status, 0);
    // Both damaged copies are built from the bytes of one good packed program.
    const std::string whole = test::ReadFileText(packed);
    const std::string list = test::Quoted(kBin + "talven-pack") + " --list ";

    // Dropping the last 100 bytes must be reported as truncation.
    const std::string truncated = scratch.Write("truncated", whole.substr(0, whole.size() - 100));
    Outcome outcome = RunCapturing(list + test::Quoted(truncated), scratch);
    EXPECT_NE(outcome.status, 0);
    EXPECT_NE(outcome.output.find("truncated"), std::string::npos) << outcome.output;

    // Bytes after the package's end are refused, not ignored.
    const std::string padded = scratch.Write("padded", whole + "junk");
    outcome = RunCapturing(list + test::Quoted(padded), scratch);
    EXPECT_NE(outcome.status, 0);
    EXPECT_NE(outcome.output.find("unexpected bytes"), std::string::npos) << outcome.output;

    // The plain host binary must be told apart from a damaged package.
    outcome = RunCapturing(list + test::Quoted(kBin + "talven"), scratch);
    EXPECT_NE(outcome.status, 0);
    EXPECT_NE(outcome.output.find("carries no package"), std::string::npos) << outcome.output;
}

TEST(PackTest, HelpExplainsTheOptions)
{
    test::ScratchFolder scratch;
    const Outcome help = RunCapturing(test::Quoted(kBin + "talven-pack") + " --help", scratch);
    EXPECT_EQ(help.status, 0);
    // Each option only has to appear somewhere in the help text.
    for (const char* option :
         {"--config", "--macro", "--plugins", "--window-files", "--runner", "--host", "--list", "--force", "--version"})
        EXPECT_NE(help.output.find(option), std::string::npos) << option;
}

// The host answers --help without a display: with DISPLAY unset, Qt's X11 platform would end it.
TEST(PackTest, HostHelpExplainsTheProgramWithoutTheDisplay)
{
    test::ScratchFolder scratch;
    const std::string temp = scratch.Folder("temp");
    const std::string program = scratch.Path() + "my-macros";
    // The host is started through a link named my-macros, and its usage line must use that name
    // rather than talven.
    fs::create_symlink(kBin + "talven", program);
    // Both display variables are removed and xcb is forced, so only a --help that answers before
    // the platform starts can exit with 0. stderr is discarded so only stdout is compared.
    const Outcome help = RunCapturing("env -u DISPLAY -u WAYLAND_DISPLAY QT_QPA_PLATFORM=xcb TMPDIR=" +
                                          test::Quoted(temp) + " " + test::Quoted(program) + " --help 2>/dev/null",
                                      scratch);
    EXPECT_EQ(help.status, 0);
    EXPECT_TRUE(help.output.starts_with("Usage: my-macros [--help | --version]\n")) << help.output;
    // The help must list exit codes 0 to 3 and the places where the host keeps its files.
    for (const char* text : {"0  the user closed the window", "1  the program cannot start",
                             "2  the runner engine could not be started", "3  the runner engine ended",
                             "/Talven/plugin/", "VornLog/", "Talven_<FileName>.desktop", "$XDG_CACHE_HOME/talven/"})
        EXPECT_NE(help.output.find(text), std::string::npos) << text;
    // An empty temporary folder shows that --help unpacked nothing.
    EXPECT_TRUE(fs::is_empty(temp));
}

// Runs one test per entry of RefusedArchives, each built by an outside archive tool.
class PackRefusalTest : public testing::TestWithParam<RefusedArchive> {};

TEST_P(PackRefusalTest, ArchiveWithAnEntryThatCannotBeUnpackedIsRefusedWithItsCause)
{
    const RefusedArchive& archive = GetParam();
    // Each archive needs its tool on this machine; without it the case is skipped rather than
    // failed.
    if (!ToolInstalled(archive.maker.tool))
        GTEST_SKIP() << archive.maker.tool << " is not installed (scripts/setup-deps installs it)";
    test::ScratchFolder scratch;
    const std::string plugins = scratch.Path() + "plugins.zip";
    // MakeToolArchive must return an empty string here; any other text fails the test and is
    // shown.
    ASSERT_EQ(MakeToolArchive(archive.maker, WriteRefusedArchiveSources(scratch), plugins), "");
    const std::string output = scratch.Folder("out") + "demo";

    const Outcome refused =
        RunCapturing(PackCommand(output, MakeRunnerFolder(scratch)) + " --plugins " + test::Quoted(plugins), scratch);
    // A refusal must exit with exactly 1, name the entry and mention every word in archive.named.
    EXPECT_EQ(refused.status, 1) << refused.output;
    EXPECT_NE(refused.output.find(std::string("entry ") + archive.entry), std::string::npos) << refused.output;
    for (const std::string& word : archive.named)
        EXPECT_NE(refused.output.find(word), std::string::npos) << "no \"" << word << "\" in: " << refused.output;
    EXPECT_TRUE(fs::is_empty(scratch.Path() + "out")) << "something was left in the output folder";
}

// Test names come from the maker's description through TestNameOf.
INSTANTIATE_TEST_SUITE_P(Methods, PackRefusalTest, testing::ValuesIn(RefusedArchives()),
                         [](const auto& info) { return TestNameOf(info.param.maker.what); });

// The first bytes of `program` with its ELF type and machine replaced.
std::string WithElfFields(const std::string& program, std::uint16_t type, std::uint16_t machine)
{
    // Writes each value low byte first at its field's offset in Elf64_Ehdr. For example, ET_REL,
    // which is 1, becomes the bytes 01 00 at e_type. These offsets are the same in 32-bit headers,
    // and every other byte of the program is left as it was.
    std::string bytes = test::ReadFileText(program);
    const auto put = [&bytes](std::size_t at, std::uint16_t value) {
        bytes[at] = static_cast<char>(value & 0xFF);
        bytes[at + 1] = static_cast<char>(value >> 8);
    };
    put(offsetof(Elf64_Ehdr, e_type), type);
    put(offsetof(Elf64_Ehdr, e_machine), machine);
    return bytes;
}

TEST(PackTest, RunnerArchiveMustHoldARunnableMorvane)
{
    test::ScratchFolder scratch;
    const std::string program = test::ReadFileText(kSomeProgram);
    // The header is read as 64-bit only to learn the machine field, which lies at the same offset
    // in either class.
    Elf64_Ehdr own {};
    std::memcpy(&own, program.data(), sizeof own);
    // otherMachine always differs from own.e_machine: it is AArch64 when this machine's program is
    // x86-64 and x86-64 otherwise.
    const std::uint16_t otherMachine = own.e_machine == EM_X86_64 ? EM_AARCH64 : EM_X86_64;
    const struct {
        const char* what;
        const char* name;
        std::string content;
        const char* message;
    } cases[] = {
        {"no runner at all", "Other.exe", program, "holds no Morvane.exe"},
        {"a name in another case", "morvane.exe", program, "names differ in case"},
        {"a script", "Morvane.exe", "#!/bin/sh\necho engine\n", "is not an ELF executable"},
        {"an object file", "Morvane.exe", WithElfFields(kSomeProgram, ET_REL, own.e_machine), "not a program"},
        {"another machine's program", "Morvane.exe", WithElfFields(kSomeProgram, ET_DYN, otherMachine),
         "another machine"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        // Each case gets its own scratch folder, so the runner folder holds only the one file that
        // case writes.
        test::ScratchFolder work;
        const std::string runner = work.Folder("runner");
        work.Write(std::string("runner/") + c.name, c.content);
        const std::string output = work.Folder("out") + "demo";

        const Outcome refused = RunCapturing(PackCommand(output, runner), work);
        EXPECT_NE(refused.status, 0);
        EXPECT_NE(refused.output.find(c.message), std::string::npos) << refused.output;
        // A refusal must point to --force and leave no output file behind.
        EXPECT_NE(refused.output.find("--force"), std::string::npos) << refused.output;
        EXPECT_FALSE(fs::exists(output));

        // With --force the same problem becomes a warning with the same message, and packing
        // succeeds.
        const Outcome forced = RunCapturing(PackCommand(output, runner, " --force"), work);
        EXPECT_EQ(forced.status, 0) << forced.output;
        EXPECT_NE(forced.output.find("warning: "), std::string::npos) << forced.output;
        EXPECT_NE(forced.output.find(c.message), std::string::npos) << forced.output;
    }
}

TEST(PackTest, RunnerWithoutAnExecutableModeIsPackedExecutable)
{
    // The engine here is a real program, so the unpacked copy can be started at the end.
    const std::string program = test::ReadFileText(kSomeProgram);
    const struct {
        const char* what;
        // The high byte of versionMadeBy names the system: 0 for MS-DOS, 11 for NTFS and 3 for
        // Unix. In the Unix case the external attributes hold mode 0644 in their upper 16 bits,
        // with no execute bits. The 0x20 in the other cases is a DOS attribute and carries no mode
        // at all.
        std::uint32_t versionMadeBy;
        std::uint32_t externalAttributes;
    } cases[] = {
        {"made on MS-DOS", 0x0014, 0x20},
        {"made on Windows (NTFS)", 0x0B14, 0x20},
        {"made on Unix without the mode", 0x0314, 0100644u << 16},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        test::ScratchFolder scratch;
        const std::string zip = scratch.Path() + "runner.zip";
        // Both entries share the case's system and attributes, so neither carries an execute bit.
        ASSERT_TRUE(WriteCraftedZip(zip, {{.name = "Morvane.exe", .content = program, .versionMadeBy = c.versionMadeBy,
                                           .externalAttributes = c.externalAttributes},
                                          {.name = "lib/companion.so", .content = "companion",
                                           .versionMadeBy = c.versionMadeBy, .externalAttributes = c.externalAttributes}}));
        const std::string packed = scratch.Path() + "demo";
        const Outcome pack = RunCapturing(PackCommand(packed, zip), scratch);
        ASSERT_EQ(pack.status, 0) << pack.output;
        // The packer must report the missing mode yet still succeed.
        EXPECT_NE(pack.output.find("no executable mode"), std::string::npos) << pack.output;

        const std::string temp = scratch.Folder("temp");
        fs::permissions(temp, fs::perms(0700));
        const std::string data = scratch.Folder("data");
        ASSERT_EQ(RunPacked(packed, scratch, temp, data).status, 0);
        EXPECT_EQ(test::ReadFileText(data + "Talven/Morvane.exe"), program);
        EXPECT_EQ(test::ReadFileText(data + "Talven/lib/companion.so"), "companion");
        // Starting the unpacked Morvane.exe shows it was given an execute bit that the archive
        // lacked.
        EXPECT_EQ(test::Run(test::Quoted(data + "Talven/Morvane.exe")), 0) << "the unpacked runner starts";
    }
}

TEST(PackTest, WarnsOfNoMacrosAndOfSectionsAfterTheComment)
{
    test::ScratchFolder scratch;
    // The configuration begins with a UTF-8 byte order mark and places [General] after [Comment].
    // EndHotkey=65 is a decimal value.
    const std::string configuration =
        scratch.Write("config.ini", "\xEF\xBB\xBF[Comment]\nHello.\n[General]\nEndHotkey=65\n");
    const std::string packed = scratch.Path() + "demo";
    // The command is written out by hand because PackCommand always adds two macros. Here no
    // --macro is given, so the package holds none.
    const Outcome pack = RunCapturing(test::Quoted(kBin + "talven-pack") + " --config " + test::Quoted(configuration) +
                                          " --plugins " + test::Quoted(kPackage + "plugins") + " --window-files " +
                                          test::Quoted(kPackage + "window") + " --runner " +
                                          test::Quoted(MakeRunnerFolder(scratch)) + " --host " +
                                          test::Quoted(kUnpackHost) + " -o " + test::Quoted(packed),
                                      scratch);
    ASSERT_EQ(pack.status, 0) << pack.output;
    EXPECT_NE(pack.output.find("warning: the package carries no macro"), std::string::npos) << pack.output;
    EXPECT_NE(pack.output.find("warning: the configuration's [Comment] section is not the last one: [General]"),
              std::string::npos)
        << pack.output;

    const Outcome list = RunCapturing(test::Quoted(kBin + "talven-pack") + " --list " + test::Quoted(packed), scratch);
    EXPECT_EQ(list.status, 0) << list.output;
    EXPECT_NE(list.output.find("0 macro(s)"), std::string::npos) << list.output;
    const std::string temp = scratch.Folder("temp");
    fs::permissions(temp, fs::perms(0700));
    const Outcome run = RunPacked(packed, scratch, temp, scratch.Folder("data"));
    EXPECT_EQ(run.status, 0) << run.output;
    // With no macros packed, the run prints no macro line.
    EXPECT_EQ(run.output.find("macro 1:"), std::string::npos) << run.output;
    // EndHotkey=65 comes back as 0x00000041, the same number in hex.
    EXPECT_EQ(ValueAfter(run.output, "stop-all hotkey: "), "0x00000041");
}

TEST(PackTest, ProgramsPrintTheVersionTheyCarry)
{
    test::ScratchFolder scratch;
    for (const char* program : {"talven", "talven-pack", "Morvane.exe"}) {
        SCOPED_TRACE(program);
        // plat::FileVersion reads the version stored in each binary, which must have four dotted
        // numbers.
        const std::string version = plat::FileVersion(kBin + program);
        EXPECT_TRUE(std::regex_match(version, std::regex("\\d+\\.\\d+\\.\\d+\\.\\d+"))) << version;
        const Outcome printed = RunCapturing(test::Quoted(kBin + program) + " --version", scratch);
        EXPECT_EQ(printed.status, 0);
        // --version must print the program name, a space, that same version and a newline, and
        // nothing else.
        EXPECT_EQ(printed.output, std::string(program) + " " + version + "\n");
    }
}

}  // namespace
