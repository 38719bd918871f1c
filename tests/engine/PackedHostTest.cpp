/*
 * Fixture helpers for tests that pack StartUpHost with talven-pack and run the result as a
 * separate process. The constructor gives each fixture owner-only temp, data and runtime folders
 * and points the environment at them. It also clears variables that would change the host or the
 * runner. Pack has to run before StartHost or RunHost, since both execute packed_. The destructor
 * waits for the engine to leave, kills it if it stays, and removes the named objects left behind
 * under this host id.
 */
#include "PackedHostTest.h"

#include <chrono>
#include <filesystem>

#include "FakeEngine.h"
#include "diag/LogWriter.h"
#include "engine/RunnerLauncher.h"
#include "ipc/IpcTestSupport.h"
#include "ipc/ServerAddress.h"
#include "plat/sys/NamedEvent.h"
#include "plat/sys/NamedLock.h"
#include "plat/sys/UserIdentity.h"
#include "support/WaitUntil.h"

namespace fs = std::filesystem;
using namespace std::chrono_literals;

namespace enginetest {
namespace {

constexpr const char* kGreeter = "@id greeter\n@name Greeter\nlog hello\n";
constexpr const char* kCounter = "@id counter\n@name Counter\nrepeat 2\n  log tick\nend\n";

// Each word is quoted on its own and joined by single spaces, so paths with spaces or quotes reach
// the shell as one argument each. For example, {"a b", "c"} gives Quoted("a b") + " " +
// Quoted("c").
std::string Command(const std::vector<std::string>& words)
{
    std::string command;
    for (const std::string& word : words)
        command += (command.empty() ? "" : " ") + test::Quoted(word);
    return command;
}

}  // namespace

// The host id feeds Instance, the server address name and the ready event name, so every name this
// fixture creates or removes follows from it.
PackedHostTest::PackedHostTest() : hostId_(UniqueHostId())
{
    // fs::permissions replaces the mode by default, so each folder ends up readable, writable and
    // searchable by its owner alone. Folder returns a path ending in '/', as the joins below rely
    // on.
    for (const char* folder : {"temp", "data", "runtime"})
        fs::permissions(scratch_.Folder(folder), fs::perms::owner_all);
    temp_ = scratch_.Path() + "temp/";
    data_ = scratch_.Path() + "data/";
    runner_ = data_ + "Talven/Morvane.exe";
    packed_ = scratch_.Path() + "packed";
    environment_.Set("TMPDIR", temp_);
    environment_.Set("XDG_DATA_HOME", data_);
    environment_.Set("XDG_RUNTIME_DIR", scratch_.Path() + "runtime/");
    // Setting nullopt removes the variable, so a value from the outer environment can't reach the
    // host or the runner.
    environment_.Set("DISPLAY", std::nullopt);
    environment_.Set("MORVANE_TRANSCRIPT", std::nullopt);
    environment_.Set("MORVANE_REFUSE_REGISTER", std::nullopt);
    environment_.Set("FAKE_RUNNER_MODE", std::nullopt);
    environment_.Set("FAKE_RUNNER_LOG", std::nullopt);
}

PackedHostTest::~PackedHostTest()
{
    // A killed engine leaves its queue and address block behind.
    std::uint8_t block[Common::kServerAddressSize] = {};
    Common::CServerAddress address;
    // The queue name is only known from the address block, so the block is read before anything
    // else. If the block is missing or doesn't parse, only the block itself is removed.
    const bool known = Common::ReadServerAddress(hostId_, block) && address.Parse(block);
    // The engine gets five seconds to end on its own. Only after that is every process running the
    // runner file terminated.
    if (!test::WaitUntil([this] { return EngineGone(); }, 5s)) {
        for (int pid : plat::Process::FindByExecutable(runner_))
            plat::Process::Terminate(pid);
    }
    if (known)
        ipctest::RemoveSharedObject(address.queueName);
    ipctest::RemoveSharedObject(Common::ServerAddressName(plat::LoginName(), hostId_));
    // The ready event is removed by name whether or not an engine ran.
    plat::NamedEvent::Remove(VornClient::CRunnerLauncher::ReadyEventName(Instance()));
}

std::string PackedHostTest::RunnerFolderWith(const std::string& program) const
{
    const std::string folder = scratch_.Folder("runner-input");
    // overwrite_existing lets a test build the folder more than once with a different program.
    fs::copy_file(program, folder + "Morvane.exe", fs::copy_options::overwrite_existing);
    return folder;
}

bool PackedHostTest::Pack(const std::string& runner, std::string& said)
{
    const std::string bin = std::string(TALVEN_BINARY_DIR) + "/bin/";
    const std::string package = std::string(TALVEN_TEST_DATA) + "/package/";
    // The configuration and both macros are written into a package folder of the scratch, so each
    // test packs fresh copies.
    const std::string configuration = scratch_.Write("package/config.ini", "[SetupFile]\nFileName=startup\n");
    const std::string first = scratch_.Write("package/greeter.txt", kGreeter);
    const std::string second = scratch_.Write("package/counter.txt", kCounter);
    const std::string log = scratch_.Path() + "pack.log";
    // Both stdout and stderr go to pack.log, which is read back whether packing worked or not.
    const int status = test::Run(Command({bin + "talven-pack", "--host", START_UP_HOST, "--config", configuration,
                                          "--macro", first, "--macro", second, "--plugins", package + "plugins",
                                          "--window-files", package + "window", "--runner", runner, "-o",
                                          packed_}) +
                                 " >" + test::Quoted(log) + " 2>&1");
    said = test::ReadFileText(log);
    return status == 0;
}

plat::Process PackedHostTest::StartHost(const std::string& output, const std::string& go, const std::string& hold)
{
    // exec makes the shell replace itself, so the returned process is the packed program: waiting
    // for it or terminating it reaches that program, not the shell. Empty GO and HOLD are still
    // passed as empty arguments, which StartUpHost treats as no wait.
    const std::string command =
        "exec " + Command({packed_, std::to_string(hostId_), go, hold}) + " >" + test::Quoted(output) + " 2>&1";
    auto host = plat::Process::Spawn("/bin/sh", std::vector<std::string> {"-c", command});
    // A failed spawn becomes an exception carrying the platform's error text.
    if (!host)
        throw std::runtime_error(host.Error());
    return std::move(*host);
}

int PackedHostTest::RunHost(std::string& printed)
{
    const std::string output = scratch_.Path() + "host.out";
    plat::Process host = StartHost(output);
    // With no GO or HOLD file the host starts at once and exits after printing. A wait that yields
    // no status is reported as -1.
    const auto status = host.Wait();
    printed = test::ReadFileText(output);
    return status.value_or(-1);
}

std::string PackedHostTest::Instance() const
{
    return VornClient::CRunnerLauncher::InstanceName(runner_, hostId_);
}

std::string PackedHostTest::LogText() const
{
    return test::ReadFileText(temp_ + "VornLog/" + Common::LogFileName());
}

// Both conditions must hold. The destructor polls this until it is true or five seconds pass.
bool PackedHostTest::EngineGone() const
{
    // An engine on its way out no longer shows its file, but may still hold its lock.
    return plat::Process::FindByExecutable(runner_).empty() && !plat::NamedLock::Exists(Instance());
}

}  // namespace enginetest
