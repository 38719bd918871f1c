/*
 * Packs the demo with talven-pack into a scratch folder and runs the result, either in place or
 * chrooted into an empty root inside its own mount namespace, with private temporary, data,
 * runtime, configuration and cache folders. The constructor packs the demo and records each
 * environment setting through Set, which applies it to this process and keeps it so StartAgain can
 * apply it again before every spawn. Start fixes the display and hands over to Restart. The
 * readers (Transcript, EngineLog, EngineProcesses, EnginePids, EngineQueues) parse what the
 * program and its engine leave on disk. LeftBehind gathers their results into the list that a
 * clean exit must leave empty, and the destructor ends whatever is still running.
 */
#include "PackedProgram.h"

#include <unistd.h>

#include <filesystem>
#include <fstream>
#include <regex>
#include <sstream>

#include "ipc/ServerAddress.h"
#include "plat/sys/LittleEndian.h"
#include "plat/sys/UserIdentity.h"

namespace fs = std::filesystem;

namespace e2e {

namespace {

const std::string kBin = std::string(TALVEN_BINARY_DIR) + "/bin/";
const std::string kDemo = std::string(TALVEN_SOURCE_DIR) + "/demo/";
// Packed programs always start their engine under this host id.
constexpr std::uint32_t kHostId = 9;

// The demo's configuration with some keys of section "General" changed.
std::string Configuration(const std::vector<std::string>& general)
{
    // Each setting is "Key=Value" and replaces the whole line of that key, wherever the line sits
    // in the file. The regex's first group keeps the newline before the line, so "Beep=0" turns a
    // line "Beep=1" into "Beep=0". A key the file lacks is not added, and a setting without '='
    // uses the whole text as its key.
    std::string text = test::ReadFileText(kDemo + "config.ini");
    for (const std::string& setting : general) {
        const std::string key = setting.substr(0, setting.find('='));
        text = std::regex_replace(text, std::regex("(^|\n)" + key + "=[^\n]*"), "$1" + setting);
    }
    return text;
}

// Reads one field of a flat JSON line with a regex rather than a parser. String values lose their
// quotes and integers stay as text, so in {"dir":"in","type":1} the name "dir" gives "in" and
// "type" gives "1". A missing field, or one holding any other kind of value, gives an empty
// string.
std::string Field(const std::string& line, const std::string& name)
{
    std::smatch match;
    const std::regex pattern("\"" + name + "\":(\"[^\"]*\"|-?[0-9]+)");
    if (!std::regex_search(line, match, pattern))
        return {};
    std::string value = match[1];
    if (!value.empty() && value.front() == '"')
        value = value.substr(1, value.size() - 2);
    return value;
}

}  // namespace

// directory_iterator has no fixed order, so sorting gives the pack command, and with it the pages,
// the same order on every run.
std::vector<fs::path> DemoMacros()
{
    std::vector<fs::path> macros;
    for (const auto& entry : fs::directory_iterator(kDemo + "macros"))
        macros.push_back(entry.path());
    std::sort(macros.begin(), macros.end());
    return macros;
}

PackedProgram::PackedProgram(const PackageChoice& choice) : emptyRoot_(choice.emptyRoot)
{
    // Empty mount points for proc and dev, the directory that will hold the X socket, and the HOME
    // used inside the root.
    if (emptyRoot_) {
        for (const char* folder : {"proc", "dev", "tmp/.X11-unix", "tmp/home"})
            fs::create_directories(Root() + folder);
    }
    for (const char* folder : {"temp/", "data/", "runtime/", "config/", "cache/"}) {
        fs::create_directories(Private(folder));
        // Replace leaves owner-only access (0700) on every private folder, which the XDG spec
        // requires of the runtime folder.
        fs::permissions(Private(folder), fs::perms::owner_all, fs::perm_options::replace);
    }
    const std::string runner = scratch_.Folder("runner");
    fs::copy(kDemo + "runner", runner, fs::copy_options::recursive);
    // Without the engine the runner is packed as the demo ships it, which is why --force is added
    // below.
    if (choice.withEngine)
        fs::copy_file(kBin + "Morvane.exe", runner + "Morvane.exe");
    const std::string configuration = scratch_.Write("config.ini", Configuration(choice.general));

    std::string command = test::Quoted(kBin + "talven-pack") + " --config " + test::Quoted(configuration);
    for (const fs::path& macro : DemoMacros())
        command += " --macro " + test::Quoted(macro.string());
    command += " --plugins " + test::Quoted(kDemo + "plugins") + " --window-files " + test::Quoted(kDemo + "window") +
               " --runner " + test::Quoted(runner) + " -o " + test::Quoted(scratch_.Folder("program") + "demo");
    // talven-pack refuses a runner archive without the engine unless it is forced.
    if (!choice.withEngine)
        command += " --force";
    if (choice.systemLibraries)
        command += " --system-libraries";
    const std::string log = scratch_.Path() + "pack.log";
    // Output goes to pack.log. A failure does not stop the constructor: packError_ is kept, and
    // Start refuses to run.
    if (test::Run(command + " >" + test::Quoted(log) + " 2>&1") != 0)
        packError_ = "talven-pack failed: " + test::ReadFileText(log);

    // The packed program is copied to the root's top so that chroot can run it as /demo.
    if (emptyRoot_)
        fs::copy_file(ProgramFolder() + "demo", Root() + "demo");
    // Inside gives each folder as the program sees it (/tmp/... within the empty root), while
    // Private gives the same folder as this process sees it.
    Set("TMPDIR", Inside("temp/"));
    Set("XDG_DATA_HOME", Inside("data/"));
    Set("XDG_RUNTIME_DIR", Inside("runtime/"));
    Set("XDG_CONFIG_HOME", Inside("config/"));
    // The carried runtime is unpacked once for all the tests, beside the build.
    Set("XDG_CACHE_HOME", emptyRoot_ || choice.ownCache ? Inside("cache/")
                                                                     : std::string(TALVEN_BINARY_DIR) + "/test-cache/");
    Set("MORVANE_TRANSCRIPT", Inside("transcript.jsonl"));
    if (emptyRoot_)
        Set("HOME", "/tmp/home");
    // The program chooses its window system from the display, as on a user's desktop.
    Set("QT_QPA_PLATFORM", std::nullopt);
    // A nullopt value unsets the variable, so the program picks its window system from DISPLAY
    // alone.
    Set("WAYLAND_DISPLAY", std::nullopt);
}

PackedProgram::~PackedProgram()
{
    // Wait(0ms) returning nullopt means the program is still running. It gets a termination signal
    // and up to five seconds to end.
    if (process_ && process_->Wait(0ms) == std::nullopt) {
        process_->Terminate();
        process_->Wait(5s);
    }
    // An engine still running (its host lives in this process, or is gone without it) is
    // ended, and what it leaves in /dev/shm goes with it.
    const auto engines = EngineProcesses();
    for (int engine : engines) {
        plat::Process::Terminate(engine);
        plat::Process::WaitForEnd(engine, 5s);
    }
    // Shared objects under the packed host id are removed only when an engine had to be ended
    // here, and not for an empty root.
    if (!engines.empty() && !emptyRoot_)
        Common::RemoveEndedServer(kHostId, {}, true);
}

bool PackedProgram::Start(const std::string& display)
{
    // A failed pack never spawns anything.
    if (!packError_.empty())
        return false;
    display_ = display;
    Set("DISPLAY", display);
    return Restart();
}

bool PackedProgram::Restart()
{
    std::error_code ignored;
    // Clearing the transcript and the note keeps WaitForTranscript and NoteText from matching what
    // the previous run wrote. The error code makes a missing file harmless.
    fs::remove(Private("transcript.jsonl"), ignored);
    fs::remove(NotePath(), ignored);
    auto process = StartAgain();
    if (!process)
        return false;
    process_.emplace(std::move(*process));
    return true;
}

std::string PackedProgram::NoteText() const
{
    return test::ReadFileText(NotePath());
}

void PackedProgram::Set(const std::string& name, const std::optional<std::string>& value)
{
    settings_.emplace_back(name, value);
    environment_.Set(name, value);
}

std::optional<plat::Process> PackedProgram::StartAgain() const
{
    // The program's own settings, also when another program of the same process set its own since.
    test::ScopedEnvironment own;
    // The recorded settings are applied again right before the spawn. The child then inherits this
    // program's values even if another PackedProgram in the same process set the same variables
    // since.
    for (const auto& [name, value] : settings_)
        own.Set(name, value);
    if (!emptyRoot_) {
        auto process = plat::Process::Spawn(ProgramFolder() + "demo", std::vector<std::string>{}, ProgramFolder());
        return process ? std::optional(std::move(*process)) : std::nullopt;
    }
    // A mount namespace of the program's own: what is mounted into the root goes with it.
    const std::string socket = "/tmp/.X11-unix/X" + display_.substr(display_.find(':') + 1);
    // The display's number picks the socket, so ":1" gives /tmp/.X11-unix/X1.
    const std::string root = test::Quoted(Root());
    // With set -e, any failed mount stops the script. An empty file is created inside the root as
    // the target for the socket's bind mount, and substr(1) drops the leading '/' because Root()
    // ends with one. unshare (without --fork), sh and chroot each exec the next, so the spawned
    // process becomes the program itself.
    const std::string script = "set -e; mount -t proc proc " + root + "proc; mount --rbind /dev " + root +
                               "dev; : >" + root + socket.substr(1) + "; mount --bind " + socket + " " + root +
                               socket.substr(1) + "; exec chroot " + root + " /demo";
    auto process = plat::Process::Spawn("unshare", std::vector<std::string>{"--mount", "sh", "-c", script});
    return process ? std::optional(std::move(*process)) : std::nullopt;
}

std::optional<int> PackedProgram::WaitForExit(std::chrono::milliseconds timeout)
{
    // Nullopt when there was never a run, or when the program has not ended within the timeout.
    return process_ ? process_->Wait(timeout) : std::nullopt;
}

std::string PackedProgram::EngineLog() const
{
    std::string text;
    const fs::path folder = TempFolder() + "VornLog";
    std::error_code ignored;
    // A missing log folder gives an empty text. Every file whose name begins with "Morvane-" is
    // appended, in directory order.
    for (const auto& entry : fs::directory_iterator(folder, ignored)) {
        if (entry.path().filename().string().rfind("Morvane-", 0) == 0)
            text += test::ReadFileText(entry.path());
    }
    return text;
}

std::vector<TranscriptEntry> PackedProgram::Transcript() const
{
    std::vector<TranscriptEntry> entries;
    std::istringstream lines(test::ReadFileText(Private("transcript.jsonl")));
    for (std::string line; std::getline(lines, line);) {
        const std::string type = Field(line, "type");
        // A line without a numeric "type" is skipped, so a partly written last line is simply read
        // again on the next call.
        if (type.empty())
            continue;  // a line still being written
        TranscriptEntry entry;
        entry.received = Field(line, "dir") == "in";
        entry.type = std::stoi(type);
        const std::string status = Field(line, "macro_status");
        // -1 marks entries that carry no macro status. Notice relies on this to ignore them.
        entry.macroStatus = status.empty() ? -1 : std::stoi(status);
        entry.text = line;
        entries.push_back(std::move(entry));
    }
    return entries;
}

std::vector<int> PackedProgram::EngineProcesses() const
{
    // Another instance of the program unpacks the engine again, over the file of the one
    // that runs: the running engine's executable then shows as deleted.
    const std::string path = DataFolder() + "Talven/Morvane.exe";
    std::vector<int> engines = plat::Process::FindByExecutable(path);
    // Linux shows the executable of a replaced file with " (deleted)" appended. Both lists
    // together count every engine started from this data folder.
    for (int replaced : plat::Process::FindByExecutable(path + " (deleted)"))
        engines.push_back(replaced);
    return engines;
}

std::vector<int> PackedProgram::EnginePids() const
{
    std::vector<int> pids;
    for (const TranscriptEntry& entry : Transcript()) {
        // Outgoing type 1 entries are the engine's answers to a registration, and each names the
        // engine's process id.
        if (!entry.received && entry.type == 1) {
            const std::string pid = Field(entry.text, "process_id");
            if (!pid.empty())
                pids.push_back(std::stoi(pid));
        }
    }
    return pids;
}

std::vector<std::string> PackedProgram::EngineQueues() const
{
    std::vector<std::string> queues;
    const std::string log = EngineLog();
    const std::regex served("serves host id [0-9]+ on queue ([A-Za-z0-9_]+)");
    // Each log line "serves host id N on queue NAME" adds /dev/shm/NAME. A repeated line adds the
    // same queue again.
    for (auto it = std::sregex_iterator(log.begin(), log.end(), served); it != std::sregex_iterator(); ++it)
        queues.push_back("/dev/shm/" + (*it)[1].str());
    return queues;
}

std::string PackedProgram::LoginName() const
{
    // The numeric effective uid stands in for the name inside an empty root, which has no password
    // database.
    return emptyRoot_ ? std::to_string(::geteuid()) : plat::LoginName();
}

bool PackedProgram::AddressBlockNames(int pid) const
{
    // Bytes 0 to 3 of the block: the engine's process id, little-endian.
    std::ifstream block("/dev/shm/" + Common::ServerAddressName(LoginName(), kHostId), std::ios::binary);
    std::uint8_t bytes[4] = {};
    // A missing block, or one shorter than four bytes, fails the read and counts as not naming the
    // engine.
    if (!block.read(reinterpret_cast<char*>(bytes), sizeof bytes))
        return false;
    return static_cast<int>(plat::LoadLittle32(bytes)) == pid;
}

std::vector<std::string> PackedProgram::LeftBehind() const
{
    std::vector<std::string> candidates;
    char id[16];
    // Per-process file names begin with the pid in lowercase hex, so pid 4660 gives
    // "1234background.bmp". Sixteen bytes hold the eight digits of any 32-bit value.
    std::snprintf(id, sizeof id, "%x", static_cast<unsigned>(Pid()));
    for (const char* name : {"background.bmp", "talven.htm"})
        candidates.push_back(TempFolder() + id + name);
    // The configuration and the macros it unpacked.
    candidates.push_back(TempFolder() + "run-" + std::to_string(Pid()));
    // The program's queue, named when it registered.
    for (const TranscriptEntry& entry : Transcript()) {
        // Incoming type 1 entries are the program's registrations, and each names the queue it
        // created.
        if (entry.received && entry.type == 1)
            candidates.push_back("/dev/shm/" + Field(entry.text, "msg_name"));
    }
    for (const std::string& queue : EngineQueues())
        candidates.push_back(queue);
    std::vector<std::string> left;
    for (const std::string& path : candidates) {
        // Only paths that still exist count. The address block and the engine processes below are
        // reported as descriptions, not as paths.
        if (fs::exists(path))
            left.push_back(path);
    }
    for (int engine : EnginePids()) {
        if (AddressBlockNames(engine))
            left.push_back("the address block of engine " + std::to_string(engine));
    }
    for (int engine : EngineProcesses())
        left.push_back("engine process " + std::to_string(engine));
    return left;
}

}  // namespace e2e
