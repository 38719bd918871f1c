#pragma once

#include <chrono>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "plat/sys/Process.h"
#include "plat/sys/RuntimeEnvironment.h"
#include "support/ScratchFolder.h"
#include "support/WaitUntil.h"

namespace e2e {

using namespace std::chrono_literals;

// The demo's macro files, in the order the package carries them (one page each).
std::vector<std::filesystem::path> DemoMacros();

// How the package differs from the demo's.
struct PackageChoice {
    // Keys of section "General" given other values, as "Key=Value".
    std::vector<std::string> general = {};
    // False: a runner archive without Morvane.exe.
    bool withEngine = true;
    // The program runs in a root that holds nothing but the program, /proc, /dev and /tmp
    // (with the X server's socket): what it needs it must carry. Needs root.
    bool emptyRoot = false;
    // An empty cache of its own instead of the one the tests share, where the runtime is
    // unpacked once.
    bool ownCache = false;
    // The small form, which uses the libraries installed on the system.
    bool systemLibraries = false;
};

// One message of the engine's transcript.
struct TranscriptEntry {
    bool received = false;  // "in": from the host; "out": to it
    int type = 0;
    int macroStatus = -1;   // of a status notice (16)
    std::string text;       // the whole line
};

// The demo package packed into a private folder and run there, with private temporary,
// data, runtime and configuration folders and the engine's transcript, on the X display
// given to Start.
class PackedProgram {
public:
    explicit PackedProgram(const PackageChoice& choice = {});
    ~PackedProgram();

    // Empty when packing went well, else talven-pack's output.
    const std::string& PackError() const { return packError_; }
    bool Start(const std::string& display);
    // Starts the program anew once its last run (after Start) has ended, as a user does the
    // next day: the engine's transcript and the program's note (talvenlog.txt) start empty.
    bool Restart();
    // Starts the same program once more (after Start), as a user starting it twice.
    std::optional<plat::Process> StartAgain() const;
    plat::Process& Process() { return *process_; }
    int Pid() const { return process_ ? process_->Id() : 0; }
    // The exit status once the program has ended within `timeout`.
    std::optional<int> WaitForExit(std::chrono::milliseconds timeout);

    std::string ProgramFolder() const { return scratch_.Path() + "program/"; }
    // What the program writes beside itself when its engine ended while it ran.
    std::string NoteText() const;
    // The private folders, as this process sees them (inside the empty root when there is one).
    std::string TempFolder() const { return Private("temp/"); }
    std::string DataFolder() const { return Private("data/"); }
    std::string CacheFolder() const { return Private("cache/"); }
    // The empty root, when the program runs in one.
    std::string Root() const { return scratch_.Path() + "root/"; }
    std::string EngineLog() const;
    std::vector<TranscriptEntry> Transcript() const;
    // Waits until `count` transcript entries pass `match`; false after `timeout`.
    template <typename Match>
    bool WaitForTranscript(Match match, std::size_t count = 1, std::chrono::milliseconds timeout = 20s) const;

    // The running engines started from this package's data folder.
    std::vector<int> EngineProcesses() const;
    // The engines this program registered with (as their answers to the registration say)
    // and their queues in /dev/shm (as their log names them).
    std::vector<int> EnginePids() const;
    std::vector<std::string> EngineQueues() const;
    // Whether the user's address block for packed programs exists and names engine `pid`:
    // the name is the user's, and other programs of the user may hold it.
    bool AddressBlockNames(int pid) const;
    // What the program and its engine must not leave behind once they are gone: the
    // per-process files in the temporary folder, the program's queue, the engine's queue
    // and address block (a killed engine's go with the window that outlived it) and the
    // engine's process. Empty when nothing is left.
    std::vector<std::string> LeftBehind() const;

private:
    std::string NotePath() const { return ProgramFolder() + "talvenlog.txt"; }
    std::string Private(const std::string& name) const { return (emptyRoot_ ? Root() + "tmp/" : scratch_.Path()) + name; }
    // The private folders as the program sees them.
    std::string Inside(const std::string& name) const { return (emptyRoot_ ? "/tmp/" : scratch_.Path()) + name; }
    // The user's name as the program finds it: an empty root has no password database.
    std::string LoginName() const;
    // Sets a variable of the program's environment, in this process too (the tests that host
    // the main window in process read the private folders from it).
    void Set(const std::string& name, const std::optional<std::string>& value);

    test::ScratchFolder scratch_;
    bool emptyRoot_ = false;
    std::string display_;
    test::ScopedEnvironment environment_;
    std::vector<std::pair<std::string, std::optional<std::string>>> settings_;
    std::string packError_;
    std::optional<plat::Process> process_;
};

template <typename Match>
bool PackedProgram::WaitForTranscript(Match match, std::size_t count, std::chrono::milliseconds timeout) const
{
    return test::WaitUntil(
        [&] {
            std::size_t found = 0;
            for (const TranscriptEntry& entry : Transcript())
                found += match(entry) ? 1 : 0;
            return found >= count;
        },
        timeout, 50ms);
}

// Transcript matchers.
inline auto Received(int type)
{
    return [type](const TranscriptEntry& e) { return e.received && e.type == type; };
}
inline auto Notice(int status)
{
    return [status](const TranscriptEntry& e) { return !e.received && e.type == 16 && e.macroStatus == status; };
}

}  // namespace e2e
