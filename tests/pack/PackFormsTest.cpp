/*
 * Checks the two forms talven-pack builds. By default the package carries a runtime, which --list
 * reports; with --system-libraries it builds a small form that uses the libraries installed on the
 * user's system. Pack copies the test package's runner folder into a fresh scratch folder, puts
 * the given engine in as Morvane.exe and runs talven-pack, so each test chooses only the engine,
 * the extra options and the output path. The second test uses an ordinary system program as the
 * engine. It shows that the default form warns when the engine cannot name the carried loader,
 * while the small form stays silent.
 */
#include <gtest/gtest.h>

#include <filesystem>
#include <regex>

#include "PackTestSupport.h"
#include "support/ScratchFolder.h"

namespace fs = std::filesystem;

namespace {

// Names are appended straight onto both prefixes, so each prefix must end in a separator.
const std::string kBin = std::string(TALVEN_BINARY_DIR) + "/bin/";
const std::string kPackage = std::string(TALVEN_TEST_DATA) + "/package/";

using test::Outcome;
using test::RunCapturing;

// The test package with `engine` as its Morvane.exe, packed with talven-pack's own choice of
// host unless `options` names one.
Outcome Pack(const test::ScratchFolder& scratch, const std::string& engine, const std::string& options,
             const std::string& output)
{
    // The runner folder is named after the output's file name, so Pack calls with different
    // outputs in one scratch folder never copy into the same folder. fs::copy_file would throw on
    // an existing Morvane.exe.
    const std::string runner = scratch.Folder("runner-" + fs::path(output).filename().string());
    fs::copy(kPackage + "runner", runner, fs::copy_options::recursive);
    fs::copy_file(engine, runner + "Morvane.exe");
    // options goes in unquoted so it can hold several words, such as a flag followed by a quoted
    // --host path.
    return RunCapturing(test::Quoted(kBin + "talven-pack") + " --config " + test::Quoted(kPackage + "config.ini") +
                            " --macro " + test::Quoted(kPackage + "macro1.txt") + " --plugins " +
                            test::Quoted(kPackage + "plugins") + " --window-files " +
                            test::Quoted(kPackage + "window") + " --runner " + test::Quoted(runner) + " " + options +
                            " -o " + test::Quoted(output),
                        scratch);
}

TEST(PackFormsTest, TheDefaultCarriesTheRuntimeAndTheSmallFormUsesTheSystemsLibraries)
{
    test::ScratchFolder scratch;
    const std::string standalone = scratch.Path() + "standalone";
    const std::string small = scratch.Path() + "small";
    // Neither call names a host, so each form is packed with the packer's own default choice.
    const Outcome packedStandalone = Pack(scratch, kBin + "Morvane.exe", "", standalone);
    ASSERT_EQ(packedStandalone.status, 0) << packedStandalone.output;
    const Outcome packedSmall = Pack(scratch, kBin + "Morvane.exe", "--system-libraries", small);
    ASSERT_EQ(packedSmall.status, 0) << packedSmall.output;
    // Only the default form's output is checked for the absence of warnings here.
    EXPECT_EQ(packedStandalone.output.find("warning"), std::string::npos) << packedStandalone.output;

    const Outcome listStandalone = RunCapturing(test::Quoted(kBin + "talven-pack") + " --list " +
                                                    test::Quoted(standalone), scratch);
    EXPECT_EQ(listStandalone.status, 0) << listStandalone.output;
    // The regex pins the line's shape, not its numbers: a file count, packed and unpacked sizes,
    // and a cache name ending in exactly 16 lowercase hex digits.
    EXPECT_TRUE(std::regex_search(listStandalone.output,
                                  std::regex("runtime: [0-9]+ files, [0-9.]+ MiB \\([0-9.]+ MiB unpacked into the user's "
                                             "cache as runtime-[0-9a-f]{16}\\)")))
        << listStandalone.output;
    EXPECT_NE(listStandalone.output.find("the package reads whole"), std::string::npos) << listStandalone.output;

    const Outcome listSmall = RunCapturing(test::Quoted(kBin + "talven-pack") + " --list " + test::Quoted(small), scratch);
    EXPECT_EQ(listSmall.status, 0) << listSmall.output;
    EXPECT_NE(listSmall.output.find("runtime: none; the program uses the libraries installed on the user's system"),
              std::string::npos)
        << listSmall.output;

    // An explicit --host together with --system-libraries must stop the packer with status exactly
    // 1 and a message naming both options.
    const Outcome both = Pack(scratch, kBin + "Morvane.exe", "--system-libraries --host " + test::Quoted(kBin + "talven"),
                              scratch.Path() + "both");
    EXPECT_EQ(both.status, 1);
    EXPECT_NE(both.output.find("--system-libraries and --host name the host twice"), std::string::npos) << both.output;
}

TEST(PackFormsTest, AnEngineThatCannotNameTheCarriedLoaderIsPackedWithAWarning)
{
    // An ordinary program names the system's loader in just the room that takes.
    test::ScratchFolder scratch;
    // Packing still exits with 0 despite the warning. The expected text fixes the field at 28
    // bytes for this machine's /usr/bin/true.
    const Outcome pack = Pack(scratch, "/usr/bin/true", "", scratch.Path() + "packed");
    EXPECT_EQ(pack.status, 0) << pack.output;
    EXPECT_NE(pack.output.find("warning: Morvane.exe names its loader in a field of 28 bytes, too small for the path of "
                               "the loader the packed program carries"),
              std::string::npos)
        << pack.output;
    // The small form starts it with the system's libraries anyway.
    const Outcome small = Pack(scratch, "/usr/bin/true", "--system-libraries", scratch.Path() + "small");
    EXPECT_EQ(small.status, 0) << small.output;
    // Not even one warning may appear, because the small form needs no carried loader path in the
    // engine.
    EXPECT_EQ(small.output.find("warning"), std::string::npos) << small.output;
}

}  // namespace
