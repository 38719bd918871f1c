// A host in a process of its own, for tests that need more than one host process:
//
//   EngineTestHost leave  <host id> <record file>   registers, unregisters and ends
//   EngineTestHost vanish <host id> <record file>   registers and ends without unregistering
//   EngineTestHost stay   <host id> <record file> [<macro file>]
//       registers and enables hotkeys, adds and runs the macro when one is given, and keeps
//       <record file> up to date with what it answered ("15 <macro>", "16 <macro> <status>
//       <run>", "17 <tip>", a line each); once <record file>.leave exists it unregisters
//       and ends.
//
// Exit status 0, or 3 when the registration (or adding or running the macro) fails.
#include <chrono>
#include <cstdio>
#include <cstring>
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

int Stay(RawHost& host, const std::string& record, const char* macroFile)
{
    _EnableHotkey_R hotkeys;
    hotkeys.set_hotkey_type(4);
    if (host.Request(MT_ENABLE_HOTKEY, hotkeys) != 0)
        return kFailed;
    if (macroFile) {
        _MacroInfo info;
        if (host.AddMacro(macroFile, MDT_FILE_TEXT, &info) != 0)
            return kFailed;
        _RunMacro_R run;
        run.set_macro_id(info.macro_id());
        if (host.Request(MT_RUN_MACRO, run) != 0)
            return kFailed;
    }
    while (!std::filesystem::exists(record + ".leave")) {
        WriteRecord(host, record);
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
    WriteRecord(host, record);
    host.Unregister();
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc < 4 || (std::strcmp(argv[1], "stay") != 0 && argc != 4)) {
        std::fprintf(stderr, "usage: EngineTestHost leave|vanish|stay <host id> <record file> [<macro file>]\n");
        return 2;
    }
    const std::string mode = argv[1];
    RawHost host;
    if (host.Register(static_cast<std::uint32_t>(std::stoul(argv[2]))) != 0)
        return kFailed;
    if (mode == "leave")
        host.Unregister();
    else if (mode == "stay")
        return Stay(host, argv[3], argc > 4 ? argv[4] : nullptr);
    return 0;
}
