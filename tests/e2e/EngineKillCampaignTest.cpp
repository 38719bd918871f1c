// A fault campaign against the real program and its real engine: the packed demo on a
// private X display, its engine killed (SIGKILL) at random instants of the start-up
// conversation and of a running macro. Whatever the instant, the program never hangs: it
// closes with its note (the engine ended while it ran), or shows that the engine could not
// be started, or has started another engine; and it leaves nothing of either behind.
// Prints its seed and what it saw.
#include <algorithm>
#include <cstdio>
#include <fstream>
#include <functional>
#include <map>
#include <random>
#include <set>
#include <thread>

#include "EndToEnd.h"
#include "support/CampaignSeed.h"

namespace {

using namespace e2e;
namespace fs = std::filesystem;
using Clock = std::chrono::steady_clock;
using std::chrono::milliseconds;

constexpr int kStartUpKills = 50;
constexpr int kRunningKills = 50;
// Once its engine is gone, the program's window (or, before it shows one, the program) is
// gone within this.
constexpr auto kCloseLimit = 1s;
// Whatever the program still does after the kill is done by then.
constexpr auto kHangLimit = 15s;
// A running macro is killed anywhere in this much of its life after the click on Start:
// the run request, the confirmation, the notices and the first tips.
constexpr auto kRunningSpan = 1500ms;
// How long the program's end is waited for between looks at the screen and the processes.
constexpr auto kLookEvery = 20ms;

milliseconds Since(Clock::time_point start)
{
    return std::chrono::duration_cast<milliseconds>(Clock::now() - start);
}

// The queues and blocks in /dev/shm that process `pid` has mapped now (named semaphores
// aside: the ready event is the user's, for every engine).
std::set<std::string> SharedObjectsOf(int pid)
{
    std::set<std::string> objects;
    std::ifstream maps("/proc/" + std::to_string(pid) + "/maps");
    for (std::string line; std::getline(maps, line);) {
        const auto at = line.find(" /dev/shm/");
        if (at == std::string::npos)
            continue;
        std::string path = line.substr(at + 1);
        if (const auto deleted = path.find(" (deleted)"); deleted != std::string::npos)
            path.erase(deleted);
        if (!fs::path(path).filename().string().starts_with("sem."))
            objects.insert(path);
    }
    return objects;
}

enum class Ending { kClosedWithNote, kStartFailureShown, kStartedAgain };

const char* Describe(Ending ending)
{
    switch (ending) {
    case Ending::kClosedWithNote:
        return "closed with its note";
    case Ending::kStartFailureShown:
        return "showed the start failure";
    case Ending::kStartedAgain:
        return "started another engine";
    }
    return "?";
}

// How often each ending was seen, and how long after the kill it came at most.
struct Tally {
    std::map<Ending, int> count;
    std::map<Ending, milliseconds> longest;
    void Add(Ending ending, milliseconds after)
    {
        ++count[ending];
        longest[ending] = std::max(longest[ending], after);
    }
    void Print(const char* phase) const
    {
        for (const auto& [ending, seen] : count)
            std::printf("  %s: %d %s (at most %lld ms after the kill)\n", phase, seen, Describe(ending),
                        static_cast<long long>(longest.at(ending).count()));
    }
};

class EngineKillCampaign : public EndToEnd {
protected:
    void SetUp() override
    {
        ASSERT_NO_FATAL_FAILURE(EndToEnd::SetUp());
        // The small form: the host and the engine are the same, and it starts without the
        // carried loader's extra step.
        program_.emplace(PackageChoice {.systemLibraries = true});
        ASSERT_EQ(program_->PackError(), "");
    }

    // Starts the program (again) and waits for its engine's process.
    int StartAndFindEngine()
    {
        if (first_)
            EXPECT_TRUE(program_->Start(display_.Name()));
        else
            EXPECT_TRUE(program_->Restart());
        first_ = false;
        screen_.emplace(*x_, program_->Pid());
        std::vector<int> engines;
        EXPECT_TRUE(test::WaitUntil([&] { return !(engines = program_->EngineProcesses()).empty(); }, kStartTimeout));
        return engines.empty() ? 0 : engines.front();
    }

    // Where the program is once the engine has been killed: ended (waited for a moment),
    // showing its message, or up with another engine. Empty while none of these holds. A
    // window that was shown and has gone is closing: when it went is kept in `windowGone`,
    // since the end of the process (with a sanitizer's checks) can take longer on a busy machine.
    std::optional<Ending> Look(int killed, bool windowShown, std::optional<Clock::time_point>& windowGone)
    {
        if ((exitStatus_ = program_->WaitForExit(kLookEvery)))
            return Ending::kClosedWithNote;
        if (windowShown && !windowGone && !screen_->MainWindowShown())
            windowGone = Clock::now();
        if (windowGone)
            return std::nullopt;
        if (screen_->WaitForDialog(0ms))
            return Ending::kStartFailureShown;
        const auto engines = program_->EngineProcesses();
        if (!engines.empty() && engines.front() != killed && screen_->WaitForMainWindow(0ms) &&
            screen_->ScriptPages().size() == DemoMacros().size())
            return Ending::kStartedAgain;
        return std::nullopt;
    }

    // Kills the engine and follows the program to its end; checks what it did and left.
    void KillAndFollow(int engine, Tally& tally)
    {
        const bool windowShown = screen_->WaitForMainWindow(0ms);
        std::set<std::string> objects = SharedObjectsOf(engine);
        const auto killed = Clock::now();
        ASSERT_TRUE(plat::Process::Terminate(engine));
        objects.merge(SharedObjectsOf(program_->Pid()));
        std::optional<Ending> ending;
        std::optional<Clock::time_point> windowGone;
        ASSERT_TRUE(
            test::WaitUntil([&] { return (ending = Look(engine, windowShown, windowGone)).has_value(); }, kHangLimit, 0ms))
            << "the program hangs: no end, no message and no engine " << kHangLimit.count() << " s after the kill\n"
            << program_->EngineLog();
        const milliseconds after =
            std::chrono::duration_cast<milliseconds>(windowGone.value_or(Clock::now()) - killed);
        tally.Add(*ending, after);
        objects.merge(SharedObjectsOf(program_->Pid()));

        switch (*ending) {
        case Ending::kClosedWithNote:
            EXPECT_EQ(exitStatus_, kExitEngineEnded);
            EXPECT_LE(after, kCloseLimit) << "the program should close within a second of its engine";
            EXPECT_FALSE(program_->NoteText().empty()) << "no talvenlog.txt beside the program";
            break;
        case Ending::kStartFailureShown: {
            const auto message = screen_->WaitForDialog(0ms);
            ASSERT_TRUE(message);
            screen_->PressKeyIn(*message, "Return");
            EXPECT_EQ(program_->WaitForExit(kStepTimeout), kExitEngineNotStarted);
            EXPECT_EQ(program_->NoteText(), "") << "an engine that never came up did not end while the program ran";
            break;
        }
        case Ending::kStartedAgain:
            for (int again : program_->EngineProcesses())
                objects.merge(SharedObjectsOf(again));
            screen_->ClickClose();
            EXPECT_EQ(program_->WaitForExit(kStepTimeout), kExitClosed);
            break;
        }
        ASSERT_TRUE(program_->WaitForExit(kStepTimeout)) << "the program does not end";
        ExpectNothingLeftBehind();
        std::erase_if(objects, [](const std::string& path) { return !fs::exists(path); });
        EXPECT_EQ(objects, std::set<std::string> {});
    }

    // `runs` starts of the program, each with its engine killed after a random delay up to
    // `longest`, counted from when `ready` is done (from the engine's start without one).
    void KillRuns(int runs, const char* phase, milliseconds longest, std::mt19937& random,
                  const std::function<void()>& ready, Tally& tally)
    {
        std::uniform_int_distribution<long> delays(0, longest.count());
        for (int run = 0; run < runs && !HasFatalFailure(); ++run) {
            const milliseconds delay(delays(random));
            SCOPED_TRACE(std::string(phase) + " run " + std::to_string(run) + ", killed " +
                         std::to_string(delay.count()) + " ms in");
            const int engine = StartAndFindEngine();
            ASSERT_NE(engine, 0);
            ready();
            ASSERT_FALSE(HasFatalFailure());
            std::this_thread::sleep_for(delay);
            KillAndFollow(engine, tally);
        }
    }

    bool first_ = true;
    std::optional<int> exitStatus_;
};

TEST_F(EngineKillCampaign, TheEngineKilledAtRandomInstantsLeavesTheProgramClosingCleanly)
{
    const auto begun = Clock::now();
    std::mt19937 random(test::CampaignSeed("engine kill campaign"));

    // An undisturbed start shows how long the start-up conversation lasts here: from the
    // engine's start to the last page's settings request.
    int engine = StartAndFindEngine();
    ASSERT_NE(engine, 0);
    const auto engineSeen = Clock::now();
    ASSERT_TRUE(program_->WaitForTranscript(Received(kShowSetupWindow), static_cast<int>(DemoMacros().size()), kStartTimeout));
    const milliseconds conversation = Since(engineSeen);
    ASSERT_TRUE(screen_->WaitForMainWindow(kStartTimeout));
    screen_->ClickClose();
    ASSERT_EQ(program_->WaitForExit(kStepTimeout), kExitClosed);
    ExpectNothingLeftBehind();
    std::printf("the start-up conversation lasts %lld ms\n", static_cast<long long>(conversation.count()));

    Tally startUp;
    // A little beyond the conversation: some kills land on a program that has just come up.
    KillRuns(kStartUpKills, "start-up", conversation * 5 / 4, random, [] {}, startUp);
    Tally running;
    KillRuns(kRunningKills, "running", kRunningSpan, random,
             [this] {
                 ASSERT_TRUE(screen_->WaitForMainWindow(kStartTimeout));
                 ShowScriptPage(1);
                 screen_->ClickButton(DemoScreen::kStart);
             },
             running);

    std::printf("%d engines killed in start-up, %d during a run, in %lld s:\n", kStartUpKills, kRunningKills,
                static_cast<long long>(std::chrono::duration_cast<std::chrono::seconds>(Since(begun)).count()));
    startUp.Print("start-up");
    running.Print("running");
}

}  // namespace
