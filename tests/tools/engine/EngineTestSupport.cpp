/*
 * Runs a real engine process in private scratch folders, with its own environment and host id, and
 * acts as hosts towards it. EngineUnderTest holds the verify-key lock, spawns the engine, waits
 * for its ready event and reads its queue name from the address block; destruction kills the
 * engine and removes the shared objects it leaves behind. RawHost talks to the transport directly:
 * Register connects and sets the session key and source id that Request, Post and AddMacro then
 * use. Its handlers record the engine's requests 15, 16 and 17 under mutex_, wake waiters and
 * answer. ChildHost spawns EngineTestHost and talks to it only through its record file and a
 * ".leave" marker file.
 */
#include "EngineTestSupport.h"

#include <filesystem>
#include <fstream>
#include <thread>
#include <unistd.h>

#include "../../ipc/IpcTestSupport.h"
#include "engine/MessageTypes.h"
#include "ipc/RandomString.h"
#include "ipc/ServerAddress.h"
#include "plat/sys/NamedEvent.h"
#include "plat/sys/UserIdentity.h"

namespace enginetest {

namespace fs = std::filesystem;

// The host id is 0x7D000000 plus the pid mod 0x1000000, so each test process gets its own; pid
// 4660 (0x1234) gives 0x7D001234.
EngineUnderTest::EngineUnderTest(const std::vector<std::string>& environment, Build build)
    : hostId_(0x7D000000u + static_cast<std::uint32_t>(::getpid()) % 0x1000000u),
      program_(std::string(TALVEN_BINARY_DIR) + (build == Build::Shipped ? "/bin/" : "/tests/bin/") + "Morvane.exe")
{
    // Owner-only access on the three folders the engine is pointed at below.
    for (const char* folder : {"temp", "data", "runtime"})
        fs::permissions(scratch_.Folder(folder), fs::perms::owner_all);
    // Defaults first; the nullopt entries are unset, so the engine has no refusal switch and no
    // display unless the caller gives one.
    std::vector<std::pair<std::string, std::optional<std::string>>> settings = {
        {"TMPDIR", TempFolder()},
        {"XDG_DATA_HOME", DataFolder()},
        {"XDG_RUNTIME_DIR", scratch_.Path() + "runtime/"},
        {"MORVANE_TRANSCRIPT", TranscriptPath()},
        {"MORVANE_REFUSE_REGISTER", std::nullopt},
        {"DISPLAY", std::nullopt},
    };
    // Caller settings come after the defaults, so, applied in order, "DISPLAY=:5" replaces the
    // unset DISPLAY.
    for (const std::string& setting : environment) {
        const std::size_t equals = setting.find('=');
        settings.emplace_back(setting.substr(0, equals), setting.substr(equals + 1));
    }
    for (const auto& [name, value] : settings)
        environment_.Set(name, value);
    // A random lock name per engine; when opening or taking the lock fails, verify_ stays empty
    // and Start returns false without spawning.
    verifyKey_ = "verify_" + Common::RandomString(12);
    auto lock = plat::NamedLock::Open(verifyKey_);
    if (lock && lock->TryAcquire())
        verify_.emplace(std::move(*lock));
}

EngineUnderTest::~EngineUnderTest()
{
    // Wait(0ms) gives a value only once the engine has ended; a live one is terminated and given
    // up to 5 s.
    if (process_ && !process_->Wait(0ms)) {
        process_->Terminate();
        process_->Wait(5s);
    }
    // The address block, the queue (when Start learned its name) and the ready event are left
    // behind by a killed engine, so they are removed here.
    ipctest::RemoveSharedObject(AddressBlockName());
    if (!engineQueue_.empty())
        ipctest::RemoveSharedObject(engineQueue_);
    plat::NamedEvent::Remove("Global\\Event_" + InstanceName());
}

std::string EngineUnderTest::InstanceName() const
{
    // Host id 0x7D001234 gives "Morvane.exe.version=1.hostid=2097156660"; Start and the destructor
    // build the event name from it.
    return "Morvane.exe.version=1.hostid=" + std::to_string(hostId_);
}

std::string EngineUnderTest::AddressBlockName() const
{
    // Depends on the login name as well as the host id.
    return Common::ServerAddressName(plat::LoginName(), hostId_);
}

bool EngineUnderTest::Start()
{
    if (!verify_)
        return false;
    // Opened or created before the spawn, so the event exists by the time the engine signals it.
    auto ready = plat::NamedEvent::OpenOrCreate("Global\\Event_" + InstanceName());
    auto process = plat::Process::Spawn(program_,
                                        {"--host_id", std::to_string(hostId_), "--verify_key", verifyKey_,
                                         "--product", "/nonexistent/talven"});
    if (!ready || !process)
        return false;
    // Kept before the wait, so the destructor still kills an engine that never becomes ready.
    process_.emplace(std::move(*process));
    if (ready->Wait(20s) != plat::NamedEvent::WaitResult::Signalled)
        return false;
    std::uint8_t block[Common::kServerAddressSize];
    Common::CServerAddress address;
    // The queue name is optional: without a readable block Start still returns true, and the
    // destructor has no queue to remove.
    if (Common::ReadServerAddress(hostId_, block) && address.Parse(block))
        engineQueue_ = address.queueName;
    return true;
}

long EngineUnderTest::ProcessStatus(const std::string& field) const
{
    if (!process_)
        return 0;
    // Lines look like "VmRSS:\t  5120 kB"; stol skips the whitespace and stops at " kB", giving
    // 5120. No matching field yields 0.
    std::ifstream status("/proc/" + std::to_string(process_->Id()) + "/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with(field + ":"))
            return std::stol(line.substr(field.size() + 1));
    }
    return 0;
}

std::string EngineUnderTest::LogText() const
{
    std::string text;
    // Joins every "Morvane-" file in TMPDIR's VornLog folder, in directory order;
    // directory_iterator throws when the folder does not exist.
    for (const auto& entry : fs::directory_iterator(TempFolder() + "VornLog")) {
        if (entry.path().filename().string().starts_with("Morvane-"))
            text += test::ReadFileText(entry.path().string());
    }
    return text;
}

RawHost::RawHost(const std::string& queueName)
{
    // When creating the unit fails, unit_ stays null and Register returns IPC_ERR_CONNECT.
    auto unit = Common::CMessageUnit::Create<Common::CMessageUnitClient>(queueName);
    if (!unit)
        return;
    unit_ = std::move(*unit);
    // A request that does not parse is still recorded, as "(unreadable)", so a test sees that it
    // came.
    Serve<VornProto::_BeginConfirm_R>(VornProto::MT_BEGIN_CONFIRM, [this](const VornProto::_BeginConfirm_R* request) {
        confirmations_.push_back(request ? request->macro_id() : "(unreadable)");
    });
    Serve<VornProto::_NoticeMacroStatus_R>(VornProto::MT_NOTICE_MACRO_STATUS,
                                           [this](const VornProto::_NoticeMacroStatus_R* notice) {
                                               // The notice's thread_id is kept as the run id.
                                               notices_.push_back(notice ? Notice {notice->macro_id(), notice->macro_status(),
                                                                                   notice->thread_id()}
                                                                         : Notice {"(unreadable)", 0, 0});
                                           });
    Serve<VornProto::_UpdateTaskbarMacroTips_R>(VornProto::MT_UPDATE_TASKBAR_MACRO_TIPS,
                                                [this](const VornProto::_UpdateTaskbarMacroTips_R* tip) {
                                                    tips_.push_back(tip ? tip->sztips() : "(unreadable)");
                                                });
}

template <typename Message>
void RawHost::Serve(std::uint8_t type, std::function<void(const Message*)> record)
{
    // The handler captures this, which is why the destructor and Answer guard against a closing
    // host.
    unit_->SetHandler(type, [this, type, record](std::shared_ptr<Common::CMsgPack> packet) {
        Message request;
        // Parses a copy; the answer is built from the header of the packet as received.
        Common::CMsgPack copy = *packet;
        const bool parsed = copy.ParseFrom(request, key_);
        // Recorded before the answer lets the engine send its next request.
        {
            // Scoped so the lock is released before notify_all wakes WaitForNotices.
            std::lock_guard lock(mutex_);
            record(parsed ? &request : nullptr);
        }
        changed_.notify_all();
        VornProto::_BeginConfirm_A confirm;
        // Only MT_BEGIN_CONFIRM gets a body, carrying confirm_ (true unless SetConfirm changed
        // it); the answers to 16 and 17 are header-only.
        confirm.set_confirm_result(confirm_);
        Answer(*packet, type == VornProto::MT_BEGIN_CONFIRM ? &confirm : nullptr);
    });
}

RawHost::~RawHost()
{
    // Handlers run on the unit's threads up to the end of its destruction; they must not
    // answer through a unit that is half gone.
    std::unique_lock lock(answering_);
    // Taking answering_ exclusively waits out any Answer holding it shared; every Answer after
    // this returns without touching unit_.
    closing_ = true;
}

void RawHost::Answer(const Common::CMsgPack& request, const google::protobuf::Message* message)
{
    std::shared_lock lock(answering_);
    if (closing_)
        return;
    Common::CMsgPack answer;
    answer.CopyHeader(request);
    // When serializing fails, nothing is sent at all.
    if (message && !answer.SerializeTo(*message, key_))
        return;
    // The transport's code is not used; a failed answer goes unreported.
    [[maybe_unused]] const int code = unit_->AnswerServer(answer);
}

int RawHost::Register(std::uint32_t hostId)
{
    if (!unit_)
        return Common::IPC_ERR_CONNECT;
    std::uint8_t block[Common::kServerAddressSize];
    Common::CServerAddress address;
    // Connects to the engine queue named in the block that the engine of hostId wrote.
    if (!Common::ReadServerAddress(hostId, block) || !address.Parse(block) || !unit_->ConnectServer(address.queueName))
        return Common::IPC_ERR_CONNECT;
    key_ = Common::RandomString(Common::kSessionKeyLength);
    VornProto::_Register_R request;
    request.set_msg_name(unit_->GetQueueName());
    request.set_private_key(key_);
    request.set_process_id(static_cast<std::uint32_t>(::getpid()));
    Common::CMsgPack packet(VornProto::MT_REGISTER), answer;
    // Sealed with the key from the address block, since no session key is shared yet; the answer
    // is then parsed with key_.
    if (!packet.SerializeRsa(request, address.key))
        return Common::IPC_ERR_SEND;
    if (const int code = unit_->RequestServer(packet, answer, VornProto::kRequestTimeoutMs); code != 0)
        return code;
    if (answer.header.result != 0)
        return answer.header.result;
    VornProto::_Register_A registered;
    if (!answer.ParseFrom(registered, key_))
        return Common::IPC_ERR_BAD_ANSWER;
    // The engine's queue is kept for callers such as Hold, which lock it directly.
    unit_->SetSourceId(registered.source_id());
    engineProcess_ = static_cast<int>(registered.process_id());
    engineQueue_ = address.queueName;
    unit_->WatchServerProcess(engineProcess_);
    return 0;
}

int RawHost::Unregister()
{
    Common::CMsgPack goodbye(VornProto::MT_UNREGISTER);
    // Sent, not requested: no answer is awaited. The source id is reset and the unit disconnected
    // whatever the code.
    const int code = unit_->SendServer(goodbye);
    unit_->SetSourceId(0);
    unit_->DisconnectServer();
    return code;
}

int RawHost::Request(std::uint8_t type, const google::protobuf::Message& message, Common::CMsgPack* answer)
{
    Common::CMsgPack packet(type), received;
    if (!packet.SerializeTo(message, key_))
        return Common::IPC_ERR_SEND;
    // Callers that need the answer body (AddMacro) pass answer; others get a local packet.
    Common::CMsgPack& into = answer ? *answer : received;
    const int code = unit_->RequestServer(packet, into, VornProto::kRequestTimeoutMs);
    // A transport failure takes precedence; otherwise the answer's result byte, 0 on success.
    return code != 0 ? code : into.header.result;
}

int RawHost::RequestEmpty(std::uint8_t type)
{
    Common::CMsgPack packet(type), answer;
    // Header-only, so the session key plays no part.
    const int code = unit_->RequestServer(packet, answer, VornProto::kRequestTimeoutMs);
    return code != 0 ? code : answer.header.result;
}

int RawHost::Post(std::uint8_t type, const google::protobuf::Message& message)
{
    Common::CMsgPack packet(type);
    if (!packet.SerializeTo(message, key_))
        return Common::IPC_ERR_SEND;
    // Waits for no answer; Busy uses this to fill the engine's queue.
    return unit_->SendServer(packet);
}

int RawHost::AddMacro(const std::string& path, VornProto::_MacroDataType type, VornProto::_MacroInfo* info)
{
    VornProto::_AddMacro_R request;
    request.mutable_macro_run_data()->set_file_name(path);
    request.mutable_macro_run_data()->set_macro_data_type(type);
    Common::CMsgPack answer;
    const int code = Request(VornProto::MT_ADD_MACRO, request, &answer);
    if (code != 0)
        return code;
    VornProto::_AddMacro_A added;
    // A nonzero result from Request is passed on before this; here the body is decrypted with the
    // session key.
    if (!answer.ParseFrom(added, key_))
        return Common::IPC_ERR_BAD_ANSWER;
    if (info)
        *info = added.macro_info();
    return 0;
}

std::vector<RawHost::Notice> RawHost::WaitForNotices(std::size_t count, std::chrono::milliseconds limit)
{
    std::unique_lock lock(mutex_);
    // Returns as soon as count notices are in, or after limit; a zero limit and count give
    // whatever has come, as WriteRecord uses it. The whole list is returned, which may be shorter
    // or longer than count.
    changed_.wait_for(lock, limit, [&] { return notices_.size() >= count; });
    return notices_;
}

std::vector<std::string> RawHost::Confirmations()
{
    std::lock_guard lock(mutex_);
    // Copied under mutex_, since the handlers append from the unit's threads.
    return confirmations_;
}

std::vector<std::string> RawHost::Tips()
{
    std::lock_guard lock(mutex_);
    return tips_;
}

ChildHost::ChildHost(const std::string& mode, std::uint32_t hostId, const std::string& folder,
                     const std::string& macroFile)
    : record_(folder + "host-" + mode + "-" + Common::RandomString(8) + ".txt"), queue_(ipctest::UniqueName("host"))
{
    std::vector<std::string> arguments = {mode, std::to_string(hostId), record_, queue_};
    if (!macroFile.empty())
        arguments.push_back(macroFile);
    // When spawning fails, process_ stays empty: Pid gives -1 and Wait nullopt.
    if (auto process = plat::Process::Spawn(std::string(TALVEN_BINARY_DIR) + "/tests/bin/EngineTestHost", arguments))
        process_.emplace(std::move(*process));
}

ChildHost::~ChildHost()
{
    // The process is ended first; a killed host leaves its queue, which is then removed.
    Kill();
    ipctest::RemoveSharedObject(queue_);
}

std::vector<std::string> ChildHost::Answered() const
{
    std::vector<std::string> lines;
    // The host writes a temporary file and renames it over the record, so each read sees one whole
    // version.
    std::ifstream record(record_);
    for (std::string line; std::getline(record, line);)
        lines.push_back(line);
    return lines;
}

std::optional<int> ChildHost::Leave(std::chrono::milliseconds limit)
{
    // An empty marker file; the host polls for it every 10 ms, writes its record once more and
    // unregisters.
    std::ofstream(record_ + ".leave").close();
    return Wait(limit);
}

std::optional<int> ChildHost::Wait(std::chrono::milliseconds limit)
{
    // nullopt when no process was spawned or it is still running after limit.
    return process_ ? process_->Wait(limit) : std::nullopt;
}

void ChildHost::Kill()
{
    // As for the engine: only a live host is terminated, then given up to 5 s.
    if (process_ && !process_->Wait(0ms)) {
        process_->Terminate();
        process_->Wait(5s);
    }
}

}  // namespace enginetest
