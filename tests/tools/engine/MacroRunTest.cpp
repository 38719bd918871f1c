/*
 * Runs parsed macros on CMacroRun's own thread and watches them from the test thread. A Harness
 * parses the text, seeds @var values, and records status and variable events under a mutex, while
 * actions go to RecordingActions. Tests start a run, then poll with a five-second limit for
 * counts, statuses or the end. They call Pause, Continue, Flip and Stop from outside, checking
 * each answer and the order of reported statuses. Timed checks leave slack for the run's thread,
 * and one test skips when the machine is too slow.
 */
#include <gtest/gtest.h>

#include <chrono>
#include <functional>
#include <mutex>
#include <thread>

#include "MacroRun.h"
#include "RecordingActions.h"
#include "support/WaitUntil.h"

namespace {

using namespace std::chrono_literals;
using Morvane::CMacroRun;
using Morvane::MacroStatus;

using test::RecordingActions;

// Polls done until it is true or five seconds pass; false means the run never got there, and
// callers assert on it.
bool WaitFor(const std::function<bool()>& done)
{
    return test::WaitUntil(done, 5s);
}

struct Harness {
    // Parses the macro, seeds variables from its @var defaults, and wires events into the harness;
    // confirm, when given, is passed on as it is.
    explicit Harness(const std::string& text, std::function<bool()> confirm = {})
    {
        auto parsed = Morvane::ParseMacro(text);
        EXPECT_TRUE(parsed) << parsed.Error();
        auto script = std::make_shared<const Morvane::CMacroScript>(std::move(*parsed));
        Morvane::VarValues vars;
        for (const auto& var : script->header.vars)
            vars[var.name] = var.value;
        CMacroRun::Events events;
        events.confirm = std::move(confirm);
        // Events arrive on the run's thread, so both callbacks lock mutex before appending.
        events.status = [this](MacroStatus status) {
            std::lock_guard lock(mutex);
            statuses.push_back(status);
        };
        events.setVar = [this](const std::string& name, const std::string& value) {
            std::lock_guard lock(mutex);
            changed.push_back(name + "=" + value);
        };
        run = std::make_unique<CMacroRun>(script, vars, actions, events);
    }
    // Copies under the lock, so the caller gets a stable list while the run may still add to it.
    std::vector<MacroStatus> Statuses()
    {
        std::lock_guard lock(mutex);
        return statuses;
    }
    bool FinishesSoon() { return WaitFor([this] { return run->Finished(); }); }

    RecordingActions actions;
    std::mutex mutex;
    std::vector<MacroStatus> statuses;
    std::vector<std::string> changed;
    // run is the last member, so it is destroyed before the lists and the mutex its callbacks use.
    std::unique_ptr<CMacroRun> run;
};

TEST(MacroRunTest, CommandsRepeatsAndVariables)
{
    Harness h("@name m\n@repeat 2\n@var n = 2\n@var who = Ann\n"
              "repeat $n\n  log hi $who\n  repeat 0\n    beep\n  end\nend\n"
              "set who Bob\nlog bye $who\ntip done\nkey Ctrl+A\nkeydown Shift\nkeyup Shift\n"
              "move 10 20\nclick middle\n");
    h.run->Start();
    ASSERT_TRUE(h.FinishesSoon());
    // The keyboard and mouse lines are the same in both rounds, so they are kept once and appended
    // twice.
    const std::vector<std::string> round = {"key 65/2/0", "key 16/0/1", "key 16/0/2", "move 10,20", "button 2/0"};
    // repeat $n with n = 2 logs hi twice, and the inner repeat 0 never beeps.
    std::vector<std::string> expected = {"m: hi Ann", "m: hi Ann", "m: bye Bob", "tip done"};
    expected.insert(expected.end(), round.begin(), round.end());
    // The second round of the whole macro sees the value the first one set.
    expected.insert(expected.end(), {"m: hi Bob", "m: hi Bob", "m: bye Bob", "tip done"});
    expected.insert(expected.end(), round.begin(), round.end());
    EXPECT_EQ(h.actions.Lines(), expected);
    // set who Bob is reported once per round.
    EXPECT_EQ(h.changed, (std::vector<std::string>{"who=Bob", "who=Bob"}));
    EXPECT_EQ(h.Statuses(), (std::vector<MacroStatus>{MacroStatus::Started, MacroStatus::Ended}));
}

TEST(MacroRunTest, PauseContinueAndStop)
{
    Harness h("@name m\nrepeat\n  log tick\n  delay 5\nend\n");
    h.run->Start();
    // Three recorded ticks show the loop is running before the pause.
    ASSERT_TRUE(WaitFor([&] { return h.actions.Count() >= 3; }));
    ASSERT_TRUE(h.run->Pause());
    // A second Pause while paused is expected to fail.
    EXPECT_FALSE(h.run->Pause());
    const std::size_t atPause = h.actions.Count();
    std::this_thread::sleep_for(100ms);
    // At most the command under way when the pause came still finishes.
    EXPECT_LE(h.actions.Count(), atPause + 1);
    const std::size_t paused = h.actions.Count();
    std::this_thread::sleep_for(50ms);
    EXPECT_EQ(h.actions.Count(), paused);

    // Flip is expected to toggle: this one continues, the next pauses again, and Continue then
    // resumes, each adding its status in order.
    ASSERT_TRUE(h.run->Flip());
    ASSERT_TRUE(WaitFor([&] { return h.actions.Count() >= paused + 3; }));
    ASSERT_TRUE(h.run->Flip());
    ASSERT_TRUE(h.run->Continue());
    h.run->Stop();
    ASSERT_TRUE(h.FinishesSoon());
    // After the end there is nothing to resume.
    EXPECT_FALSE(h.run->Continue());
    EXPECT_EQ(h.Statuses(), (std::vector<MacroStatus>{MacroStatus::Started, MacroStatus::Paused, MacroStatus::Continued,
                                                      MacroStatus::Paused, MacroStatus::Continued, MacroStatus::Ended}));
}

TEST(MacroRunTest, PausedDelayDoesNotRunOut)
{
    Harness h("@name m\ndelay 400\nlog done\n");
    const auto start = std::chrono::steady_clock::now();
    h.run->Start();
    ASSERT_TRUE(WaitFor([&] { return !h.Statuses().empty(); }));
    ASSERT_TRUE(h.run->Pause());
    // A pause that came after 300 ms leaves too little of the 400 ms delay for the check to mean
    // anything.
    if (std::chrono::steady_clock::now() - start > 300ms)
        GTEST_SKIP() << "the machine was too slow to pause within the delay";
    // Paused for longer than the whole delay, the run must still log nothing.
    std::this_thread::sleep_for(600ms);
    EXPECT_FALSE(h.run->Finished());
    EXPECT_EQ(h.actions.Count(), 0u);
    ASSERT_TRUE(h.run->Continue());
    ASSERT_TRUE(h.FinishesSoon());
    EXPECT_EQ(h.actions.Lines(), std::vector<std::string>{"m: done"});
}

TEST(MacroRunTest, StopEndsAnEndlessRunAtOnce)
{
    // Stop must end an empty endless loop and a day-long delay without waiting either out.
    Harness h("repeat\nend\n");
    h.run->Start();
    ASSERT_TRUE(WaitFor([&] { return !h.Statuses().empty(); }));
    h.run->Stop();
    EXPECT_TRUE(h.FinishesSoon());
    Harness sleeping("delay 86400000\n");
    sleeping.run->Start();
    ASSERT_TRUE(WaitFor([&] { return !sleeping.Statuses().empty(); }));
    sleeping.run->Stop();
    EXPECT_TRUE(sleeping.FinishesSoon());
}

TEST(MacroRunTest, LoopsThatNeverWaitStillPauseAndStop)
{
    // None of these loops ever waits: an empty while, a loop that only continues, and an endless
    // repeat inside a sub. Pause and Stop still have to get through.
    for (const char* text : {"while 1\nend\n", "let n = 0\nwhile 1\n  let n = n + 1\n  continue\nend\n",
                             "sub again\n  repeat\n  end\nend\ncall again\n"}) {
        Harness h(text);
        h.run->Start();
        ASSERT_TRUE(WaitFor([&] { return !h.Statuses().empty(); })) << text;
        ASSERT_TRUE(h.run->Pause()) << text;
        ASSERT_TRUE(h.run->Continue()) << text;
        h.run->Stop();
        EXPECT_TRUE(h.FinishesSoon()) << text;
    }
}

TEST(MacroRunTest, TheDeepestMacroTheParserTakesRunsOnItsThread)
{
    // Calls as deep as they may go, each through blocks as deep as they may go, each block
    // with an expression as deep as it may go: the run ends with its message, not the stack.
    std::string deep = "(" + std::string(99, '(') + "1" + std::string(99, ')') + ")";
    // f calls itself from inside its deepest block, so the limit of 32 calls is reached with every
    // level at full block and expression depth.
    std::string text = "@name m\ncall f\nsub f\n";
    // Together with the sub, these ifs are expected to reach the block depth limit.
    for (int depth = 1; depth < Morvane::kMaxBlockDepth; ++depth)
        text += "if " + deep + "\n";
    text += "call f\n";
    for (int depth = 1; depth < Morvane::kMaxBlockDepth; ++depth)
        text += "end\n";
    text += "end\n";
    Harness h(text);
    h.run->Start();
    ASSERT_TRUE(h.FinishesSoon());
    const auto lines = h.actions.Lines();
    ASSERT_FALSE(lines.empty());
    // Nothing is logged before the error, so the first line is its message.
    EXPECT_NE(lines.front().find("calls nested deeper than 32"), std::string::npos) << lines.front();
}

TEST(MacroRunTest, RefusedConfirmationNeverStarts)
{
    bool asked = false;
    // A confirm that answers false is expected to be asked on Start, after which the run finishes
    // with no status and no action.
    Harness h("log never\n", [&] {
        asked = true;
        return false;
    });
    h.run->Start();
    ASSERT_TRUE(h.FinishesSoon());
    EXPECT_TRUE(asked);
    EXPECT_TRUE(h.Statuses().empty());
    EXPECT_EQ(h.actions.Count(), 0u);
    // A run that never started has nothing to pause.
    EXPECT_FALSE(h.run->Pause());
}

TEST(MacroRunTest, BadValueAtRunTimeEndsTheRunWithALogLine)
{
    Harness h("@name m\n@var wait = soon\nlog before\ndelay $wait\nlog after\n");
    h.run->Start();
    ASSERT_TRUE(h.FinishesSoon());
    EXPECT_EQ(h.actions.Lines(), (std::vector<std::string>{
                                     "m: before", "m: line 4: 'soon' is not a number from 0 to 86400000; the run ends",
                                     "tip m: line 4: 'soon' is not a number from 0 to 86400000"}));
    EXPECT_EQ(h.Statuses().back(), MacroStatus::Ended);
}

}  // namespace
