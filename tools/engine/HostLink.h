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

// The engine's own requests to one host, the one whose macros they concern: the begin
// confirmation (15) asked and awaited on the caller's thread, status notices (16) and
// taskbar tips (17) sent in order by a thread of this host's own, so that a slow host holds
// up neither a macro nor the other hosts.
class CHostLink {
public:
    static constexpr std::size_t kMaxQueued = 256;

    CHostLink(Common::CMessageUnit& unit, CTranscript& transcript, CEngineLog& log, std::uint32_t destination,
              std::string sessionKey);
    CHostLink(const CHostLink&) = delete;
    CHostLink& operator=(const CHostLink&) = delete;
    ~CHostLink();

    // Drops what is still queued, ends the sending thread and sends nothing more.
    void Stop();

    // False once stopped, when the host does not answer, or when it says no.
    bool ConfirmStart(const std::string& macroId);
    void NoticeStatus(const std::string& macroId, MacroStatus status, std::uint32_t runId);
    void Tip(const std::string& text);

private:
    struct Outgoing {
        std::uint8_t type = 0;
        std::shared_ptr<google::protobuf::Message> message;
    };

    bool Stopping() const;
    int Request(std::uint8_t type, const google::protobuf::Message& message, Common::CMsgPack& answer);
    void Queue(std::uint8_t type, std::shared_ptr<google::protobuf::Message> message);
    void SenderMain();

    Common::CMessageUnit& unit_;
    CTranscript& transcript_;
    CEngineLog& log_;
    const std::uint32_t destination_;
    const std::string key_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Outgoing> queue_;
    bool stopping_ = false;
    std::thread sender_;
};

}  // namespace Morvane
