// A host in a process of its own, for tests that need more than one host process:
//
// Each gets the name of its own queue after the record file.
//
//   EngineTestHost leave  <host id> <record file> <queue>   registers, unregisters and ends
//   EngineTestHost vanish <host id> <record file> <queue>   registers and ends without unregistering
//   EngineTestHost stay   <host id> <record file> <queue> [<macro file>]
//       registers and enables hotkeys, adds and runs the macro when one is given, and keeps
//       <record file> up to date with what it answered ("15 <macro>", "16 <macro> <status>
//       <run>", "17 <tip>", a line each); once <record file>.leave exists it unregisters
//       and ends.
//   EngineTestHost busy   <host id> <record file> <queue> <macro file>
//       registers, enables hotkeys, adds and runs the macro, then posts messages and sends
//       requests without a pause until it is killed.
//   EngineTestHost hold   <host id> <record file> <queue>
//       registers, then takes the lock of the engine's queue and keeps it until it is killed.
//
// Exit status 0, or 3 when the registration (or adding or running the macro) fails.
#include <cerrno>
#include <chrono>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>

#include "EngineTestSupport.h"
#include "engine/MessageTypes.h"

namespace {

using namespace enginetest;
using namespace VornProto;

constexpr int kFailed = 3;

void WriteRecord(RawHost& host, const std::string& path)
{
    const std::string temporary = path + ".tmp";
    {
        std::ofstream record(temporary, std::ios::trunc);
        for (const std::string& macro : host.Confirmations())
            record << "15 " << macro << "\n";
        for (const RawHost::Notice& notice : host.WaitForNotices(0, std::chrono::milliseconds(0)))
            record << "16 " << notice.macroId << " " << notice.status << " " << notice.runId << "\n";
        for (const std::string& tip : host.Tips())
            record << "17 " << tip << "\n";
    }
    std::filesystem::rename(temporary, path);
}

// Takes the lock of the engine's queue, as a host caught in the middle of a put would have it.
int Hold(RawHost& host)
{
    ipctest::MappedQueue queue(host.EngineQueue());
    pthread_mutex_t* lock = queue.Header() ? &queue.Header()->lock : nullptr;
    if (!lock)
        return kFailed;
    // The last holder may have been killed with it.
    if (::pthread_mutex_lock(lock) == EOWNERDEAD)
        ::pthread_mutex_consistent(lock);
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

// Enables hotkeys, and adds and runs the macro when one is given; false when the engine says no.
bool SetUp(RawHost& host, const char* macroFile)
{
    _EnableHotkey_R hotkeys;
    hotkeys.set_hotkey_type(4);
    if (host.Request(MT_ENABLE_HOTKEY, hotkeys) != 0)
        return false;
    if (!macroFile)
        return true;
    _MacroInfo info;
    if (host.AddMacro(macroFile, MDT_FILE_TEXT, &info) != 0)
        return false;
    _RunMacro_R run;
    run.set_macro_id(info.macro_id());
    return host.Request(MT_RUN_MACRO, run) == 0;
}

int Stay(RawHost& host, const std::string& record, const char* macroFile)
{
    if (!SetUp(host, macroFile))
        return kFailed;
    while (!std::filesystem::exists(record + ".leave")) {
        WriteRecord(host, record);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    WriteRecord(host, record);
    host.Unregister();
    return 0;
}

int Busy(RawHost& host, const char* macroFile)
{
    if (!SetUp(host, macroFile))
        return kFailed;
    // Bursts of posted messages keep the engine's queue busy; the request after each burst
    // keeps a burst from piling up on the last.
    constexpr int kBurst = 8;
    constexpr std::uint8_t kUnserved = 7;
    _SetBeep_R beep;
    for (bool on = false;; on = !on) {
        for (int i = 0; i < kBurst; ++i)
            host.Post(kUnserved, beep);
        beep.set_is_eable(on);
        host.Request(MT_SET_BEEP, beep);
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    const bool usable = (argc == 5 && (mode == "leave" || mode == "vanish" || mode == "stay" || mode == "hold")) ||
                        (argc == 6 && (mode == "stay" || mode == "busy"));
    if (!usable) {
        std::fprintf(stderr,
                     "usage: EngineTestHost leave|vanish|stay|busy|hold <host id> <record file> <queue> [<macro file>]\n");
        return 2;
    }
    RawHost host(argv[4]);
    if (host.Register(static_cast<std::uint32_t>(std::stoul(argv[2]))) != 0)
        return kFailed;
    const char* macroFile = argc > 5 ? argv[5] : nullptr;
    if (mode == "leave")
        host.Unregister();
    else if (mode == "stay")
        return Stay(host, argv[3], macroFile);
    else if (mode == "busy")
        return Busy(host, macroFile);
    else if (mode == "hold")
        return Hold(host);
    return 0;
}
