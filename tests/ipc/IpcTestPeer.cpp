// The other process of the two-process transport tests.
//
//   IpcTestPeer serve <own queue> <client queue>
//       Answers the client: type 3 echoes the payload, type 4 answers after 300 ms, type 6
//       is never answered, a posted type 5 ends the process at once. Posts type 9 to the
//       client once it is ready.
//   IpcTestPeer wedge <queue>
//       Takes the lock inside the queue and dies holding it, as a peer killed in the
//       middle of a queue operation would.
#include <boost/interprocess/ipc/message_queue.hpp>
#include <boost/interprocess/mapped_region.hpp>
#include <boost/interprocess/shared_memory_object.hpp>

#include <chrono>
#include <cstdio>
#include <cstring>
#include <thread>

#include "IpcTestTypes.h"
#include "ipc/MessageUnitClient.h"

namespace {

using Common::CMessageUnitClient;
using Common::CMsgPack;

int Serve(const char* ownQueue, const char* clientQueue)
{
    auto unit = Common::CMessageUnit::Create<CMessageUnitClient>(ownQueue);
    if (!unit || !(*unit)->ConnectServer(clientQueue)) {
        std::fprintf(stderr, "peer: cannot set up\n");
        return 1;
    }
    CMessageUnitClient& client = **unit;
    auto answerWithPayload = [&client](const std::shared_ptr<CMsgPack>& request) {
        CMsgPack answer;
        answer.CopyHeader(*request);
        answer.SetPayload(request->SharedPayload());
        [[maybe_unused]] int code = client.AnswerServer(answer);
    };
    client.SetHandler(ipctest::kEcho, answerWithPayload);
    client.SetHandler(ipctest::kLateEcho, [answerWithPayload](std::shared_ptr<CMsgPack> request) {
        std::this_thread::sleep_for(ipctest::kLateAnswerDelay);
        answerWithPayload(request);
    });
    client.SetHandler(ipctest::kNeverAnswered, [](std::shared_ptr<CMsgPack>) {});
    client.SetHandler(ipctest::kQuit, [](std::shared_ptr<CMsgPack>) { std::_Exit(0); });
    CMsgPack ready(ipctest::kReady);
    if (client.SendServer(ready) != Common::IPC_OK)
        return 1;
    // Everything happens on the receiving threads; the client ends us.
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

int Wedge(const char* queueName)
{
    namespace bip = boost::interprocess;
    using OpenCreate = bip::ipcdetail::managed_open_or_create_impl<bip::shared_memory_object, 0, true, false>;
    using Header = bip::ipcdetail::mq_hdr_t<bip::offset_ptr<void>>;
    bip::shared_memory_object object(bip::open_only, queueName, bip::read_write);
    bip::mapped_region region(object, bip::read_write);
    auto* header = reinterpret_cast<Header*>(static_cast<char*>(region.get_address()) +
                                             OpenCreate::ManagedOpenOrCreateUserOffset);
    header->m_mutex.lock();
    std::_Exit(0);
}

}  // namespace

int main(int argc, char** argv)
{
    if (argc == 4 && std::strcmp(argv[1], "serve") == 0)
        return Serve(argv[2], argv[3]);
    if (argc == 3 && std::strcmp(argv[1], "wedge") == 0)
        return Wedge(argv[2]);
    std::fprintf(stderr, "usage: IpcTestPeer serve <own queue> <client queue> | wedge <queue>\n");
    return 2;
}
