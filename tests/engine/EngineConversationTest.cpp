// The host's engine link against the reference engine, Morvane.exe, as a real process.
#include <gtest/gtest.h>

#include <unistd.h>

#include <filesystem>
#include <optional>
#include <regex>
#include <thread>

#include "FakeEngine.h"
#include "engine/MacroHelper.h"
#include "engine/MessageTypes.h"
#include "engine/RunnerLauncher.h"
#include "ipc/ServerAddress.h"
#include "plat/sys/NamedEvent.h"
#include "plat/sys/Process.h"
#include "plat/sys/UserIdentity.h"
#include "ipc/IpcTestSupport.h"
#include "plat/sys/RuntimeEnvironment.h"
#include "support/ScratchFolder.h"
#include "support/WaitUntil.h"

#include <boost/interprocess/shared_memory_object.hpp>

namespace fs = std::filesystem;
using namespace std::chrono_literals;
using namespace VornProto;
using VornClient::CMacroHelper;
using VornClient::CRunnerLauncher;

namespace {

// Header lines set each macro's id, name, size and, for counter, the F9 begin hotkey and a
// variable. The setup area expected later, 700 by 400, takes counter's width and greeter's height,
// the larger of each.
constexpr const char* kCounter =
    "@id counter\n@name Counter\n@size 700x300\n@begin F9\n@var count = 2 | How far\n"
    "repeat $count\n  log tick\nend\n";
constexpr const char* kGreeter = "@id greeter\n@name Greeter\n@size 200x400\nlog hello\n";

class EngineConversationTest : public ::testing::Test {
protected:
    // Each test has its own host id, so its address block, queues and ready event do not meet
    // those of another test.
    EngineConversationTest() : hostId_(enginetest::UniqueHostId())
    {
        for (const char* folder : {"temp", "data", "runtime"})
            fs::permissions(scratch_.Folder(folder), fs::perms::owner_all);
        // The engine is copied to data/Talven under the private XDG_DATA_HOME, the same place a
        // packed program puts it.
        runner_ = scratch_.Folder("data/Talven") + "Morvane.exe";
        fs::copy_file(MORVANE_EXE, runner_);
        environment_.Set("TMPDIR", scratch_.Path() + "temp/");
        environment_.Set("XDG_DATA_HOME", scratch_.Path() + "data/");
        environment_.Set("XDG_RUNTIME_DIR", scratch_.Path() + "runtime/");
        environment_.Set("MORVANE_TRANSCRIPT", Transcript());
        // Unsetting DISPLAY runs the engine with no X display.
        environment_.Set("DISPLAY", std::nullopt);
        launcher_ = std::make_unique<CRunnerLauncher>(hostId_, 30s);
        helper_ = MakeHelper(*launcher_, runner_);
    }

    ~EngineConversationTest() override
    {
        // The queue is noted first, while the engine's address block can still be read. The helper
        // then goes before its launcher, because the helper's runner callbacks refer to the
        // launcher.
        NoteEngineQueue();
        // A host that goes away lets go of its verify key; the engine then ends by itself.
        helper_.reset();
        launcher_.reset();
        // The engine gets five seconds to end by itself once its last host is gone. Only then is
        // it terminated.
        if (!test::WaitUntil([&] { return plat::Process::FindByExecutable(runner_).empty(); }, 5s)) {
            for (int pid : plat::Process::FindByExecutable(runner_))
                plat::Process::Terminate(pid);
        }
        // The address block, the noted queues and the launcher's ready event are all removed,
        // whether the engine ended by itself or was terminated.
        boost::interprocess::shared_memory_object::remove(
            Common::ServerAddressName(plat::LoginName(), hostId_).c_str());
        for (const auto& queue : engineQueues_)
            ipctest::RemoveSharedObject(queue);
        plat::NamedEvent::Remove(
            CRunnerLauncher::ReadyEventName(CRunnerLauncher::InstanceName(runner_, hostId_)));
    }

    std::unique_ptr<CMacroHelper> MakeHelper(CRunnerLauncher& launcher, const std::string& runner)
    {
        auto helper = std::make_unique<CMacroHelper>(hostId_);
        // The launch and terminate callbacks capture the launcher by reference, so each launcher
        // must outlive its helper. The terminate callback notes the queue before killing, because
        // a killed engine leaves its queue behind.
        helper->SetRunner({[&launcher, runner] { return launcher.LaunchRunner(runner, "/opt/talven/talven"); },
                           [this, &launcher, runner] {
                               NoteEngineQueue();
                               launcher.TerminateRunner(runner);
                           }});
        return helper;
    }

    // A killed engine leaves its queue behind: remember it for removal.
    void NoteEngineQueue()
    {
        std::uint8_t block[Common::kServerAddressSize] = {};
        Common::CServerAddress address;
        // A queue is recorded only when the block can be both read and parsed. The same queue may
        // be recorded more than once.
        if (Common::ReadServerAddress(hostId_, block) && address.Parse(block))
            engineQueues_.push_back(address.queueName);
    }

    std::string Transcript() const { return scratch_.Path() + "transcript.jsonl"; }

    // The types of the messages the engine received, in order.
    std::vector<int> ReceivedTypes() const
    {
        std::vector<int> types;
        const std::string text = test::ReadFileText(Transcript());
        // The regex expects "dir" directly before "type" on every transcript line.
        static const std::regex incoming("\"dir\":\"in\",\"type\":([0-9]+)");
        for (auto it = std::sregex_iterator(text.begin(), text.end(), incoming); it != std::sregex_iterator(); ++it)
            types.push_back(std::stoi((*it)[1]));
        return types;
    }

    test::ScratchFolder scratch_;
    std::uint32_t hostId_;
    std::string runner_;
    test::ScopedEnvironment environment_;
    std::vector<std::string> engineQueues_;
    std::unique_ptr<CRunnerLauncher> launcher_;
    std::unique_ptr<CMacroHelper> helper_;
};

TEST_F(EngineConversationTest, StartUpConversationRegistersEnablesHotkeysAndAddsInOrder)
{
    ASSERT_TRUE(helper_->Start(4, 0x0002007B));
    ASSERT_TRUE(helper_->AddMacro(scratch_.Write("temp/abc.Qx/counter.txt", kCounter), false));
    ASSERT_TRUE(helper_->AddMacro(scratch_.Write("temp/abc.Qx/greeter.txt", kGreeter), false));
    // The broken macro is still sent, which is why the engine sees a third MT_ADD_MACRO, but it is
    // refused and left out of Macros.
    EXPECT_FALSE(helper_->AddMacro(scratch_.Write("temp/abc.Qx/broken.txt", "repeat\n"), false));

    EXPECT_EQ(ReceivedTypes(), (std::vector<int> {MT_REGISTER, MT_ENABLE_HOTKEY, MT_ADD_MACRO, MT_ADD_MACRO, MT_ADD_MACRO}));
    ASSERT_EQ(helper_->Macros().size(), 2u);
    EXPECT_EQ(helper_->Macros()[0].macro_id, "counter");
    EXPECT_EQ(helper_->Macros()[0].macro_name, "Counter");
    EXPECT_EQ(helper_->Macros()[0].begin_hotkey, 0x78);  // F9
    EXPECT_EQ(helper_->Macros()[1].macro_id, "greeter");
    const auto area = helper_->GetSetupWindowSize();
    EXPECT_EQ(area.right, 700);
    EXPECT_EQ(area.bottom, 400);
    EXPECT_EQ(plat::Process::FindByExecutable(runner_).size(), 1u);

    // A run is confirmed by the host (the engine asks, type 15) and then reported (16).
    ASSERT_TRUE(helper_->RunMacro("counter"));
    // Polls for the engine's confirm request (15), the host's positive answer and the engine's
    // status notice (16), for up to ten seconds.
    EXPECT_TRUE(test::WaitUntil([&] {
        const std::string text = test::ReadFileText(Transcript());
        return text.find("\"dir\":\"in\",\"type\":15") != std::string::npos &&
               text.find("\"confirm_result\":true") != std::string::npos &&
               text.find("\"dir\":\"out\",\"type\":16") != std::string::npos;
    }, 10s)) << test::ReadFileText(Transcript());
    EXPECT_TRUE(helper_->StopMacro("counter", 0));
    EXPECT_TRUE(helper_->ShowSetupWindow("counter", 0, 0, 0, 0, 0));
    EXPECT_TRUE(helper_->SetBeep(true));
}

TEST_F(EngineConversationTest, RefusedFirstRegistrationEndsThatEngineAndTheSecondServes)
{
    // The test build reads MORVANE_REFUSE_REGISTER. The file must be gone after Start, which shows
    // the single refusal happened, and exactly one engine must be left serving.
    fs::copy_file(MORVANE_TEST_BUILD, runner_, fs::copy_options::overwrite_existing);
    const std::string refuse = scratch_.Write("refuse-once", "");
    environment_.Set("MORVANE_REFUSE_REGISTER", refuse);
    ASSERT_TRUE(helper_->Start(4, 0x7B));
    EXPECT_FALSE(fs::exists(refuse));
    ASSERT_TRUE(helper_->AddMacro(scratch_.Write("temp/abc.Qx/greeter.txt", kGreeter), false));
    EXPECT_EQ(plat::Process::FindByExecutable(runner_).size(), 1u);
}

TEST_F(EngineConversationTest, StartFailsCleanlyWithoutARunner)
{
    // Without the runner, Start fails, and the helper stays unstarted and refuses later requests.
    fs::remove(runner_);
    EXPECT_FALSE(helper_->Start(4, 0x7B));
    EXPECT_FALSE(helper_->IsStarted());
    EXPECT_FALSE(helper_->RunMacro("counter"));
}

TEST_F(EngineConversationTest, RunningEngineIsUsedWithoutASecondProcessAndOutlivesTheHostThatStartedIt)
{
    ASSERT_TRUE(helper_->Start(4, 0x7B));
    const auto engines = plat::Process::FindByExecutable(runner_);
    ASSERT_EQ(engines.size(), 1u);

    CRunnerLauncher second(hostId_, 30s);
    auto other = MakeHelper(second, runner_);
    std::atomic<int> ended {0};
    other->SetEngineEndedCallback([&] { ++ended; });
    // A second launcher with the same host id finds the running engine and starts no process of
    // its own.
    ASSERT_TRUE(other->Start(4, 0x7B));
    EXPECT_EQ(plat::Process::FindByExecutable(runner_), engines);
    ASSERT_TRUE(other->AddMacro(scratch_.Write("temp/abc.Qx/greeter.txt", kGreeter), false));

    // The host that started the engine leaves; the other one goes on with the same engine.
    helper_.reset();
    launcher_.reset();
    std::this_thread::sleep_for(300ms);
    EXPECT_EQ(plat::Process::FindByExecutable(runner_), engines);
    // The leaving host is not reported as an engine end to the host that stays.
    EXPECT_EQ(ended, 0);
    EXPECT_TRUE(other->RunMacro("greeter"));

    // The last host leaves (unregistering before its verify key goes), and the engine ends.
    other.reset();
    EXPECT_TRUE(test::WaitUntil([&] { return plat::Process::FindByExecutable(runner_).empty(); }, 5s));
    EXPECT_EQ(ended, 0);
}

// Two copies of one package started by one user: the second hears that the hotkey is taken,
// and its page, which shows the record's hotkeys, shows none.
TEST_F(EngineConversationTest, ASecondCopyOfAPackageGetsNoHotkeyTheFirstHolds)
{
    ASSERT_TRUE(helper_->Start(4, 0x7B));
    CRunnerLauncher second(hostId_, 30s);
    auto other = MakeHelper(second, runner_);
    ASSERT_TRUE(other->Start(4, 0x7B));
    const std::string counter = scratch_.Write("temp/abc.Qx/counter.txt", kCounter);
    ASSERT_TRUE(helper_->AddMacro(counter, false));
    ASSERT_TRUE(other->AddMacro(counter, false));
    EXPECT_EQ(helper_->Macros()[0].begin_hotkey, 0x78);
    // The second copy keeps the macro but gets begin hotkey 0 instead of F9 (0x78).
    EXPECT_EQ(other->Macros()[0].begin_hotkey, 0);
    EXPECT_EQ(other->Macros()[0].macro_id, "counter");
}

TEST_F(EngineConversationTest, AHostThatStartsWhileTheEngineEndsGetsAWorkingEngine)
{
    ASSERT_TRUE(helper_->Start(4, 0x7B));
    for (int round = 0; round < 6; ++round) {
        // The only host leaves and the next one starts: one after the other, when the next
        // one finds the ending engine (its lock, its address block or its queue), or at once.
        auto nextLauncher = std::make_unique<CRunnerLauncher>(hostId_, 30s);
        auto next = MakeHelper(*nextLauncher, runner_);
        // The old host leaves on another thread. Even rounds join it before the next Start, so
        // leaving and starting happen one after the other; odd rounds let the two overlap.
        std::thread leave([&] {
            helper_.reset();
            launcher_.reset();
        });
        if (round % 2 == 0)
            leave.join();
        const auto start = std::chrono::steady_clock::now();
        const bool started = next->Start(4, 0x7B);
        if (leave.joinable())
            leave.join();
        // Each start must finish within ten seconds, even while the old engine is ending.
        EXPECT_LT(std::chrono::steady_clock::now() - start, 10s) << "round " << round;
        ASSERT_TRUE(started) << "round " << round;
        EXPECT_TRUE(next->AddMacro(scratch_.Write("temp/abc.Qx/greeter.txt", kGreeter), false)) << "round " << round;
        EXPECT_EQ(plat::Process::FindByExecutable(runner_).size(), 1u) << "round " << round;
        // Each round may bring up a new engine, whose queue is recorded for removal.
        NoteEngineQueue();
        // The new pair replaces the old one, so the next round's thread and the destructor act on
        // it. The thread was joined above, before this move.
        helper_ = std::move(next);
        launcher_ = std::move(nextLauncher);
    }
}

TEST_F(EngineConversationTest, EngineEndReachesTheOwnerAndLaterRequestsFail)
{
    std::atomic<int> ended {0};
    helper_->SetEngineEndedCallback([&] { ++ended; });
    ASSERT_TRUE(helper_->Start(4, 0x7B));
    ASSERT_TRUE(helper_->AddMacro(scratch_.Write("temp/abc.Qx/greeter.txt", kGreeter), false));
    // Terminating the engine from outside must reach the callback exactly once, and later requests
    // must then fail.
    for (int pid : plat::Process::FindByExecutable(runner_))
        plat::Process::Terminate(pid);
    EXPECT_TRUE(test::WaitUntil([&] { return ended == 1; }, 10s));
    EXPECT_FALSE(helper_->RunMacro("greeter"));
}

}  // namespace
