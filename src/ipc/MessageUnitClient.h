#pragma once

#include <atomic>
#include <cstdint>
#include <string>

#include "ipc/MessageUnit.h"

namespace Common {

// The unit of a client that talks to one server.
class CMessageUnitClient : public CMessageUnit {
public:
    using CMessageUnit::CMessageUnit;
    ~CMessageUnitClient() override { Shutdown(); }

    // False (last error 13) when the server's queue cannot be opened.
    bool ConnectServer(const std::string& queueName);
    void DisconnectServer();
    void WatchServerProcess(int pid);
    std::uint32_t GetServerId() const { return server_; }

    virtual int AnswerServer(CMsgPack& packet);
    virtual int SendServer(CMsgPack& packet);
    virtual int RequestServer(CMsgPack& request, CMsgPack& answer, std::uint32_t timeoutMs);

private:
    std::atomic<std::uint32_t> server_ {0};
};

}  // namespace Common
