// Morvane.exe's own command line: what it tells a person who asks, and what it refuses.
#include <gtest/gtest.h>

#include <filesystem>

#include "engine/MacroCodec.h"
#include "support/ScratchFolder.h"

namespace {

namespace fs = std::filesystem;

// Path of the engine binary under the build folder; every `Run` launches this file.
const std::string kEngine = std::string(TALVEN_BINARY_DIR) + "/bin/Morvane.exe";

// Exit status of one launch and the text the engine wrote to the redirected streams.
struct Outcome {
    int status;
    std::string output;
};

// Runs the engine with private temporary and runtime folders, which must stay empty: a
// command line that starts no engine writes no log and takes no lock.
class EngineCommandLine : public testing::Test {
protected:
    // Builds one shell line. It unsets DISPLAY, points TMPDIR and XDG_RUNTIME_DIR at the private
    // folders, and sends standard output to a log in the scratch folder. It then appends
    // `outputs`. The default "2>&1" comes after ">log", so standard error joins the same file;
    // "2>/dev/null" keeps standard output alone. `arguments` is pasted in unquoted, so callers
    // quote file paths themselves.
    Outcome Run(const std::string& arguments, const std::string& outputs = "2>&1")
    {
        const std::string log = scratch_.Path() + "command.log";
        const int status = test::Run("env -u DISPLAY TMPDIR=" + test::Quoted(temp_) +
                                     " XDG_RUNTIME_DIR=" + test::Quoted(runtime_) + " " + test::Quoted(kEngine) +
                                     " " + arguments + " >" + test::Quoted(log) + " " + outputs);
        return {status, test::ReadFileText(log)};
    }

    // Called at the end of every test: any file in either folder means the command line started
    // something it should not have.
    void ExpectNothingLeft() const
    {
        EXPECT_TRUE(fs::is_empty(temp_));
        EXPECT_TRUE(fs::is_empty(runtime_));
    }

    // `scratch_` is declared before `temp_` and `runtime_`, and members are initialised in
    // declaration order, so both folders are made inside a scratch folder that already exists.
    // Reordering these fields would use `scratch_` before it is built.
    test::ScratchFolder scratch_;
    const std::string temp_ = scratch_.Folder("temp");
    const std::string runtime_ = scratch_.Folder("runtime");
};

TEST_F(EngineCommandLine, HelpNamesEveryOptionAndVariableOnStandardOutput)
{
    // Standard error is discarded, so each name must appear on standard output itself.
    const Outcome help = Run("--help", "2>/dev/null");
    EXPECT_EQ(help.status, 0);
    // Each name is searched for separately, and the name is streamed into the failure so a miss
    // says which one is absent.
    for (const char* name : {"--host_id", "--verify_key", "--product", "--transcript", "--version",
                             "MORVANE_TRANSCRIPT", "DISPLAY", "TMPDIR", "XDG_DATA_HOME", "XDG_RUNTIME_DIR"})
        EXPECT_NE(help.output.find(name), std::string::npos) << name;
    ExpectNothingLeft();
}

TEST_F(EngineCommandLine, CheckPrintsEveryMistakeWithItsFileAndLine)
{
    const std::string good = scratch_.Write("good.txt", "@name Good\nlet n = 1\nwhile n < 3\n  let n = n + 1\nend\n");
    const std::string plain = scratch_.Write("plain.txt", "log a\nfly\nif 1\n");
    const std::string encoded = scratch_.Write("encoded.mvmc", *VornMacro::Encode("log $nobody\n"));
    const std::string missing = scratch_.Path() + "missing.txt";

    const Outcome clean = Run("--check " + test::Quoted(good), "2>/dev/null");
    EXPECT_EQ(clean.status, 0);
    EXPECT_EQ(clean.output, "");

    // All four files go in one call. Status 1 reports that mistakes were found, and the clean file
    // adds nothing to the output.
    const Outcome found = Run("--check " + test::Quoted(good) + " " + test::Quoted(plain) + " " +
                                  test::Quoted(encoded) + " " + test::Quoted(missing),
                              "2>/dev/null");
    EXPECT_EQ(found.status, 1);
    // Everything before the missing file's report must be exactly these three lines, in argument
    // order and then line order. The missing file's own message is left open; only its "path: "
    // prefix is checked.
    EXPECT_EQ(found.output.substr(0, found.output.find(missing + ": ")),
              plain + ": line 2: unknown command 'fly'\n" + plain + ": line 3: 'if' has no matching 'end'\n" + encoded +
                  ": line 1: unknown variable $nobody\n");
    EXPECT_NE(found.output.find(missing + ": "), std::string::npos) << found.output;
    ExpectNothingLeft();
}

// One refused command line: `name` names the test instance, and `message` is a fragment the output
// must contain.
struct WrongLine {
    const char* name;
    const char* arguments;
    const char* message;
    // Lets gtest show the quoted arguments in failure messages instead of the struct's raw bytes.
    friend void PrintTo(const WrongLine& line, std::ostream* out) { *out << '\'' << line.arguments << '\''; }
};

class EngineRefusesCommandLine : public EngineCommandLine, public testing::WithParamInterface<WrongLine> {};

TEST_P(EngineRefusesCommandLine, WithStatusTwoAndTheReason)
{
    // Both streams are captured by the default redirection, so the reason may come on either one.
    const Outcome run = Run(GetParam().arguments);
    EXPECT_EQ(run.status, 2) << run.output;
    EXPECT_NE(run.output.find(GetParam().message), std::string::npos) << run.output;
    ExpectNothingLeft();
}

// Every case must end with status 2. The lambda names each instance after `name`, for example
// Cases/EngineRefusesCommandLine.HostIdZero.
INSTANTIATE_TEST_SUITE_P(
    Cases, EngineRefusesCommandLine,
    testing::Values(WrongLine{"NoArguments", "", "usage: Morvane.exe --host_id N --verify_key KEY"},
                    WrongLine{"HelpAmongOthers", "--host_id 9 --help", "needs a value"},
                    WrongLine{"HostIdZero", "--host_id 0 --verify_key k", "--host_id needs a positive number"},
                    WrongLine{"NoVerifyKey", "--host_id 9", "(see --help)"},
                    WrongLine{"UnknownOption", "--colour red", "unknown option --colour"},
                    WrongLine{"CheckWithoutFiles", "--check", "--check needs at least one macro file"}),
    [](const testing::TestParamInfo<WrongLine>& info) { return std::string(info.param.name); });

}  // namespace
