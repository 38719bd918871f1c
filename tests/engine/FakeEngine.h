#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

#include "engine/VornEngine.pb.h"
#include "ipc/MessageUnit.h"

namespace enginetest {

// One packet the fake engine received from the host, its payload deciphered.
struct ReceivedPacket {
    std::uint8_t type = 0;
    std::uint8_t flags = 0;
    std::size_t payloadSize = 0;
    std::shared_ptr<google::protobuf::Message> body;  // null for an empty payload

    template <typename Message>
    const Message& As() const
    {
        return dynamic_cast<const Message&>(*body);
    }
};

// An engine inside the test process: its own queue, an address block with a fresh RSA key
// under the given host id, registration and an answer to every host request, as a real
// engine gives them. What it answers can be changed per type.
class FakeEngine {
public:
    explicit FakeEngine(std::uint32_t hostId);
    ~FakeEngine();
    FakeEngine(const FakeEngine&) = delete;
    FakeEngine& operator=(const FakeEngine&) = delete;

    // The result byte of the answers to `type` (0 unless set).
    void SetResult(std::uint8_t type, std::uint8_t result);
    // Refuses the next `count` registrations with result 1.
    void RefuseRegistrations(int count);
    // The _AddMacro_A payload for the next adds, in order; once used up, each add gets a
    // record whose macro_id is the file name. A raw string is sent as it stands.
    void QueueAddAnswer(VornProto::_MacroInfo info);
    void QueueRawAddAnswer(std::string payload);
    // The engine process the host is told to watch, in the registration's answer and in
    // the address block (by default the test process, and 0 in the block).
    void SetProcessId(int pid);
    // Runs on the engine's receiving thread before the answer to `type` goes out.
    void BeforeAnswer(std::uint8_t type, std::function<void()> hook);

    // Sends one of the engine's own requests to the host and waits for the answer;
    // the transport's code.
    int RequestHost(std::uint8_t type, const google::protobuf::Message& request,
                    Common::CMsgPack& answer);

    std::vector<ReceivedPacket> Received() const;
    std::vector<std::uint8_t> ReceivedTypes() const;
    // Waits up to 3 s until `count` packets have come.
    bool WaitForPackets(std::size_t count) const;
    const std::string& SessionKey() const { return sessionKey_; }

private:
    void OnPacket(const std::shared_ptr<Common::CMsgPack>& packet);
    void OnRegister(const Common::CMsgPack& packet);
    std::function<void()> HookFor(std::uint8_t type) const;
    void Answer(const Common::CMsgPack& request, std::uint8_t result, const std::string* payload);

    std::string blockName_;
    std::shared_ptr<Common::CMessageUnit> unit_;
    struct KeyPair;
    std::unique_ptr<KeyPair> key_;
    int processId_;
    std::uint32_t host_ = 0;
    std::string sessionKey_;

    mutable std::mutex mutex_;
    mutable std::condition_variable arrived_;
    std::vector<ReceivedPacket> received_;
    std::map<std::uint8_t, std::uint8_t> results_;
    std::map<std::uint8_t, std::function<void()>> hooks_;
    int refusals_ = 0;
    std::vector<std::string> addAnswers_;
};

// A host id of this process's own, so that tests never meet a real engine or each other.
std::uint32_t UniqueHostId();

}  // namespace enginetest
