// A macro with flow, run by the real engine with no display: what it computes reaches the
// log and the host, and a mistake that shows only when a line runs ends the run with a log
// line and a tip.
#include <gtest/gtest.h>

#include "EngineTestSupport.h"
#include "engine/MessageTypes.h"

namespace {

using namespace enginetest;
using namespace VornProto;

TEST(EngineLanguageTest, AMacroWithFlowRunsAndItsRunTimeErrorReachesTheHost)
{
    EngineUnderTest engine;
    ASSERT_TRUE(engine.Start()) << "the engine did not signal its ready event";
    RawHost host;
    ASSERT_EQ(host.Register(engine.HostId()), 0);
    const std::string path = engine.Scratch().Write(
        "flow.txt", "@name Flow\n@id flow\n@var limit = 4\n"
                    "let total = 0\nlet i = 0\nwhile i < limit\n  let i = i + 1\n  if i % 2\n    continue\n  end\n"
                    "  let total = total + i\nend\ntype 密码 pw\nclick right double\ncall report\nlet zero = total - 6\nlog unreachable $zero\n"
                    "sub report\n  tip even numbers up to $limit: $total\n  let none = 1 / (total - 6)\nend\n");
    ASSERT_EQ(host.AddMacro(path, MDT_FILE_TEXT, nullptr), 0) << engine.LogText();

    ASSERT_EQ(host.Request(MT_RUN_MACRO, ForMacro<_RunMacro_R>("flow")), 0);
    EXPECT_EQ(Statuses(host.WaitForNotices(2)), (std::vector<int> {kStarted, kEnded}));
    ASSERT_TRUE(WaitUntil([&] { return host.Tips().size() == 2; }));
    EXPECT_EQ(host.Tips(), (std::vector<std::string> {"even numbers up to 4: 6", "Flow: line 20: division by zero"}));
    const std::string log = engine.LogText();
    EXPECT_NE(log.find("[Flow] line 20: division by zero; the run ends"), std::string::npos) << log;
    EXPECT_EQ(log.find("unreachable"), std::string::npos) << log;
    // Without a display, what the macro types and clicks is logged, the typed text itself not.
    EXPECT_NE(log.find("type 5 characters (no display)"), std::string::npos) << log;
    EXPECT_EQ(log.find("密码"), std::string::npos) << log;
    EXPECT_NE(log.find("right double click (no display)"), std::string::npos) << log;
}

}  // namespace
