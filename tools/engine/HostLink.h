#pragma once

#include <condition_variable>
#include <cstdint>
#include <deque>
#include <memory>
#include <mutex>
#include <string>
#include <thread>

#include "MacroRun.h"

namespace google::protobuf {
class Message;
}
namespace Common {
class CMessageUnit;
class CMsgPack;
}

namespace Morvane {

class CEngineLog;
class CTranscript;

// The engine's own requests to its host (the client that registered last): the begin
// confirmation (15) asked and awaited on the caller's thread, status notices (16) and
// taskbar tips (17) sent in order by one thread of their own, so that a slow host never
// holds up a macro.
class CHostLink {
public:
    static constexpr std::size_t kMaxQueued = 256;

    CHostLink(Common::CMessageUnit& unit, CTranscript& transcript, CEngineLog& log);
    CHostLink(const CHostLink&) = delete;
    CHostLink& operator=(const CHostLink&) = delete;
    ~CHostLink();

    void SetHost(std::uint32_t destination, const std::string& sessionKey);
    // Forgets the host if it is `destination`.
    void DropHost(std::uint32_t destination);
    // Drops what is still queued and ends the sending thread.
    void Stop();

    // False without a host, when the host does not answer, or when it says no.
    bool ConfirmStart(const std::string& macroId);
    void NoticeStatus(const std::string& macroId, MacroStatus status, std::uint32_t runId);
    void Tip(const std::string& text);

private:
    struct Host {
        std::uint32_t destination = 0;
        std::string key;
    };
    struct Outgoing {
        std::uint8_t type = 0;
        std::shared_ptr<google::protobuf::Message> message;
    };

    Host CurrentHost() const;
    int Request(const Host& host, std::uint8_t type, const google::protobuf::Message& message,
                Common::CMsgPack& answer);
    void Queue(std::uint8_t type, std::shared_ptr<google::protobuf::Message> message);
    void SenderMain();

    Common::CMessageUnit& unit_;
    CTranscript& transcript_;
    CEngineLog& log_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    Host host_;
    std::deque<Outgoing> queue_;
    bool stopping_ = false;
    std::thread sender_;
};

}  // namespace Morvane
