/*
 * Tests the log writer by writing records, either through a CWriterFile made on a scratch folder
 * or through the process-wide writer, then reading the day's file back and splitting it into
 * messages. Messages accepts a log only when it is whole records back to back. The cases cover
 * appending across runs, falling back to standard error, the record's layout, cutting long
 * messages, concurrent writers, creating the shared writer once, and writing while a separate
 * program exits.
 */
#include "diag/LogWriter.h"

#include <gtest/gtest.h>

#include <cstdlib>
#include <regex>
#include <set>
#include <thread>
#include <vector>

#include "support/ScratchFolder.h"

namespace {

class LogWriterTest : public ::testing::Test {
protected:
    // CWriterFile puts its file under VornLog in the folder it is given, named by LogFileName();
    // the first test checks that FilePath agrees with this path.
    std::string LogText() const { return test::ReadFileText(folder_ + "VornLog/" + Common::LogFileName()); }

    test::ScratchFolder scratch_;
    // Members initialise in declaration order, so scratch_ must stay above folder_.
    std::string folder_ = scratch_.Path();
};

// One record as the file holds it: an empty line, the stamp line, the message line.
const std::regex kRecord("\n\\d{8} \\d{2}:\\d{2}:\\d{2}<ERROR>:\n([^\n]*)\n");

// Each match must begin exactly where the last one ended. For example, records of 30 and 28 bytes
// leave consumed at 58, which must equal the log's size, or the check below fails.
std::vector<std::string> Messages(const std::string& log)
{
    std::vector<std::string> messages;
    std::size_t consumed = 0;
    for (auto it = std::sregex_iterator(log.begin(), log.end(), kRecord); it != std::sregex_iterator(); ++it) {
        if (static_cast<std::size_t>(it->position()) != consumed)
            break;  // something between records that is not a record
        messages.push_back((*it)[1]);
        consumed += static_cast<std::size_t>(it->length());
    }
    // EXPECT rather than ASSERT, since an ASSERT cannot sit in a function that returns a value.
    EXPECT_EQ(consumed, log.size()) << "the log holds more than whole records";
    return messages;
}

TEST_F(LogWriterTest, RunsOfOneDayAppendToOneFile)
{
    for (const char* run : {"first run", "second run"}) {
        // Each loop pass makes and destroys its own writer, as a separate run would. The second
        // run must append to the file, not replace it.
        Common::CWriterFile writer(folder_);
        EXPECT_EQ(writer.FilePath(), folder_ + "VornLog/" + Common::LogFileName());
        Common::WriteError(&writer, "%s", run);
    }
    EXPECT_EQ(Messages(LogText()), (std::vector<std::string> {"first run", "second run"}));
    EXPECT_TRUE(std::regex_match(Common::LogFileName(), std::regex("\\d{8}\\.log")));
}

TEST_F(LogWriterTest, ARecordTheFileCannotTakeGoesToStandardError)
{
    // A file where the log folder must go: nothing can be written there, by root either.
    scratch_.Write("VornLog", "a file");
    // Creating the writer succeeds even though the folder cannot be made; only the writes show the
    // failure.
    Common::CWriterFile writer(folder_);
    // Capturing starts before the first write, so both records land in the captured text.
    testing::internal::CaptureStderr();
    Common::WriteError(&writer, "%s", "cannot unpack: No space left on device");
    Common::WriteError(&writer, "%s", "and the next one");
    const std::string shown = testing::internal::GetCapturedStderr();
    EXPECT_EQ(Messages(shown), (std::vector<std::string> {"cannot unpack: No space left on device", "and the next one"}));
}

TEST_F(LogWriterTest, RecordHasThreeLinesAndTheStampEndsInErrorColon)
{
    {
        Common::CWriterFile writer(folder_);
        Common::WriteError(&writer, "CreateProcess Fail[errno=%d]", 2);
    }
    const std::string log = LogText();
    ASSERT_TRUE(std::regex_match(log, std::regex("\n\\d{8} \\d{2}:\\d{2}:\\d{2}<ERROR>:\nCreateProcess Fail\\[errno=2\\]\n")))
        << log;
    // The trailing newline seen in the file is not part of FormatRecord's result.
    EXPECT_EQ(Common::FormatRecord("20261208 21:09:54", "text"), "\n20261208 21:09:54<ERROR>:\ntext");
}

TEST_F(LogWriterTest, CutsMessagesTo511AndPassesPercentSignsThrough)
{
    // With "bcd" appended the message is 514 characters, cut to 511, so it reads the same as the
    // exact one. The percent text passes through %s and must come out unchanged, %n included.
    const std::string exact(511, 'a');
    const std::string percent = "queue 100% full: %s %d %n";
    {
        Common::CWriterFile writer(folder_);
        Common::WriteError(&writer, "%s", (exact + "bcd").c_str());
        Common::WriteError(&writer, "%s", exact.c_str());
        Common::WriteError(&writer, "%s", percent.c_str());
    }
    EXPECT_EQ(Messages(LogText()), (std::vector<std::string> {exact, exact, percent}));
}

TEST_F(LogWriterTest, RecordsOfManyThreadsStayWhole)
{
    constexpr int kThreads = 8;
    constexpr int kRecords = 200;
    {
        Common::CWriterFile writer(folder_);
        // The threads are declared after the writer, so they are joined at the block's end before
        // the writer is destroyed.
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t) {
            threads.emplace_back([&writer, t] {
                const std::string filler(300, static_cast<char>('a' + t));
                for (int r = 0; r < kRecords; ++r)
                    Common::WriteError(&writer, "thread %d record %d %s", t, r, filler.c_str());
            });
        }
    }
    const std::vector<std::string> messages = Messages(LogText());
    // 8 threads times 200 records gives 1600. Distinct messages show that none was repeated, and
    // each line ending in its own thread's 300-letter filler shows that none interleaved.
    ASSERT_EQ(messages.size(), static_cast<std::size_t>(kThreads * kRecords));
    std::set<std::string> distinct(messages.begin(), messages.end());
    EXPECT_EQ(distinct.size(), messages.size());
    for (const std::string& message : messages) {
        int t = -1;
        int r = -1;
        ASSERT_EQ(std::sscanf(message.c_str(), "thread %d record %d", &t, &r), 2) << message;
        EXPECT_TRUE(message.ends_with(" " + std::string(300, static_cast<char>('a' + t)))) << message;
    }
}

TEST_F(LogWriterTest, ConcurrentFirstUseMakesOneWriter)
{
    // The process-wide writer lives in $TMPDIR, which here is this test's own folder.
    ::setenv("TMPDIR", folder_.c_str(), 1);
    constexpr int kThreads = 8;
    std::vector<Common::CWriter*> seen(kThreads);
    {
        // Joining at the block's end fills every slot of seen before the checks below.
        std::vector<std::jthread> threads;
        for (int t = 0; t < kThreads; ++t)
            threads.emplace_back([&seen, t] { seen[t] = Common::GetLogWriter(); });
    }
    ASSERT_NE(seen[0], nullptr);
    for (Common::CWriter* writer : seen)
        EXPECT_EQ(writer, seen[0]);
    Common::WriteError(Common::GetLogWriter(), "%s", "from the shared writer");
    EXPECT_EQ(Messages(LogText()), (std::vector<std::string> {"from the shared writer"}));
}

TEST_F(LogWriterTest, OutlivesStaticDestructorsAndThreadsAtExit)
{
    const std::string command = "TMPDIR=" + test::Quoted(folder_) + " " + test::Quoted(LOG_AT_EXIT);
    // A nonzero status means the helper died, most likely by writing into a writer that was
    // already gone.
    ASSERT_EQ(test::Run(command), 0) << "a write into a destroyed writer";
    // The thread may be cut off inside its last record, so the records are looked for, not parsed.
    const std::string log = LogText();
    EXPECT_NE(log.find("<ERROR>:\nfrom main\n"), std::string::npos) << log;
    EXPECT_NE(log.find("<ERROR>:\nfrom a static destructor\n"), std::string::npos) << log;
}

}  // namespace
