/*
 * Drives CMacroHelper against a FakeEngine registered under the same per-process host id, with the
 * runner launch and termination replaced by counting lambdas. Each test starts the helper, which
 * registers and enables hotkeys before it accepts operations. It then checks the packets the fake
 * engine recorded, with their types, wait flags and deciphered bodies, and the helper's own state.
 * The launch and termination counts show the single retry after a failed launch or registration.
 * Fake-engine hooks and engine-side requests test the host's answers, notices and its watch on the
 * engine process.
 */
#include <gtest/gtest.h>

#include <atomic>
#include <chrono>
#include <optional>
#include <thread>

#include "FakeEngine.h"
#include "engine/MacroHelper.h"
#include "engine/MessageTypes.h"
#include "ipc/IpcCodes.h"
#include "plat/sys/Process.h"
#include "plat/sys/Resources.h"

namespace {

using namespace VornProto;
using enginetest::FakeEngine;
using VornClient::CMacroHelper;

constexpr std::uint32_t kStopAll = 0x0002007B;  // Ctrl+F12

class MacroHelperTest : public ::testing::Test {
protected:
    // Members are built in declaration order, so the engine and its address block exist before the
    // helper is made, and the helper is destroyed before the engine.
    MacroHelperTest() : hostId_(enginetest::UniqueHostId()), engine_(hostId_), helper_(hostId_)
    {
        // The launch lambda counts every attempt and returns launchWorks_; the terminate lambda
        // counts each ending of an engine.
        helper_.SetRunner({[this] {
                               ++launches_;
                               return launchWorks_;
                           },
                           [this] { ++terminations_; }});
    }

    // Queues one add answer per record before adding that many files, so the i-th add receives the
    // i-th record.
    void StartAndAdd(std::vector<_MacroInfo> records)
    {
        ASSERT_TRUE(helper_.Start(3, kStopAll));
        for (auto& record : records)
            engine_.QueueAddAnswer(record);
        for (std::size_t i = 0; i < records.size(); ++i)
            ASSERT_TRUE(helper_.AddMacro("/tmp/Mac" + std::to_string(i) + ".tmp", true));
    }

    // A record with fixed hotkeys (begin 0x70, pause 0x71 with modifier 2, stop 0x72) and settings
    // UI type 2, which later tests compare against.
    static _MacroInfo Record(const std::string& id, std::uint32_t width, std::uint32_t height)
    {
        _MacroInfo info;
        info.set_macro_id(id);
        info.set_enable(true);
        info.set_vornui_width(width);
        info.set_vornui_height(height);
        info.set_begin_hotkey(0x70);
        info.set_pause_hotkey(0x71);
        info.set_pause_hotkey_mod(2);
        info.set_stop_hotkey(0x72);
        info.set_setup_ui_type(2);
        return info;
    }

    std::uint32_t hostId_;
    FakeEngine engine_;
    CMacroHelper helper_;
    std::atomic<int> launches_ {0};
    std::atomic<int> terminations_ {0};
    bool launchWorks_ = true;
};

TEST_F(MacroHelperTest, StartRegistersEnablesHotkeysAndAddsInOrder)
{
    ASSERT_TRUE(helper_.Start(3, kStopAll));
    EXPECT_TRUE(helper_.IsStarted());
    EXPECT_EQ(helper_.HotkeyMode(), 3);
    EXPECT_EQ(launches_, 1);
    EXPECT_EQ(terminations_, 0);

    ASSERT_TRUE(helper_.AddMacro("/tmp/talven-1/Mac1.tmp", true));
    ASSERT_TRUE(helper_.AddMacro("/tmp/abc.Qx/Mac2.txt", false));

    const auto received = engine_.Received();
    // Registration is not recorded, so the hotkey enabling comes first and the two adds follow in
    // call order.
    ASSERT_EQ(engine_.ReceivedTypes(), (std::vector<std::uint8_t> {MT_ENABLE_HOTKEY, MT_ADD_MACRO, MT_ADD_MACRO}));
    for (const auto& packet : received)
        EXPECT_EQ(packet.flags & Common::PACK_FLAG_WAIT, Common::PACK_FLAG_WAIT);
    const auto& enable = received[0].As<_EnableHotkey_R>();
    EXPECT_EQ(enable.hotkey_type(), 3);
    EXPECT_EQ(enable.stop_all_hotkey(), kStopAll);
    const auto& first = received[1].As<_AddMacro_R>();
    EXPECT_EQ(first.macro_run_data().file_name(), "/tmp/talven-1/Mac1.tmp");
    // The encoded flag true gives MDT_FILE_CODE; false gives MDT_FILE_TEXT, checked on the second
    // add.
    EXPECT_EQ(first.macro_run_data().macro_data_type(), MDT_FILE_CODE);
    EXPECT_FALSE(first.has_macro_info());
    EXPECT_EQ(received[2].As<_AddMacro_R>().macro_run_data().macro_data_type(), MDT_FILE_TEXT);

    ASSERT_EQ(helper_.Macros().size(), 2u);
    // With no queued answers the fake engine names each macro after its file, so the ids are the
    // file names.
    EXPECT_EQ(helper_.Macros()[0].macro_id, "Mac1.tmp");
    EXPECT_EQ(helper_.Macros()[1].macro_id, "Mac2.txt");
}

TEST_F(MacroHelperTest, RefusedRegistrationEndsTheEngineAndTriesOnceMore)
{
    // One refused registration: the first engine is ended and the second launch registers, so
    // Start still succeeds.
    engine_.RefuseRegistrations(1);
    EXPECT_TRUE(helper_.Start(4, kStopAll));
    EXPECT_EQ(launches_, 2);
    EXPECT_EQ(terminations_, 1);
}

TEST_F(MacroHelperTest, StartFailsAfterTwoAttemptsAndLeavesEverythingUnsent)
{
    // Both attempts refused: two launches, only the first engine ended, and every later operation
    // fails without sending anything.
    engine_.RefuseRegistrations(2);
    EXPECT_FALSE(helper_.Start(4, kStopAll));
    EXPECT_EQ(launches_, 2);
    EXPECT_EQ(terminations_, 1);
    EXPECT_FALSE(helper_.IsStarted());
    EXPECT_FALSE(helper_.RunMacro("m"));
    EXPECT_FALSE(helper_.StopMacro("m", 0));
    EXPECT_FALSE(helper_.AddMacro("/tmp/Mac1.tmp", true));
    EXPECT_TRUE(engine_.Received().empty());
}

TEST_F(MacroHelperTest, MissingRunnerFailsWithoutTalkingToAnyEngine)
{
    // A launch that fails both times never gets to registration, so the engine receives nothing.
    launchWorks_ = false;
    EXPECT_FALSE(helper_.Start(4, kStopAll));
    EXPECT_EQ(launches_, 2);
    EXPECT_TRUE(engine_.Received().empty());
}

TEST_F(MacroHelperTest, RefusedHotkeysFailTheStart)
{
    // A refused hotkey enabling fails Start without a second launch.
    engine_.SetResult(MT_ENABLE_HOTKEY, 1);
    EXPECT_FALSE(helper_.Start(2, kStopAll));
    EXPECT_FALSE(helper_.IsStarted());
    EXPECT_EQ(launches_, 1);
}

TEST_F(MacroHelperTest, EngineIsNotConfirmedBeforeTheStartHasFinished)
{
    std::optional<bool> duringStart;
    // The hook runs on the engine's receiving thread while Start still waits for the hotkey
    // answer, so this confirmation request is answered during the start.
    engine_.BeforeAnswer(MT_ENABLE_HOTKEY, [&] {
        _BeginConfirm_R ask;
        ask.set_macro_id("m");
        Common::CMsgPack answer;
        _BeginConfirm_A confirm;
        if (engine_.RequestHost(MT_BEGIN_CONFIRM, ask, answer) == Common::IPC_OK &&
            answer.ParseFrom(confirm, engine_.SessionKey()))
            duringStart = confirm.confirm_result();
    });
    ASSERT_TRUE(helper_.Start(4, kStopAll));
    ASSERT_TRUE(duringStart.has_value());
    // During the start the host answers false; once Start has returned the same request gets true.
    EXPECT_FALSE(*duringStart);

    _BeginConfirm_R ask;
    Common::CMsgPack answer;
    ASSERT_EQ(engine_.RequestHost(MT_BEGIN_CONFIRM, ask, answer), Common::IPC_OK);
    // The answer carries the answer flag and the request's type.
    EXPECT_TRUE(answer.header.flags & Common::PACK_FLAG_ANSWER);
    EXPECT_EQ(answer.header.type, MT_BEGIN_CONFIRM);
    _BeginConfirm_A confirm;
    ASSERT_TRUE(answer.ParseFrom(confirm, engine_.SessionKey()));
    EXPECT_TRUE(confirm.confirm_result());
}

TEST_F(MacroHelperTest, NoticesReachTheirCallbacksAndAreAnsweredEmpty)
{
    std::vector<std::pair<std::string, int>> statuses;
    std::vector<std::string> tipsSeen;
    helper_.SetEngineNoticeCallbacks([&](const std::string& id, int status) { statuses.emplace_back(id, status); },
                                     [&](const std::string& tip) { tipsSeen.push_back(tip); });
    ASSERT_TRUE(helper_.Start(4, kStopAll));
    _NoticeMacroStatus_R notice;
    notice.set_macro_id("m");
    notice.set_macro_status(1);
    _UpdateTaskbarMacroTips_R tips;
    tips.set_sztips("running");
    for (const auto& [type, message] : {std::pair<std::uint8_t, const google::protobuf::Message*> {MT_NOTICE_MACRO_STATUS, &notice},
                                        {MT_UPDATE_TASKBAR_MACRO_TIPS, &tips}}) {
        Common::CMsgPack answer;
        ASSERT_EQ(engine_.RequestHost(type, *message, answer), Common::IPC_OK);
        EXPECT_EQ(answer.header.type, type);
        EXPECT_EQ(answer.header.result, 0);
        // A total length of 0 shows that both answers carry no payload.
        EXPECT_EQ(answer.header.total_length, 0u);
    }
    // The callbacks run before the answer goes out.
    EXPECT_EQ(statuses, (std::vector<std::pair<std::string, int>>{{"m", 1}}));
    EXPECT_EQ(tipsSeen, std::vector<std::string>{"running"});
}

TEST_F(MacroHelperTest, EachOperationSendsItsRequest)
{
    ASSERT_TRUE(helper_.Start(4, kStopAll));
    struct Case {
        const char* name;
        std::function<bool()> call;
        std::uint8_t type;
        std::function<void(const enginetest::ReceivedPacket&)> check;
    };
    // Each case must send exactly one packet of its type with result 0, then fail when the engine
    // answers the same call with result 3.
    const Case cases[] = {
        {"run", [&] { return helper_.RunMacro("m1"); }, MT_RUN_MACRO,
         [](const auto& p) { EXPECT_EQ(p.template As<_RunMacro_R>().macro_id(), "m1"); }},
        {"stop", [&] { return helper_.StopMacro("m1", 0); }, MT_STOP_MACRO,
         [](const auto& p) {
             const auto& stop = p.template As<_StopMacro_R>();
             EXPECT_EQ(stop.macro_id(), "m1");
             EXPECT_TRUE(stop.has_thread_id());
             EXPECT_EQ(stop.thread_id(), 0u);
         }},
        {"stop all with settings threads", [&] { return helper_.StopMacro("m1", 1); }, MT_STOP_ALL_MACRO,
         [](const auto& p) { EXPECT_TRUE(p.template As<_StopAllMacro_R>().include_vornui_threads()); }},
        {"stop all", [&] { return helper_.StopMacro("m1", 2); }, MT_STOP_ALL_MACRO,
         [](const auto& p) {
             EXPECT_TRUE(p.template As<_StopAllMacro_R>().has_include_vornui_threads());
             EXPECT_FALSE(p.template As<_StopAllMacro_R>().include_vornui_threads());
         }},
        {"show settings", [&] { return helper_.ShowSetupWindow("m1", 0x80000123u, 0, 0, 0, 0); },
         MT_SHOW_SETUP_WINDOW,
         [](const auto& p) {
             const auto& show = p.template As<_ShowSetupWindow_R>();
             // 0x80000123 is carried in a signed 32-bit field, so the cast gives back the same bit
             // pattern.
             EXPECT_EQ(show.hwnd(), static_cast<std::int32_t>(0x80000123u));
             EXPECT_EQ(show.macro_id(), "m1");
             EXPECT_TRUE(show.has_left() && show.has_bottom());
             // The column titles and prompt are resource strings 106 to 108.
             EXPECT_EQ(show.list_column_1(), plat::res::LoadString(106));
             EXPECT_EQ(show.list_column_2(), plat::res::LoadString(107));
             EXPECT_EQ(show.no_user_var_prompt(), plat::res::LoadString(108));
             EXPECT_FALSE(show.list_column_1().empty());
             EXPECT_TRUE(show.has_debug());
             EXPECT_FALSE(show.debug());
         }},
        {"flip", [&] { return helper_.FlipMacroState("m1"); }, MT_FLIP_MACRO_STATE,
         [](const auto& p) { EXPECT_EQ(p.template As<_FlipMacroState_R>().macro_id(), "m1"); }},
        {"save", [&] { return helper_.SaveOrRestroeVornUIAttr("m1", true); }, MT_SAVE_OR_RESTORE_VORNUI_ATTR,
         [](const auto& p) { EXPECT_TRUE(p.template As<_SaveOrRestroeVornUIAttr_R>().is_save()); }},
        {"beep", [&] { return helper_.SetBeep(true); }, MT_SET_BEEP,
         [](const auto& p) { EXPECT_TRUE(p.template As<_SetBeep_R>().is_eable()); }},
        {"hotkeys", [&] { return helper_.EnableHotkey(1, 0x7B); }, MT_ENABLE_HOTKEY,
         [](const auto& p) { EXPECT_EQ(p.template As<_EnableHotkey_R>().hotkey_type(), 1); }},
        {"host exit", [&] { return helper_.NotifyHostExit(); }, MT_HOST_EXIT,
         [](const auto& p) { EXPECT_EQ(p.payloadSize, 0u); }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        const std::size_t before = engine_.Received().size();
        EXPECT_TRUE(c.call());
        const auto received = engine_.Received();
        ASSERT_EQ(received.size(), before + 1);
        EXPECT_EQ(received.back().type, c.type);
        // A non-empty payload must have deciphered into a body; the host exit case sends none.
        if (received.back().payloadSize > 0) {
            ASSERT_NE(received.back().body, nullptr);
        }
        c.check(received.back());

        // Reset afterwards so the next case starts with an engine that accepts.
        engine_.SetResult(c.type, 3);
        EXPECT_FALSE(c.call()) << "a refusal must fail the operation";
        engine_.SetResult(c.type, 0);
    }
}

TEST_F(MacroHelperTest, HotkeyChangesArePostedWithEnableAndAlterFlag29)
{
    StartAndAdd({Record("m1", 100, 100)});
    const std::size_t before = engine_.Received().size();
    // Pause key 0x71 with modifier 2 in the upper 16 bits, the values the record holds.
    const std::uint32_t pause = 0x71 | 2u << 16;
    // Values equal to the stored record, or an unknown id, send nothing and return false.
    EXPECT_FALSE(helper_.SetMacroHotkeys(0x70, pause, 0x72, "m1")) << "nothing changed";
    EXPECT_FALSE(helper_.SetMacroHotkeys(0x70, pause, 0x73, "nobody"));

    const std::uint32_t stop = 0x73 | 5u << 16;
    EXPECT_TRUE(helper_.SetMacroHotkeys(0x70, pause, stop, "m1"));
    // The change is posted without waiting, so the call can return before the engine has recorded
    // it.
    ASSERT_TRUE(engine_.WaitForPackets(before + 1));
    const auto received = engine_.Received();
    ASSERT_EQ(received.size(), before + 1);
    EXPECT_EQ(received.back().type, MT_SET_MACRO);
    EXPECT_EQ(received.back().flags & Common::PACK_FLAG_WAIT, 0) << "posted, not requested";
    const auto& info = received.back().As<_SetMacro_R>().macro_info();
    // Only enable and the hotkey fields are set, with alter flag 29; the stop value 0x73 | 5 << 16
    // is split into key 0x73 and modifier 5.
    EXPECT_EQ(info.alter_flag(), 29u);
    EXPECT_EQ(info.macro_id(), "m1");
    EXPECT_TRUE(info.has_enable() && info.enable());
    EXPECT_EQ(info.begin_hotkey(), 0x70u);
    EXPECT_EQ(info.pause_hotkey_mod(), 2u);
    EXPECT_EQ(info.stop_hotkey(), 0x73u);
    EXPECT_EQ(info.stop_hotkey_mod(), 5u);
    EXPECT_FALSE(info.has_vornui_width() || info.has_macro_name() || info.has_run_speed());

    VornClient::MacroRecord stored;
    ASSERT_TRUE(helper_.FindMacro("m1", stored));
    EXPECT_EQ(stored.stop_hotkey, 0x72) << "the stored record stays as the engine sent it";
}

TEST_F(MacroHelperTest, RecordsAndTheSettingsArea)
{
    ASSERT_TRUE(helper_.Start(4, kStopAll));
    const auto empty = helper_.GetSetupWindowSize();
    // With no macros the settings area is 0, 0, 605, 246.
    EXPECT_EQ(std::tie(empty.left, empty.top, empty.right, empty.bottom), std::make_tuple(0, 0, 605, 246));

    auto wide = Record("wide", 700, 200);
    wide.set_begin_hotkey(0x12345);  // cut to 16 bits
    wide.set_macro_name("\xc4\xa3\xca\xbd");
    engine_.QueueAddAnswer(wide);
    engine_.QueueAddAnswer(Record("tall", 300, 400));
    // A width of 0x80000000 is beyond int, and the area's right edge comes out as the int maximum.
    engine_.QueueAddAnswer(Record("huge", 0x80000000u, 1));
    for (int i = 0; i < 3; ++i)
        ASSERT_TRUE(helper_.AddMacro("/tmp/Mac.tmp", true));

    const auto size = helper_.GetSetupWindowSize();
    EXPECT_EQ(size.right, std::numeric_limits<int>::max());
    // The bottom is the tallest record, 400 from tall.
    EXPECT_EQ(size.bottom, 400);

    VornClient::MacroRecord record;
    ASSERT_TRUE(helper_.FindMacro("wide", record));
    // 0x12345 keeps its low 16 bits, 0x2345.
    EXPECT_EQ(record.begin_hotkey, 0x2345);
    EXPECT_EQ(record.macro_name, "\xc4\xa3\xca\xbd");
    EXPECT_EQ(record.enable, 1u);
    EXPECT_EQ(record.alter_flags, 0u);
    // Ids are matched case-sensitively.
    EXPECT_FALSE(helper_.FindMacro("Wide", record));
    EXPECT_EQ(helper_.GetSetupUiType("tall"), 2);
    // An unknown id gives -1.
    EXPECT_EQ(helper_.GetSetupUiType("none"), -1);
}

TEST_F(MacroHelperTest, AddAnswersWithoutOrWithBadPayload)
{
    ASSERT_TRUE(helper_.Start(4, kStopAll));
    // An answer without a payload still counts as success and stores a record with an empty id.
    engine_.QueueRawAddAnswer("");
    ASSERT_TRUE(helper_.AddMacro("/tmp/Mac.tmp", true)) << "no payload: an empty record";
    ASSERT_EQ(helper_.Macros().size(), 1u);
    EXPECT_EQ(helper_.Macros()[0].macro_id, "");

    engine_.QueueRawAddAnswer("1234567");  // not a DES length
    EXPECT_FALSE(helper_.AddMacro("/tmp/Mac.tmp", true));
    // A non-zero result also fails the add, and neither failure stores a record.
    engine_.SetResult(MT_ADD_MACRO, 9);
    EXPECT_FALSE(helper_.AddMacro("/tmp/Mac.tmp", true));
    EXPECT_EQ(helper_.Macros().size(), 1u);
}

TEST_F(MacroHelperTest, AnEngineThatDiesBeforeItAnswersTheRegistrationFailsItAndIsNoNews)
{
    // The host is told to watch this sleep process through the address block and the registration
    // answer.
    auto engineProcess = plat::Process::Spawn("/usr/bin/sleep", std::vector<std::string> {"30"});
    ASSERT_TRUE(engineProcess);
    engine_.SetProcessId(engineProcess->Id());
    std::atomic<int> ended {0};
    helper_.SetEngineEndedCallback([&] { ++ended; });
    // The answer comes well within the time limit, but from an engine that has died: only
    // a host that watches the engine from before its answer knows better than to take it.
    engine_.BeforeAnswer(MT_REGISTER, [&] {
        // Terminates, then waits 500 ms so the process has ended before the registration answer
        // leaves.
        engineProcess->Terminate();
        std::this_thread::sleep_for(std::chrono::milliseconds(500));
    });
    EXPECT_FALSE(helper_.Start(4, kStopAll));
    EXPECT_EQ(launches_, 2) << "the start tries once more";
    EXPECT_EQ(ended, 0) << "an engine never registered with is not the host's to lose";
    // Reaps the terminated process.
    engineProcess->Wait();
}

TEST_F(MacroHelperTest, EngineEndIsReportedAndLaterRequestsFailAtOnce)
{
    auto engineProcess = plat::Process::Spawn("/usr/bin/sleep", std::vector<std::string> {"30"});
    ASSERT_TRUE(engineProcess);
    engine_.SetProcessId(engineProcess->Id());
    std::atomic<int> ended {0};
    helper_.SetEngineEndedCallback([&] { ++ended; });
    ASSERT_TRUE(helper_.Start(4, kStopAll));

    // Reaped only after the end was seen: a reaped process can no longer be watched.
    ASSERT_TRUE(engineProcess->Terminate());
    // Polls up to 1000 times 10 ms, about 10 s, for the ended callback.
    for (int i = 0; i < 1000 && ended == 0; ++i)
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    EXPECT_EQ(ended, 1);
    engineProcess->Wait();

    const std::size_t before = engine_.Received().size();
    // Once the end is seen the helper has nowhere to send, so the call fails at once.
    EXPECT_FALSE(helper_.RunMacro("m1"));
    EXPECT_EQ(engine_.Received().size(), before) << "no destination: nothing sent, nothing awaited";
}

TEST_F(MacroHelperTest, ShutdownPostsUnregister)
{
    {
        // A second helper in its own scope; leaving the scope destroys it, which posts the
        // unregistration.
        CMacroHelper helper(hostId_);
        helper.SetRunner({[] { return true; }, [] {}});
        ASSERT_TRUE(helper.Start(4, kStopAll));
    }
    // Posted, so the test waits for it: hotkey enabling first, then the unregistration with no
    // payload and no wait flag.
    ASSERT_TRUE(engine_.WaitForPackets(2));
    const auto received = engine_.Received();
    ASSERT_EQ(received.size(), 2u);
    EXPECT_EQ(received[1].type, MT_UNREGISTER);
    EXPECT_EQ(received[1].payloadSize, 0u);
    EXPECT_EQ(received[1].flags & Common::PACK_FLAG_WAIT, 0);
}

}  // namespace
