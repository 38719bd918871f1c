#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <optional>
#include <string>
#include <vector>

#include "../../ipc/IpcTestSupport.h"
#include "engine/VornEngine.pb.h"
#include "ipc/MessageUnitClient.h"
#include "plat/sys/NamedLock.h"
#include "plat/sys/Process.h"
#include "plat/sys/RuntimeEnvironment.h"
#include "support/ScratchFolder.h"
#include "support/WaitUntil.h"

namespace enginetest {

using namespace std::chrono_literals;

// A real Morvane.exe in private folders (TMPDIR, XDG_DATA_HOME, XDG_RUNTIME_DIR) under a
// host id of its own, started with this process holding its verify-key lock. Whatever the
// engine leaves behind in /dev/shm is removed at the end.
class EngineUnderTest {
public:
    // The shipped engine, or its test build with the switches of EngineTestHooks.h.
    enum class Build { Shipped, TestHooks };

    // `environment`: extra NAME=VALUE settings for the engine (and this process).
    explicit EngineUnderTest(const std::vector<std::string>& environment = {}, Build build = Build::Shipped);
    ~EngineUnderTest();

    // Starts the engine and waits for its ready event; false after 20 s.
    [[nodiscard]] bool Start();
    plat::Process& Process() { return *process_; }
    // Lets go of the verify-key lock, as a host that ends does.
    void ReleaseVerifyKey() { verify_->Release(); }

    // A number from the engine's /proc status ("Threads", "VmRSS" in KiB...); 0 once the
    // engine has ended.
    long ProcessStatus(const std::string& field) const;

    std::uint32_t HostId() const { return hostId_; }
    const test::ScratchFolder& Scratch() const { return scratch_; }
    std::string TempFolder() const { return scratch_.Path() + "temp/"; }
    std::string DataFolder() const { return scratch_.Path() + "data/"; }
    std::string TranscriptPath() const { return scratch_.Path() + "transcript.jsonl"; }
    std::string LogText() const;
    std::string AddressBlockName() const;
    std::string InstanceName() const;

private:
    test::ScratchFolder scratch_;
    std::uint32_t hostId_;
    std::string program_;
    test::ScopedEnvironment environment_;
    std::string verifyKey_;
    std::optional<plat::NamedLock> verify_;
    std::optional<plat::Process> process_;
    std::string engineQueue_;
};

// The host's side of the conversation, written from the transport alone: registration,
// requests, and answers to the engine's requests 15, 16 and 17, which it records.
class RawHost {
public:
    struct Notice {
        std::string macroId;
        int status;
        std::uint32_t runId;
    };

    // The host's queue has 12 random characters for a name, unless it is given one.
    explicit RawHost(const std::string& queueName = {});
    ~RawHost();

    // The register result byte (0 on success), or a transport code.
    int Register(std::uint32_t hostId);
    // Posts the unregistration (type 2) and forgets the engine, as a host that leaves does;
    // the transport's code of the post.
    int Unregister();
    // The answer's result byte, or the transport's code when sending or waiting failed.
    int Request(std::uint8_t type, const google::protobuf::Message& message, Common::CMsgPack* answer = nullptr);
    int RequestEmpty(std::uint8_t type);
    int Post(std::uint8_t type, const google::protobuf::Message& message);
    int AddMacro(const std::string& path, VornProto::_MacroDataType type, VornProto::_MacroInfo* info = nullptr);

    void SetConfirm(bool confirm) { confirm_ = confirm; }
    // Waits until `count` status notices have come.
    std::vector<Notice> WaitForNotices(std::size_t count, std::chrono::milliseconds limit = 10s);
    std::vector<std::string> Confirmations();
    std::vector<std::string> Tips();
    int EngineProcessId() const { return engineProcess_; }
    const std::string& EngineQueue() const { return engineQueue_; }

private:
    // Records the engine's request (nullptr when it does not parse), then answers it.
    template <typename Message>
    void Serve(std::uint8_t type, std::function<void(const Message*)> record);
    void Answer(const Common::CMsgPack& request, const google::protobuf::Message* message);

    std::shared_mutex answering_;
    bool closing_ = false;
    std::shared_ptr<Common::CMessageUnitClient> unit_;
    std::string key_;
    int engineProcess_ = 0;
    std::string engineQueue_;
    std::atomic<bool> confirm_ {true};
    std::mutex mutex_;
    std::condition_variable changed_;
    std::vector<Notice> notices_;
    std::vector<std::string> confirmations_;
    std::vector<std::string> tips_;
};

// A host in a process of its own (EngineTestHost), which registers with the engine of
// `hostId` and, given a macro, adds and runs it; see EngineTestHost.cpp for the modes. Its
// queue, which a killed host leaves behind, goes with the object.
class ChildHost {
public:
    ChildHost(const std::string& mode, std::uint32_t hostId, const std::string& folder,
              const std::string& macroFile = {});
    ~ChildHost();

    int Pid() const { return process_ ? process_->Id() : -1; }
    // What the host has answered so far: "15 <macro>", "16 <macro> <status> <run>", "17 <tip>".
    std::vector<std::string> Answered() const;
    // Makes the host unregister and end; its exit status.
    std::optional<int> Leave(std::chrono::milliseconds limit = 10s);
    std::optional<int> Wait(std::chrono::milliseconds limit = 10s);
    void Kill();

private:
    std::string record_;
    std::string queue_;
    std::optional<plat::Process> process_;
};

// The statuses of the engine's notices (16), in order.
constexpr int kStarted = 1, kPaused = 2, kContinued = 3, kEnded = 4;
inline std::vector<int> Statuses(const std::vector<RawHost::Notice>& notices)
{
    std::vector<int> statuses;
    for (const auto& notice : notices)
        statuses.push_back(notice.status);
    return statuses;
}

// A request that names one macro (run, flip, stop...).
template <typename Message>
Message ForMacro(const std::string& id)
{
    Message message;
    message.set_macro_id(id);
    return message;
}

inline std::size_t Occurrences(const std::string& text, const std::string& what)
{
    std::size_t count = 0;
    for (std::size_t at = text.find(what); at != std::string::npos; at = text.find(what, at + 1))
        ++count;
    return count;
}

inline bool WaitUntil(const std::function<bool()>& done, std::chrono::milliseconds limit = 10s)
{
    return test::WaitUntil(done, limit);
}

}  // namespace enginetest
