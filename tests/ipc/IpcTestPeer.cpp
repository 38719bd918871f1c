// The other process of the two-process transport tests.
//
//   IpcTestPeer serve <own queue> <client queue>
//       Answers the client: type 3 echoes the payload, type 4 answers after 300 ms, type 6
//       is never answered, a posted type 5 ends the process at once. Posts type 9 to the
//       client once it is ready.
//   IpcTestPeer wedge <queue>
//       Takes the queue's lock and dies holding it, as a peer killed in the middle of a
//       queue operation would.
//   IpcTestPeer half <queue>
//       Takes the lock, writes half a message into the next free slot and dies before the
//       message counts.
//   IpcTestPeer hold <queue>
//       Takes the lock and keeps it, alive, until it is killed.
//   IpcTestPeer flood <queue> <sender>
//       Puts numbered messages (ipctest::FloodMessage) as fast as it can until it is killed.
#include <chrono>
#include <cstdio>
#include <cstring>
#include <string>
#include <thread>

#include "IpcTestSupport.h"
#include "IpcTestTypes.h"
#include "ipc/MessageQueueSend.h"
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

enum class Lock { DieHolding, DieHalfway, Hold };

int TakeLock(const char* name, Lock what)
{
    ipctest::MappedQueue queue(name);
    Common::SharedQueueHeader* header = queue.Header();
    if (!header || ::pthread_mutex_lock(&header->lock) != 0)
        return 1;
    if (what == Lock::DieHalfway) {
        std::uint8_t* slot = queue.NextFreeSlot();
        reinterpret_cast<Common::SharedQueueSlot*>(slot)->size = header->slotSize;
        std::memset(slot + Common::kSlotHeaderSize, ipctest::kHalfMessageByte, header->slotSize / 2);
    }
    if (what != Lock::Hold)
        std::_Exit(0);
    for (;;)
        std::this_thread::sleep_for(std::chrono::hours(1));
}

int Flood(const char* name, std::uint32_t sender)
{
    auto queue = Common::CMessageQueueSend::Open(name);
    if (!queue)
        return 1;
    // Made beforehand, so that the sender spends its time in the queue.
    std::vector<std::vector<std::uint8_t>> messages;
    for (std::uint32_t number = 0; number < 256; ++number)
        messages.push_back(ipctest::FloodMessage(sender, number));
    for (std::uint32_t number = 0;; ++number) {
        std::vector<std::uint8_t>& message = messages[number % 256];
        std::memcpy(message.data() + 4, &number, 4);
        if (!(*queue)->Put(message.data(), message.size()))
            return 1;
    }
}

}  // namespace

int main(int argc, char** argv)
{
    const std::string mode = argc > 1 ? argv[1] : "";
    if (argc == 4 && mode == "serve")
        return Serve(argv[2], argv[3]);
    if (argc == 3 && mode == "wedge")
        return TakeLock(argv[2], Lock::DieHolding);
    if (argc == 3 && mode == "half")
        return TakeLock(argv[2], Lock::DieHalfway);
    if (argc == 3 && mode == "hold")
        return TakeLock(argv[2], Lock::Hold);
    if (argc == 4 && mode == "flood")
        return Flood(argv[2], static_cast<std::uint32_t>(std::stoul(argv[3])));
    std::fprintf(stderr, "usage: IpcTestPeer serve <own queue> <client queue> | wedge|half|hold <queue> | "
                         "flood <queue> <sender>\n");
    return 2;
}
