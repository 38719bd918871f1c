#include <gtest/gtest.h>

#include <filesystem>

#include "plat/sys/Process.h"
#include "support/ScratchFolder.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using plat::Process;

namespace {

struct SplitCase {
    const char* commandLine;
    std::vector<std::string> arguments;

    friend void PrintTo(const SplitCase& c, std::ostream* out) { *out << c.commandLine; }
};

class SplitCommandLineTest : public ::testing::TestWithParam<SplitCase> {};

TEST_P(SplitCommandLineTest, FollowsTheWindowsRules)
{
    EXPECT_EQ(plat::SplitCommandLine(GetParam().commandLine), GetParam().arguments);
}

INSTANTIATE_TEST_SUITE_P(
    Rules, SplitCommandLineTest,
    ::testing::Values(
        SplitCase {" --host_id 9 --verify_key ab_C --product \"/opt/my app/talven\"",
                   {"--host_id", "9", "--verify_key", "ab_C", "--product", "/opt/my app/talven"}},
        SplitCase {"", {}},
        SplitCase {"  \t ", {}},
        SplitCase {"a\tb  c", {"a", "b", "c"}},
        SplitCase {"\"\"", {""}},
        SplitCase {"a\\\\b", {"a\\\\b"}},
        SplitCase {"a\\\\\"b c\"", {"a\\b c"}},
        SplitCase {"a\\\"b", {"a\"b"}},
        SplitCase {"\"a\"\"b\"", {"a\"b"}},
        SplitCase {"x\"y z\"w", {"xy zw"}},
        SplitCase {"\"open", {"open"}},
        SplitCase {"trail\\", {"trail\\"}}),
    [](const auto& info) { return std::to_string(info.index); });

TEST(ProcessTest, QuotedArgumentsComeBackUnchanged)
{
    for (const std::string argument :
         {"", "plain", "with space", "quote\"inside", "ends\\", "ends\\\\", "\\\"mix\\\\\" \t"}) {
        EXPECT_EQ(plat::SplitCommandLine(plat::QuoteArgument(argument)),
                  std::vector<std::string> {argument})
            << argument;
    }
}

TEST(ProcessTest, RunsInTheWorkingFolderAndReportsTheExitCode)
{
    test::ScratchFolder scratch;
    auto child = Process::Spawn("/bin/sh", "-c \"pwd > out; exit 3\"", scratch.Path());
    ASSERT_TRUE(child) << child.Error();
    EXPECT_GT(child->Id(), 0);
    EXPECT_EQ(child->Wait(), 3);
    EXPECT_EQ(child->Wait(), 3);
    EXPECT_EQ(test::ReadFileText(scratch.Path() + "out"),
              fs::canonical(scratch.Path()).string() + "\n");
}

TEST(ProcessTest, MissingProgramFailsWithItsError)
{
    auto child = Process::Spawn("/nonexistent/Morvane.exe", " --host_id 9");
    ASSERT_FALSE(child);
    EXPECT_NE(child.Error().find("errno=2"), std::string::npos) << child.Error();
}

TEST(ProcessTest, WaitWithALimitAndTermination)
{
    auto child = Process::Spawn("/usr/bin/sleep", std::vector<std::string> {"30"});
    ASSERT_TRUE(child);
    EXPECT_EQ(child->Wait(10ms), std::nullopt);
    EXPECT_TRUE(child->Terminate());
    EXPECT_EQ(child->Wait(), 128 + 9);
    EXPECT_FALSE(child->Terminate());
}

TEST(ProcessTest, FindsProcessesByTheirFullPathOnly)
{
    test::ScratchFolder scratch;
    const std::string first = scratch.Folder("a") + "Morvane.exe";
    const std::string second = scratch.Folder("b") + "Morvane.exe";
    fs::copy_file("/usr/bin/sleep", first);
    fs::copy_file("/usr/bin/sleep", second);
    auto one = Process::Spawn(first, std::vector<std::string> {"30"});
    auto other = Process::Spawn(second, std::vector<std::string> {"30"});
    ASSERT_TRUE(one && other);

    EXPECT_EQ(Process::FindByExecutable(first), std::vector<int> {one->Id()});
    EXPECT_TRUE(Process::FindByExecutable(scratch.Path() + "Morvane.exe").empty());

    EXPECT_TRUE(Process::Terminate(one->Id()));
    EXPECT_EQ(one->Wait(), 128 + 9);
    EXPECT_TRUE(Process::FindByExecutable(first).empty());
    EXPECT_EQ(Process::FindByExecutable(second), std::vector<int> {other->Id()});
    other->Terminate();
    other->Wait();
}

}  // namespace
