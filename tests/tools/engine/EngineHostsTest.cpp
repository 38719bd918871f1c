// Several hosts on one engine: each host's macros, its runs and the engine's requests about
// them are its own, and hosts come and go while the others work on.
#include <gtest/gtest.h>

#include <algorithm>
#include <thread>

#include "EngineCodes.h"
#include "EngineTestSupport.h"
#include "engine/MessageTypes.h"

namespace {

using namespace enginetest;
using namespace VornProto;

class EngineHostsTest : public ::testing::Test {
protected:
    void SetUp() override { ASSERT_TRUE(engine_.Start()) << "the engine did not signal its ready event"; }

    // Registers `host` and enables its hotkeys.
    void Join(RawHost& host)
    {
        ASSERT_EQ(host.Register(engine_.HostId()), 0);
        _EnableHotkey_R hotkeys;
        hotkeys.set_hotkey_type(4);
        ASSERT_EQ(host.Request(MT_ENABLE_HOTKEY, hotkeys), 0);
    }

    void Add(RawHost& host, const std::string& file, const std::string& text)
    {
        ASSERT_EQ(host.AddMacro(engine_.Scratch().Write(file, text), MDT_FILE_TEXT), 0) << engine_.LogText();
    }

    EngineUnderTest engine_;
};

TEST_F(EngineHostsTest, EachHostGetsExactlyTheRequestsAboutItsOwnRuns)
{
    RawHost a, b;
    Join(a);
    Join(b);
    // The same macro id in both hosts: two macros, one per host.
    Add(a, "a.txt", "@id shared\nrepeat 2\n  tip from a\n  delay 30\nend\n");
    Add(b, "b.txt", "@id shared\nrepeat 2\n  tip from b\n  delay 30\nend\n");
    ASSERT_EQ(a.Request(MT_RUN_MACRO, ForMacro<_RunMacro_R>("shared")), 0);
    ASSERT_EQ(b.Request(MT_RUN_MACRO, ForMacro<_RunMacro_R>("shared")), 0);

    const auto ofA = a.WaitForNotices(2), ofB = b.WaitForNotices(2);
    ASSERT_EQ(Statuses(ofA), (std::vector<int> {kStarted, kEnded}));
    ASSERT_EQ(Statuses(ofB), (std::vector<int> {kStarted, kEnded}));
    EXPECT_EQ(ofA[0].runId, ofA[1].runId);
    EXPECT_EQ(ofB[0].runId, ofB[1].runId);
    EXPECT_NE(ofA[0].runId, ofB[0].runId);
    EXPECT_EQ(a.Confirmations(), std::vector<std::string> {"shared"});
    EXPECT_EQ(b.Confirmations(), std::vector<std::string> {"shared"});
    ASSERT_TRUE(WaitUntil([&] { return a.Tips().size() == 2 && b.Tips().size() == 2; }));
    EXPECT_EQ(a.Tips(), (std::vector<std::string> {"from a", "from a"}));
    EXPECT_EQ(b.Tips(), (std::vector<std::string> {"from b", "from b"}));
}

TEST_F(EngineHostsTest, AHostsStopAllAndLeavingStopOnlyItsOwnMacros)
{
    RawHost a, b;
    Join(a);
    Join(b);
    Add(a, "loop.txt", "@id loop\nrepeat\n  delay 20\nend\n");
    Add(b, "other.txt", "@id other\nlog other\n");
    ASSERT_EQ(a.Request(MT_RUN_MACRO, ForMacro<_RunMacro_R>("loop")), 0);
    ASSERT_EQ(a.WaitForNotices(1).size(), 1u);

    // b neither sees a's macro nor stops it.
    EXPECT_EQ(b.Request(MT_RUN_MACRO, ForMacro<_RunMacro_R>("loop")), Morvane::kResultUnknownMacro);
    for (const bool withSettingsThreads : {true, false}) {
        _StopAllMacro_R all;
        all.set_include_vornui_threads(withSettingsThreads);
        EXPECT_EQ(b.Request(MT_STOP_ALL_MACRO, all), 0);
    }
    EXPECT_EQ(b.RequestEmpty(MT_HOST_EXIT), 0);
    const auto flip = ForMacro<_FlipMacroState_R>("loop");
    EXPECT_EQ(a.Request(MT_FLIP_MACRO_STATE, flip), 0);
    EXPECT_EQ(a.Request(MT_FLIP_MACRO_STATE, flip), 0);

    EXPECT_EQ(a.RequestEmpty(MT_HOST_EXIT), 0);
    EXPECT_EQ(Statuses(a.WaitForNotices(4)), (std::vector<int> {kStarted, kPaused, kContinued, kEnded}));
    EXPECT_TRUE(b.WaitForNotices(1, 0ms).empty());
}

TEST_F(EngineHostsTest, AHotkeyTwoHostsChooseIsTheFirstHostsAndTheOtherHearsItHasNone)
{
    RawHost first, second;
    Join(first);
    Join(second);
    const std::string counter = engine_.Scratch().Write("counter.txt", "@id counter\n@begin F9\n@pause Ctrl+F9\nlog tick\n");
    _MacroInfo ofFirst, ofSecond;
    ASSERT_EQ(first.AddMacro(counter, MDT_FILE_TEXT, &ofFirst), 0);
    ASSERT_EQ(second.AddMacro(engine_.Scratch().Write("second.txt", "@id counter\n@begin F9\n@pause Ctrl+F9\n@stop F8\n"),
                              MDT_FILE_TEXT, &ofSecond),
              0);
    EXPECT_EQ(std::make_pair(ofFirst.begin_hotkey(), ofFirst.begin_hotkey_mod()), std::make_pair(0x78u, 0u));
    EXPECT_EQ(std::make_pair(ofFirst.pause_hotkey(), ofFirst.pause_hotkey_mod()), std::make_pair(0x78u, 2u));
    EXPECT_EQ(std::make_pair(ofSecond.begin_hotkey(), ofSecond.begin_hotkey_mod()), std::make_pair(0u, 0u));
    EXPECT_EQ(std::make_pair(ofSecond.pause_hotkey(), ofSecond.pause_hotkey_mod()), std::make_pair(0u, 0u));
    // A key nobody else holds is the second host's.
    EXPECT_EQ(ofSecond.stop_hotkey(), 0x77u);

    // Once the first host has gone, the key is free for whoever binds it next.
    first.Unregister();
    ASSERT_TRUE(WaitUntil([&] { return engine_.LogText().find("its macros are stopped") != std::string::npos; }));
    RawHost third;
    Join(third);
    _MacroInfo ofThird;
    ASSERT_EQ(third.AddMacro(counter, MDT_FILE_TEXT, &ofThird), 0);
    EXPECT_EQ(ofThird.begin_hotkey(), 0x78u);
    EXPECT_EQ(ofThird.pause_hotkey(), 0x78u);
}

// The other host is a process of its own, which leaves as a host does, or is killed.
struct Departure {
    const char* name;
    bool killed;
};

class DepartureTest : public EngineHostsTest, public ::testing::WithParamInterface<Departure> {};

TEST_P(DepartureTest, TheHostThatStaysKeepsItsRunAndTheEngineEndsWithTheLastHost)
{
    ChildHost other("stay", engine_.HostId(), engine_.Scratch().Path(),
                    engine_.Scratch().Write("other.txt", "@id other-loop\nrepeat\n  delay 20\nend\n"));
    RawHost stays;
    Join(stays);
    Add(stays, "ticker.txt", "@id ticker\nrepeat\n  tip tick\n  delay 30\nend\n");
    ASSERT_EQ(stays.Request(MT_RUN_MACRO, ForMacro<_RunMacro_R>("ticker")), 0);
    ASSERT_EQ(stays.WaitForNotices(1).size(), 1u);
    // The other host goes once it has answered its run's start notice and is quiet; the
    // fault campaign (EngineFaultTest) kills hosts at any instant.
    ASSERT_TRUE(WaitUntil([&] {
        const auto lines = other.Answered();
        return std::any_of(lines.begin(), lines.end(),
                           [](const std::string& line) { return line.starts_with("16 other-loop 1 "); });
    })) << engine_.LogText();
    std::this_thread::sleep_for(100ms);

    const std::string pid = std::to_string(other.Pid());
    if (GetParam().killed)
        other.Kill();
    else
        EXPECT_EQ(other.Leave(), std::optional<int>(0));
    EXPECT_TRUE(WaitUntil([&] { return engine_.LogText().find("its macros are stopped") != std::string::npos; }))
        << engine_.LogText();
    // The queue a killed host could not remove goes with it.
    if (GetParam().killed)
        EXPECT_NE(engine_.LogText().find("of ended host process " + pid + " is removed"), std::string::npos)
            << engine_.LogText();

    // The run goes on sending its tips, and the host's requests are answered.
    const std::size_t tips = stays.Tips().size();
    EXPECT_TRUE(WaitUntil([&] { return stays.Tips().size() >= tips + 3; }));
    const auto flip = ForMacro<_FlipMacroState_R>("ticker");
    EXPECT_EQ(stays.Request(MT_FLIP_MACRO_STATE, flip), 0);
    EXPECT_EQ(stays.Request(MT_FLIP_MACRO_STATE, flip), 0);
    EXPECT_EQ(Statuses(stays.WaitForNotices(3)), (std::vector<int> {kStarted, kPaused, kContinued}));

    engine_.ReleaseVerifyKey();
    EXPECT_FALSE(engine_.Process().Wait(300ms)) << "the engine ended while a host was registered";
    stays.Unregister();
    EXPECT_TRUE(WaitUntil([&] { return !ipctest::SharedObjectExists(engine_.AddressBlockName()); }, 1s));
    EXPECT_EQ(engine_.Process().Wait(10s), std::optional<int>(0));
}

INSTANTIATE_TEST_SUITE_P(Hosts, DepartureTest,
                         ::testing::Values(Departure {"Leaves", false}, Departure {"IsKilled", true}),
                         [](const auto& info) { return std::string(info.param.name); });

}  // namespace
