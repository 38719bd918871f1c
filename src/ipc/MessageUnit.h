#pragma once

#include <atomic>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <shared_mutex>
#include <string>
#include <thread>
#include <unordered_map>
#include <vector>

#include "ipc/MessageQueueRecv.h"
#include "ipc/MsgPack.h"
#include "ipc/Reassembler.h"
#include "plat/sys/ProcessWatch.h"
#include "plat/sys/Result.h"

namespace Common {

class CMessageQueueSend;
class CNoticeRecv;

// Sends, receives, matches and dispatches packets over one receiving queue and a table of
// destinations (peers' queues).
//
// Locks: the destination, waiter and thread tables each have their own, and no path holds
// two of them at once. A request's waiter is in the table before its send begins, so its
// answer always finds it; the send itself runs without any table lock, so a peer whose
// queue is slow or wedged holds up nobody else's answers.
class CMessageUnit {
public:
    using Handler = std::function<void(std::shared_ptr<CMsgPack>)>;
    using ErrorCallback = std::function<void(int)>;

    // A unit with its receiving queue (12 random characters when `queueName` is empty) and
    // its receiving threads running.
    template <typename Unit = CMessageUnit>
    static plat::Result<std::shared_ptr<Unit>> Create(const std::string& queueName = {})
    {
        auto queue = CMessageQueueRecv::Create(queueName);
        if (!queue)
            return plat::Result<std::shared_ptr<Unit>>::Failure(queue.Error());
        auto unit = std::make_shared<Unit>(std::move(*queue));
        unit->StartReceiving();
        return unit;
    }

    explicit CMessageUnit(std::unique_ptr<CMessageQueueRecv> queue);
    CMessageUnit(const CMessageUnit&) = delete;
    CMessageUnit& operator=(const CMessageUnit&) = delete;
    // Ends the watch threads, stops the receiving threads and removes the queue.
    virtual ~CMessageUnit();
    // Ends the watch threads and stops the receiving threads; again, it does nothing. A
    // derived class calls it first thing in its destructor, so that no handler runs while
    // the derived part is already gone.
    void Shutdown();

    // Sets PACK_FLAG_ANSWER and sends.
    virtual int Answer(std::uint32_t destination, CMsgPack& packet);
    // Stamps the own source id and puts the packet into the destination's queue in chunks.
    virtual int Send(std::uint32_t destination, CMsgPack& packet);
    // Sends with PACK_FLAG_WAIT and waits for the answer, which lands in `answer`.
    virtual int Request(std::uint32_t destination, CMsgPack& request, CMsgPack& answer,
                        std::uint32_t timeoutMs);
    // One queue message. `turn`, when given, is released as soon as the chunk has its place
    // in the reassembly table, so that other receiving threads can go on.
    virtual void OnReceive(const std::uint8_t* data, std::size_t size,
                           std::unique_lock<std::mutex>* turn = nullptr);

    // Opens the peer queue `queueName` for sending; the new destination id, or 0.
    std::uint32_t Connect(const std::string& queueName);
    // Forgets the destination: its process is no longer watched, and requests waiting for
    // its answers return 14 at once.
    void RemoveDestination(std::uint32_t destination);
    // Watches process `pid` behind `destination`: when it ends, the requests waiting for
    // that destination return 14, the error callback gets 21, and the destination goes
    // away (or, with a handler for type 2, that handler hears of it). A process that
    // cannot be watched counts as ended. A later watch of the same destination replaces
    // this one.
    void WatchProcess(std::uint32_t destination, int pid);

    void SetHandler(std::uint8_t type, Handler handler);
    void SetErrorCallback(ErrorCallback callback);
    void SetSourceId(std::uint32_t sourceId) { sourceId_ = sourceId; }
    std::uint32_t GetSourceId() const { return sourceId_; }
    const std::string& GetQueueName() const { return queue_->GetName(); }
    // See CMessageQueueRecv::RemoveName.
    void RemoveQueueName() { queue_->RemoveName(); }
    int GetLastError() const { return lastError_; }
    std::size_t PendingMessages() const { return reassembler_.PendingMessages(); }
    std::size_t WaitingRequests() const;
    // Threads of the unit's own that have not been joined yet: process watches and type-2
    // handlers. Finished ones are joined whenever a new one starts.
    std::size_t OwnThreads();

    void StartReceiving();

protected:
    void SetLastError(int code) { lastError_ = code; }

private:
    struct OwnThread {
        std::thread thread;
        std::shared_ptr<std::atomic<bool>> finished;
    };

    static bool IsWaitedAnswer(const CMsgPack& packet);
    void OnPeerExit(std::uint32_t destination);
    void AbortWaiters(std::uint32_t destination);
    void StopWatch(std::uint32_t destination);
    // Starts `work` on a thread of the unit's own, unless the unit is stopping. Called with
    // threadsMutex_ held.
    void StartThreadLocked(std::function<void()> work);
    void JoinFinishedThreadsLocked();
    Handler FindHandler(std::uint8_t type) const;
    void LogDrop(const char* reason, std::size_t evicted);

    std::unique_ptr<CMessageQueueRecv> queue_;
    std::atomic<int> lastError_ {0};
    std::atomic<std::uint32_t> sourceId_ {0};

    mutable std::shared_mutex handlersMutex_;
    std::unordered_map<std::uint8_t, Handler> handlers_;
    ErrorCallback errorCallback_;

    std::shared_mutex destinationsMutex_;
    std::unordered_map<std::uint32_t, std::shared_ptr<CMessageQueueSend>> destinations_;

    CReassembler reassembler_;
    std::atomic<std::uint64_t> drops_ {0};

    mutable std::shared_mutex waitersMutex_;
    std::unordered_map<std::uint32_t, std::shared_ptr<CNoticeRecv>> waiters_;
    std::uint32_t waiterNumber_ = 0;

    std::mutex threadsMutex_;
    bool stopping_ = false;
    std::vector<OwnThread> threads_;
    // One watch per watched destination, so that forgetting a destination ends its watch.
    std::unordered_map<std::uint32_t, std::shared_ptr<plat::ProcessWatch>> watches_;
};

}  // namespace Common
