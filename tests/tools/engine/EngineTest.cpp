// Conversations with a real Morvane.exe through the transport, as a host holds them.
#include <gtest/gtest.h>

#include <filesystem>
#include <fstream>
#include <thread>

#include "../../ipc/IpcTestSupport.h"
#include "EngineCodes.h"
#include "EngineTestSupport.h"
#include "engine/MacroCodec.h"
#include "engine/MessageTypes.h"
#include "ipc/ServerAddress.h"

namespace {

using namespace enginetest;
using namespace VornProto;
namespace fs = std::filesystem;

// Each test gets a fresh engine with `host_` already registered and its hotkeys enabled, so no
// engine state passes from one test to the next.
class EngineTest : public ::testing::Test {
protected:
    void SetUp() override
    {
        ASSERT_TRUE(engine_.Start()) << "the engine did not signal its ready event";
        ASSERT_EQ(host_.Register(engine_.HostId()), 0);
        _EnableHotkey_R hotkeys;
        hotkeys.set_hotkey_type(4);
        // The transcript test expects these two values echoed back as 4 and 123.
        hotkeys.set_stop_all_hotkey(0x7B);
        ASSERT_EQ(host_.Request(MT_ENABLE_HOTKEY, hotkeys), 0);
    }

    // Writes the macro text into the engine's scratch folder and adds it as plain text. A failed
    // add is an EXPECT, not an ASSERT, so the test goes on with the returned path, and the engine
    // log is printed. When `info` is given, it receives the macro details that come back with the
    // add.
    std::string AddText(const std::string& name, const std::string& text, _MacroInfo* info = nullptr)
    {
        const std::string path = engine_.Scratch().Write(name, text);
        EXPECT_EQ(host_.AddMacro(path, MDT_FILE_TEXT, info), 0) << engine_.LogText();
        return path;
    }

    EngineUnderTest engine_;
    RawHost host_;
};

TEST_F(EngineTest, AddAndRunAMacro)
{
    _MacroInfo info;
    // Each header line feeds a field checked below. The `@var` line gives both a default value
    // and, after the bar, a description.
    AddText("hello.txt",
            "@name Hello\n@id hello\n@description Says hello.\n@begin Ctrl+F9\n@stop F10\n@size 500x300\n"
            "@var who = world | Whom to greet\n"
            "log hello $who\ntip greeting $who\n",
            &info);
    EXPECT_EQ(info.macro_id(), "hello");
    EXPECT_EQ(info.macro_name(), "Hello");
    EXPECT_EQ(info.macro_description(), "Says hello.");
    EXPECT_EQ(info.begin_hotkey(), 0x78u);
    EXPECT_EQ(info.begin_hotkey_mod(), 2u);
    EXPECT_EQ(info.stop_hotkey(), 0x79u);
    EXPECT_EQ(info.vornui_width(), 500u);
    EXPECT_EQ(info.vornui_height(), 300u);
    EXPECT_EQ(info.setup_ui_type(), 1);
    EXPECT_TRUE(info.enable());
    // The version reported for the macro is the engine's own version constant.
    EXPECT_EQ(info.runner_version(), Morvane::kEngineVersion);
    EXPECT_FALSE(info.last_write_time().empty());

    // A run makes the engine ask the host to confirm its start, which is recorded in
    // Confirmations, and then send two status notices carrying the macro's id.
    ASSERT_EQ(host_.Request(MT_RUN_MACRO, ForMacro<_RunMacro_R>("hello")), 0);
    const auto notices = host_.WaitForNotices(2);
    EXPECT_EQ(Statuses(notices), (std::vector<int> {kStarted, kEnded}));
    ASSERT_FALSE(notices.empty());
    EXPECT_EQ(notices[0].macroId, "hello");
    EXPECT_NE(notices[0].runId, 0u);
    EXPECT_EQ(host_.Confirmations(), std::vector<std::string> {"hello"});
    // Tips arrive on their own schedule, apart from the notices, so the test waits for one before
    // comparing.
    ASSERT_TRUE(WaitUntil([&] { return !host_.Tips().empty(); }));
    EXPECT_EQ(host_.Tips(), std::vector<std::string> {"greeting world"});
    EXPECT_NE(engine_.LogText().find("[Hello] hello world"), std::string::npos);

    // Requests the engine serves, and those it does not, all get an answer.
    _ShowSetupWindow_R show;
    show.set_macro_id("hello");
    // The window handle is an arbitrary number: with no display the engine only logs that the
    // settings are kept.
    show.set_hwnd(1234);
    EXPECT_EQ(host_.Request(MT_SHOW_SETUP_WINDOW, show), 0);
    EXPECT_NE(engine_.LogText().find("no display: the settings of hello are kept, not drawn"), std::string::npos);
    _SetBeep_R beep;
    beep.set_is_eable(false);
    EXPECT_EQ(host_.Request(MT_SET_BEEP, beep), 0);
    EXPECT_EQ(host_.Request(MT_RUN_MACRO, ForMacro<_RunMacro_R>("nobody")), Morvane::kResultUnknownMacro);
    // A message type this engine does not serve still gets an answer, kResultUnsupported, rather
    // than silence.
    EXPECT_EQ(host_.Request(9, ForMacro<_RunMacro_R>("hello")), Morvane::kResultUnsupported);
    EXPECT_EQ(host_.RequestEmpty(MT_HOST_EXIT), 0);
}

TEST_F(EngineTest, EncodedMacrosAreReadAndDamagedOnesRefused)
{
    const auto encoded = VornMacro::Encode("@id coded\nlog from the encoded form\n");
    // Encode can fail. The ASSERT stops the test there, because every case below starts from the
    // encoded text.
    ASSERT_TRUE(encoded);
    const std::string good = engine_.Scratch().Write("good.tmp", *encoded);
    _MacroInfo info;
    EXPECT_EQ(host_.AddMacro(good, MDT_FILE_CODE, &info), 0);
    EXPECT_EQ(info.macro_id(), "coded");

    std::string damaged = *encoded;
    // XOR-ing one byte inside the encoded form corrupts it, and the log line in the first refused
    // case expects a checksum mismatch.
    damaged[12] = static_cast<char>(damaged[12] ^ 0x5A);
    // The refused cases are: a damaged checksum, plain text offered as encoded, a text macro with
    // an unclosed 'repeat', and a path that does not exist. Each is refused with kResultBadMacro
    // and leaves its own trace in the log.
    const struct {
        std::string path;
        _MacroDataType type;
        const char* logged;
    } refused[] = {
        {engine_.Scratch().Write("damaged.tmp", damaged), MDT_FILE_CODE, "damaged encoded macro: checksum mismatch"},
        {engine_.Scratch().Write("plain.tmp", "log plain\n"), MDT_FILE_CODE, "not an encoded macro"},
        {engine_.Scratch().Write("bad.Qtxt", "log fine\nrepeat 2\n"), MDT_FILE_TEXT, "line 2: 'repeat' has no matching"},
        {engine_.Scratch().Path() + "missing.txt", MDT_FILE_TEXT, "missing.txt"},
    };
    for (const auto& macro : refused) {
        EXPECT_EQ(host_.AddMacro(macro.path, macro.type), Morvane::kResultBadMacro) << macro.path;
        EXPECT_NE(engine_.LogText().find(macro.logged), std::string::npos) << engine_.LogText();
    }
    // Macro data in shared memory is not served, even for a file that adds fine as encoded.
    EXPECT_EQ(host_.AddMacro(good, MDT_SHARE_MEM), Morvane::kResultUnsupported);
}

TEST_F(EngineTest, PauseContinueAndStopThroughRequests)
{
    // A loop with no count keeps the run alive for all the requests that follow.
    AddText("loop.txt", "@id loop\nrepeat\n  delay 10\nend\n");
    ASSERT_EQ(host_.Request(MT_RUN_MACRO, ForMacro<_RunMacro_R>("loop")), 0);
    ASSERT_EQ(host_.WaitForNotices(1).size(), 1u);
    // A second start while the macro runs is answered busy; no second run begins.
    EXPECT_EQ(host_.Request(MT_RUN_MACRO, ForMacro<_RunMacro_R>("loop")), Morvane::kResultBusy);

    _FlipMacroState_R flip;
    flip.set_macro_id("loop");
    // The first flip pauses the run and the second continues it, as the notice statuses confirm.
    EXPECT_EQ(host_.Request(MT_FLIP_MACRO_STATE, flip), 0);
    EXPECT_EQ(host_.Request(MT_FLIP_MACRO_STATE, flip), 0);
    _StopMacro_R stop;
    stop.set_macro_id("loop");
    stop.set_thread_id(0);
    EXPECT_EQ(host_.Request(MT_STOP_MACRO, stop), 0);
    // The count given to WaitForNotices is a total since registration. After this run's four
    // notices, 5 waits for the next run's start and 6 for its end.
    EXPECT_EQ(Statuses(host_.WaitForNotices(4)), (std::vector<int> {kStarted, kPaused, kContinued, kEnded}));
    // Once the run has ended there is nothing to flip, and the request says so.
    EXPECT_EQ(host_.Request(MT_FLIP_MACRO_STATE, flip), Morvane::kResultNotRunning);

    // Stop-all ends a fresh run as well.
    ASSERT_EQ(host_.Request(MT_RUN_MACRO, ForMacro<_RunMacro_R>("loop")), 0);
    ASSERT_EQ(host_.WaitForNotices(5).size(), 5u);
    _StopAllMacro_R stopAll;
    stopAll.set_include_vornui_threads(true);
    EXPECT_EQ(host_.Request(MT_STOP_ALL_MACRO, stopAll), 0);
    EXPECT_EQ(Statuses(host_.WaitForNotices(6)).back(), kEnded);

    // The log tells each step of a run as it tells its start.
    const std::string log = engine_.LogText();
    for (const char* step : {"of loop asks the host to confirm its start", "of loop is paused", "of loop continues"})
        EXPECT_NE(log.find(step), std::string::npos) << step << "\n" << log;
    // Two stops: one from the stop request and one from stop-all.
    EXPECT_EQ(Occurrences(log, "of loop is stopped"), 2u) << log;
}

TEST_F(EngineTest, AStartTheHostRefusesNeverRuns)
{
    AddText("once.txt", "@id once\nlog ran\n");
    // From here on, the host answers each start confirmation with a refusal.
    host_.SetConfirm(false);
    ASSERT_EQ(host_.Request(MT_RUN_MACRO, ForMacro<_RunMacro_R>("once")), 0);
    ASSERT_TRUE(WaitUntil([&] { return host_.Confirmations().size() == 1; }));
    // The refused run is over at once: a new start is accepted, and this one the host allows.
    host_.SetConfirm(true);
    // Retried for up to 5 s, because the refused run may still be ending when the first new start
    // arrives.
    ASSERT_TRUE(WaitUntil([&] { return host_.Request(MT_RUN_MACRO, ForMacro<_RunMacro_R>("once")) == 0; }, 5s));
    EXPECT_EQ(Statuses(host_.WaitForNotices(2)), (std::vector<int> {kStarted, kEnded}));
    // One confirmation came from the refused run and one from the allowed run.
    EXPECT_EQ(host_.Confirmations().size(), 2u);
}

TEST_F(EngineTest, SetMacroAppliesTheFieldsItsFlagsName)
{
    AddText("gate.txt", "@id gate\nlog ran\n");
    _SetMacro_R disable;
    disable.mutable_macro_info()->set_macro_id("gate");
    disable.mutable_macro_info()->set_enable(false);
    // Posted messages are handled beside later requests, so only the outcome is waited for.
    disable.mutable_macro_info()->set_alter_flag(0x04);  // the begin hotkey only: `enable` stays
    // Post returns without waiting for the engine to handle the message.
    ASSERT_EQ(host_.Post(MT_SET_MACRO, disable), 0);
    // With only the begin-hotkey flag set, `enable` false is ignored and the macro still runs.
    EXPECT_EQ(host_.Request(MT_RUN_MACRO, ForMacro<_RunMacro_R>("gate")), 0);
    ASSERT_EQ(host_.WaitForNotices(2).size(), 2u);

    // Flag 29 includes the 0x04 bit and others. The test expects runs to be refused from then on,
    // so it waits, since the post may be handled only after a later request.
    disable.mutable_macro_info()->set_alter_flag(29);
    ASSERT_EQ(host_.Post(MT_SET_MACRO, disable), 0);
    EXPECT_TRUE(WaitUntil([&] { return host_.Request(MT_RUN_MACRO, ForMacro<_RunMacro_R>("gate")) == Morvane::kResultRefused; }));
}

TEST_F(EngineTest, UserVariablesAreSavedAndRestoredPerMacro)
{
    // Each run logs n and then sets the macro's own n to 2.
    AddText("count.txt", "@id count\n@var n = 1\nlog n is $n\nset n 2\n");
    const auto runAndWait = [&](std::size_t notices) {
        ASSERT_EQ(host_.Request(MT_RUN_MACRO, ForMacro<_RunMacro_R>("count")), 0);
        ASSERT_EQ(host_.WaitForNotices(notices).size(), notices);
    };
    runAndWait(2);
    _SaveOrRestroeVornUIAttr_R save;
    save.set_macro_id("count");
    save.set_is_save(true);
    // A save writes the macro's current values to the file; after the run, n is 2.
    ASSERT_EQ(host_.Request(MT_SAVE_OR_RESTORE_VORNUI_ATTR, save), 0);
    const std::string store = engine_.DataFolder() + "Talven/MorvaneVars.ini";
    EXPECT_NE(test::ReadFileText(store).find("n=2"), std::string::npos) << test::ReadFileText(store);

    // A restore brings back the macro's own value, not what the file holds, and saves it.
    std::ofstream(store, std::ios::trunc) << "[count]\nn=7\n";
    save.set_is_save(false);
    ASSERT_EQ(host_.Request(MT_SAVE_OR_RESTORE_VORNUI_ATTR, save), 0);
    // The restore puts back the `@var` default, 1, and rewrites the file with only that section.
    EXPECT_EQ(test::ReadFileText(store), "[count]\nn=1\n");
    // A total of 4 notices is the second run's start and end.
    runAndWait(4);
    const std::string log = engine_.LogText();
    // Both runs logged 1: the restore undid the `set n 2` of the first run, and the 7 from the
    // file was never used.
    EXPECT_EQ(Occurrences(log, "n is 1"), 2u) << log;
    EXPECT_EQ(log.find("n is 7"), std::string::npos) << log;
    save.set_macro_id("nobody");
    EXPECT_EQ(host_.Request(MT_SAVE_OR_RESTORE_VORNUI_ATTR, save), Morvane::kResultUnknownMacro);
}

TEST_F(EngineTest, AUserVariableFileThatCannotBeWrittenFailsTheSaveKeepsItAndTellsTheHost)
{
    AddText("count.txt", "@id count\n@name Counter\n@var n = 1\nlog n is $n\n");
    const std::string store = engine_.DataFolder() + "Talven/MorvaneVars.ini";
    std::filesystem::create_directories(engine_.DataFolder() + "Talven");
    std::ofstream(store) << "[count]\nn=5\n";
    // Read-only for the owner, so the engine's save cannot write the file.
    std::filesystem::permissions(store, std::filesystem::perms::owner_read);
    _SaveOrRestroeVornUIAttr_R save;
    save.set_macro_id("count");
    save.set_is_save(true);
    // The save fails, and the file keeps its earlier content untouched.
    EXPECT_EQ(host_.Request(MT_SAVE_OR_RESTORE_VORNUI_ATTR, save), Morvane::kResultFailed);
    EXPECT_EQ(test::ReadFileText(store), "[count]\nn=5\n");
    // The user hears of it in the host's window, not only in the engine's log.
    ASSERT_TRUE(WaitUntil([&] { return !host_.Tips().empty(); }));
    EXPECT_EQ(host_.Tips(), std::vector<std::string> {"Counter: the values could not be saved in " + store});
    EXPECT_NE(engine_.LogText().find("cannot save the user variables of count in " + store), std::string::npos);
}

TEST_F(EngineTest, TranscriptHasALinePerMessageWithoutTheSessionKey)
{
    AddText("t.txt", "@id t\nlog x\n");
    ASSERT_EQ(host_.Request(MT_RUN_MACRO, ForMacro<_RunMacro_R>("t")), 0);
    ASSERT_EQ(host_.WaitForNotices(2).size(), 2u);
    const std::string transcript = test::ReadFileText(engine_.TranscriptPath());
    // The registration's private key shows as "(hidden)", and 123 is the stop-all hotkey sent in
    // SetUp.
    for (const char* expected : {
             R"j({"dir":"in","type":1,"name":"MT_REGISTER")j",
             R"j("private_key":"(hidden)")j",
             R"j({"dir":"out","type":1,"name":"MT_REGISTER")j",
             R"j({"dir":"in","type":10,"name":"MT_ENABLE_HOTKEY")j",
             R"j("message":{"hotkey_type":4,"stop_all_hotkey":123})j",
             R"j({"dir":"in","type":4,"name":"MT_ADD_MACRO")j",
             R"j({"dir":"in","type":3,"name":"MT_RUN_MACRO")j",
             R"j("message":{"macro_id":"t"})j",
             R"j({"dir":"out","type":15,"name":"MT_BEGIN_CONFIRM")j",
             R"j("message":{"confirm_result":true})j",
             R"j({"dir":"out","type":16,"name":"MT_NOTICE_MACRO_STATUS")j",
         })
        EXPECT_NE(transcript.find(expected), std::string::npos) << expected << "\n" << transcript;
    // The transcript holds one line per message, so at least 12 newlines show at least that many
    // messages in and out.
    std::size_t lines = 0;
    for (char c : transcript)
        lines += c == '\n';
    EXPECT_GE(lines, 12u);
}

TEST_F(EngineTest, TheEngineEndsOnlyWhenNoHostIsLeft)
{
    // Hosts find the engine through this address block; it exists while the engine serves.
    ASSERT_TRUE(ipctest::SharedObjectExists(engine_.AddressBlockName()));
    AddText("loop.txt", "@id loop\nrepeat\n  delay 10\nend\n");
    // Releasing the verify key is how the launching host is shown to have gone.
    engine_.ReleaseVerifyKey();
    // The launching host has gone, but a registered one is left, and one that comes later
    // keeps the engine too.
    RawHost later;
    ASSERT_EQ(later.Register(engine_.HostId()), 0);
    host_.Unregister();
    // Gives the engine time to end if it would. Wait(0ms) only checks whether the process is still
    // running.
    std::this_thread::sleep_for(300ms);
    EXPECT_FALSE(engine_.Process().Wait(0ms));
    _EnableHotkey_R hotkeys;
    hotkeys.set_hotkey_type(4);
    // The engine still serves the host that registered after the launch.
    EXPECT_EQ(later.Request(MT_ENABLE_HOTKEY, hotkeys), 0);

    later.Unregister();
    // Whoever looks for the engine from now on finds none.
    EXPECT_TRUE(WaitUntil([&] { return !ipctest::SharedObjectExists(engine_.AddressBlockName()); }, 1s));
    EXPECT_EQ(engine_.Process().Wait(10s), std::optional<int>(0));
}

TEST(EngineStartTest, TheTestBuildRefusesOneRegistrationWhenToldTo)
{
    test::ScratchFolder marker;
    const std::string flag = marker.Write("refuse", "");
    // In the TestHooks build, the engine refuses one registration while the flag file exists and
    // removes the file, so the next registration succeeds.
    EngineUnderTest engine({"MORVANE_REFUSE_REGISTER=" + flag}, EngineUnderTest::Build::TestHooks);
    ASSERT_TRUE(engine.Start());
    RawHost first;
    EXPECT_EQ(first.Register(engine.HostId()), Morvane::kResultRefused);
    EXPECT_FALSE(fs::exists(flag));
    RawHost second;
    EXPECT_EQ(second.Register(engine.HostId()), 0);
    // The registered host learns the engine's process id, which must match the spawned process.
    EXPECT_EQ(second.EngineProcessId(), engine.Process().Id());
}

TEST(EngineStartTest, TheShippedEngineHasNoSwitchToRefuseRegistrations)
{
    test::ScratchFolder marker;
    const std::string flag = marker.Write("refuse", "");
    // The same variable on the default build: the registration is accepted and the flag file is
    // left in place.
    EngineUnderTest engine({"MORVANE_REFUSE_REGISTER=" + flag});
    ASSERT_TRUE(engine.Start());
    RawHost host;
    EXPECT_EQ(host.Register(engine.HostId()), 0);
    EXPECT_TRUE(fs::exists(flag));
}

TEST(EngineStartTest, TheQueueOfAKilledEngineGoesWithItsAddressBlock)
{
    EngineUnderTest engine;
    ASSERT_TRUE(engine.Start());
    // The address block is read and parsed first, to learn the queue's name before the engine
    // dies.
    std::uint8_t block[Common::kServerAddressSize];
    Common::CServerAddress killed;
    ASSERT_TRUE(Common::ReadServerAddress(engine.HostId(), block) && killed.Parse(block));
    // Terminate gives the engine no chance to clean up, so its queue is left behind.
    ASSERT_TRUE(engine.Process().Terminate());
    engine.Process().Wait(5s);
    ASSERT_TRUE(ipctest::SharedObjectExists(killed.queueName));

    // A new start finds the queue the killed engine left and removes it.
    ASSERT_TRUE(engine.Start());
    EXPECT_FALSE(ipctest::SharedObjectExists(killed.queueName));
}

TEST(EngineStartTest, ASecondEngineOfTheSameInstanceEndsAtOnce)
{
    EngineUnderTest engine;
    ASSERT_TRUE(engine.Start());
    // A second engine is started directly with the running one's host id and an arbitrary key.
    auto second = plat::Process::Spawn(std::string(TALVEN_BINARY_DIR) + "/bin/Morvane.exe",
                                       {"--host_id", std::to_string(engine.HostId()), "--verify_key", "any"});
    ASSERT_TRUE(second);
    // It ends at once with status 3, and the first engine's address block stays in place.
    EXPECT_EQ(second->Wait(10s), std::optional<int>(3));
    EXPECT_TRUE(ipctest::SharedObjectExists(engine.AddressBlockName()));
}

}  // namespace
