/*
 * Keeps one server destination id in server_ and sends every *Server call through the base unit
 * with that id.
 */
#include "ipc/MessageUnitClient.h"

namespace Common {

bool CMessageUnitClient::ConnectServer(const std::string& queueName)
{
    const std::uint32_t id = Connect(queueName);
    // The id is stored even when it is 0, so later server calls fail with IPC_ERR_NO_DESTINATION,
    // because Connect never hands out 0.
    server_ = id;
    if (id == 0) {
        SetLastError(IPC_ERR_CONNECT);
        return false;
    }
    return true;
}

void CMessageUnitClient::DisconnectServer()
{
    // exchange clears the id before removal, so concurrent server calls already see 0.
    RemoveDestination(server_.exchange(0));
}

void CMessageUnitClient::WatchServerProcess(int pid)
{
    WatchProcess(server_, pid);
}

int CMessageUnitClient::AnswerServer(CMsgPack& packet)
{
    return Answer(server_, packet);
}

int CMessageUnitClient::SendServer(CMsgPack& packet)
{
    return Send(server_, packet);
}

int CMessageUnitClient::RequestServer(CMsgPack& request, CMsgPack& answer, std::uint32_t timeoutMs)
{
    return Request(server_, request, answer, timeoutMs);
}

}  // namespace Common
