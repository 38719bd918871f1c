/*
 * Carries packets between this unit's receiving queue and the peers' queues. Send splits a payload
 * into queue messages, each an encoded header followed by a chunk. OnReceive feeds each message to
 * the reassembler; a whole packet goes either to the waiting request with its id or to the handler
 * for its type. Request puts a waiter under a free packet id before sending, then waits on it.
 * Process watches and peer-exit handlers run on threads the unit owns, and Shutdown joins them
 * after the receiving threads stop.
 */
#include "ipc/MessageUnit.h"

#include <chrono>
#include <functional>

#include "diag/LogWriter.h"
#include "ipc/MessageQueueSend.h"
#include "ipc/NoticeRecv.h"

namespace Common {
namespace {

// Malformed chunks are logged, but a peer that floods us must not fill the disk.
constexpr std::uint64_t kDropsLoggedInFull = 16;
// The first 16 drops are each logged; after that only every 1000th is: drops 17 to 999 are silent,
// 1000 and 2000 are logged.
constexpr std::uint64_t kDropLogInterval = 1000;

// Mixes the name's hash with the current second, so the same name connected at a different second
// starts from a different id; Connect then steps past 0 and any id already taken.
std::uint32_t DestinationSeed(const std::string& queueName)
{
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(
        std::chrono::system_clock::now().time_since_epoch());
    return static_cast<std::uint32_t>(std::hash<std::string>{}(queueName)) ^
           static_cast<std::uint32_t>(seconds.count());
}

}  // namespace

CMessageUnit::CMessageUnit(std::unique_ptr<CMessageQueueRecv> queue) : queue_(std::move(queue)) {}

CMessageUnit::~CMessageUnit()
{
    Shutdown();
}

void CMessageUnit::Shutdown()
{
    {
        std::lock_guard lock(threadsMutex_);
        // stopping_ is set under threadsMutex_ before anything else, so a watch that ends now
        // cannot start a peer-exit thread that the swap below would miss.
        stopping_ = true;
        for (auto& [destination, watch] : watches_)
            watch->Stop();
        watches_.clear();
    }
    // The receiving threads use the tables, so they stop before anything is freed.
    queue_->SetCallback(nullptr);
    // The joins run outside threadsMutex_ because a finishing watch thread takes that mutex to
    // remove its own entry; joining while holding it could block both sides for good.
    std::vector<OwnThread> threads;
    {
        std::lock_guard lock(threadsMutex_);
        threads.swap(threads_);
    }
    for (auto& own : threads)
        own.thread.join();
}

void CMessageUnit::StartReceiving()
{
    queue_->SetCallback([this](const std::uint8_t* data, std::size_t size,
                               std::unique_lock<std::mutex>& turn) { OnReceive(data, size, &turn); });
}

int CMessageUnit::Answer(std::uint32_t destination, CMsgPack& packet)
{
    packet.header.flags |= PACK_FLAG_ANSWER;
    return Send(destination, packet);
}

// With a payload of 2 × kMaxChunkPayload + 1 bytes, three messages go out and the last has
// chunk_length 1. The do-while sends an empty payload as one header-only message.
int CMessageUnit::Send(std::uint32_t destination, CMsgPack& packet)
{
    packet.header.source_id = sourceId_;
    std::shared_ptr<CMessageQueueSend> queue;
    {
        std::shared_lock lock(destinationsMutex_);
        if (auto found = destinations_.find(destination); found != destinations_.end())
            queue = found->second;
    }
    if (!queue) {
        lastError_ = IPC_ERR_NO_DESTINATION;
        return IPC_ERR_NO_DESTINATION;
    }
    const std::vector<std::uint8_t>& payload = packet.GetPayload();
    // total_length is a 32-bit field on the wire.
    if (payload.size() > UINT32_MAX) {
        lastError_ = IPC_ERR_SEND;
        return IPC_ERR_SEND;
    }
    packet.header.total_length = static_cast<std::uint32_t>(payload.size());

    std::uint8_t message[kQueueMessageSize];
    // Only this copy's chunk_length changes, so every chunk carries the same packet_id and
    // total_length.
    CPackHeader header = packet.header;
    std::size_t offset = 0;
    do {
        const std::size_t chunk = std::min(payload.size() - offset, kMaxChunkPayload);
        header.chunk_length = static_cast<std::uint32_t>(chunk);
        header.Encode(message);
        std::copy_n(payload.data() + offset, chunk, message + kPackHeaderSize);
        if (!queue->Put(message, kPackHeaderSize + chunk)) {
            lastError_ = IPC_ERR_SEND;
            return IPC_ERR_SEND;
        }
        offset += chunk;
    } while (offset < payload.size());
    return IPC_OK;
}

int CMessageUnit::Request(std::uint32_t destination, CMsgPack& request, CMsgPack& answer,
                          std::uint32_t timeoutMs)
{
    request.header.flags |= PACK_FLAG_WAIT;
    auto notice = std::make_shared<CNoticeRecv>(destination, &answer);
    std::uint32_t packetId = 0;
    {
        std::unique_lock lock(waitersMutex_);
        // The waiter's own number keeps requests of the same millisecond apart.
        packetId = request.header.packet_id + ++waiterNumber_;
        while (waiters_.contains(packetId))
            ++packetId;
        request.header.packet_id = packetId;
        // The waiter is in the table before Send starts, so an answer that arrives during the send
        // still finds it.
        waiters_.emplace(packetId, notice);
    }
    if (const int code = Send(destination, request); code != IPC_OK) {
        std::unique_lock lock(waitersMutex_);
        waiters_.erase(packetId);
        lastError_ = code;
        return code;
    }
    int result = IPC_OK;
    switch (notice->Wait(std::chrono::milliseconds(timeoutMs))) {
    case CNoticeRecv::Outcome::Answered:
        // The caller reads the answer's own result; the unit only remembers it.
        if (answer.header.result != 0)
            lastError_ = answer.header.result;
        break;
    // AbortWaiters causes Aborted when the destination is removed or its process ends; the caller
    // sees it as a timeout.
    case CNoticeRecv::Outcome::Aborted:
    case CNoticeRecv::Outcome::TimedOut:
        lastError_ = IPC_ERR_TIMEOUT;
        result = IPC_ERR_TIMEOUT;
        break;
    }
    // The waiter leaves the table whatever the outcome, and OnReceive drops any answer that comes
    // later for this id.
    std::unique_lock lock(waitersMutex_);
    waiters_.erase(packetId);
    return result;
}

std::size_t CMessageUnit::WaitingRequests() const
{
    std::shared_lock lock(waitersMutex_);
    return waiters_.size();
}

void CMessageUnit::OnReceive(const std::uint8_t* data, std::size_t size,
                             std::unique_lock<std::mutex>* turn)
{
    const CReassembler::Outcome outcome = reassembler_.Add(data, size);
    // The turn is given up before anything that may take long (a handler, or waiting for a
    // sender that holds the waiter table); quick work keeps it, which spares waking the next
    // receiving thread.
    const auto releaseTurn = [turn] {
        if (turn && turn->owns_lock())
            turn->unlock();
    };
    if (outcome.dropped || outcome.evicted > 0)
        LogDrop(outcome.dropped, outcome.evicted);
    // Until a packet is whole, nothing more happens and the turn stays with this thread.
    if (!outcome.packet)
        return;
    if (IsWaitedAnswer(*outcome.packet)) {
        // If the shared lock is free right away, the quick hand-over to the notice keeps the turn.
        // If a request holds the table to add or erase its waiter, the turn is given up before
        // blocking, so other receivers go on.
        std::shared_lock lock(waitersMutex_, std::try_to_lock);
        if (!lock.owns_lock()) {
            releaseTurn();
            lock.lock();
        }
        // An answer whose request has stopped waiting is dropped.
        if (auto found = waiters_.find(outcome.packet->header.packet_id); found != waiters_.end())
            found->second->Answer(*outcome.packet);
        return;
    }
    // The handler is a copy taken under handlersMutex_, so a SetHandler call during the handler's
    // run does not affect it.
    releaseTurn();
    if (Handler handler = FindHandler(outcome.packet->header.type))
        handler(outcome.packet);
}

// Both flags are needed. An answer built with CopyHeader from a waited request keeps
// PACK_FLAG_WAIT, and Answer adds PACK_FLAG_ANSWER. An Answer to a plain Send lacks WAIT and goes
// to the type's handler instead.
bool CMessageUnit::IsWaitedAnswer(const CMsgPack& packet)
{
    constexpr std::uint8_t kAnswerFlags = PACK_FLAG_WAIT | PACK_FLAG_ANSWER;
    return (packet.header.flags & kAnswerFlags) == kAnswerFlags;
}

std::uint32_t CMessageUnit::Connect(const std::string& queueName)
{
    auto queue = CMessageQueueSend::Open(queueName);
    if (!queue) {
        WriteError(GetLogWriter(), "connect: %s", queue.Error().c_str());
        return 0;
    }
    std::unique_lock lock(destinationsMutex_);
    // Ids never leave the process; they only have to be non-zero and unique here.
    std::uint32_t id = DestinationSeed(queueName);
    // For example, a seed of 0 becomes 1, and if 1 is taken it becomes 2.
    while (id == 0 || destinations_.contains(id))
        ++id;
    destinations_.emplace(id, std::move(*queue));
    return id;
}

// The destination is erased first, so no new Send or Request finds it. Then its watch stops, and
// then the requests still waiting for it are released.
void CMessageUnit::RemoveDestination(std::uint32_t destination)
{
    {
        std::unique_lock lock(destinationsMutex_);
        destinations_.erase(destination);
    }
    StopWatch(destination);
    AbortWaiters(destination);
}

void CMessageUnit::WatchProcess(std::uint32_t destination, int pid)
{
    // The watch is built before the lock is taken. If the unit is stopping, it is simply dropped.
    auto watch = std::make_shared<plat::ProcessWatch>();
    std::lock_guard lock(threadsMutex_);
    if (stopping_)
        return;
    if (auto old = watches_.find(destination); old != watches_.end())
        old->second->Stop();
    watches_[destination] = watch;
    StartThreadLocked([this, destination, pid, watch] {
        const plat::ProcessWatch::Outcome outcome = watch->Wait(pid);
        {
            std::lock_guard lock(threadsMutex_);
            // The pointer check leaves a newer watch for the same destination in place: a replaced
            // watch's thread finds the new entry and erases nothing.
            if (auto mine = watches_.find(destination); mine != watches_.end() && mine->second == watch)
                watches_.erase(mine);
        }
        if (outcome == plat::ProcessWatch::Outcome::Stopped)
            return;
        // A peer we cannot watch would hold its waiters and its place for good.
        if (outcome == plat::ProcessWatch::Outcome::Failed)
            WriteError(GetLogWriter(), "cannot watch process %d of queue destination %u; it counts as ended",
                       pid, destination);
        OnPeerExit(destination);
    });
}

void CMessageUnit::StopWatch(std::uint32_t destination)
{
    std::lock_guard lock(threadsMutex_);
    if (auto found = watches_.find(destination); found != watches_.end()) {
        found->second->Stop();
        watches_.erase(found);
    }
}

// A shared lock is enough, because only the notices change, not the table.
void CMessageUnit::AbortWaiters(std::uint32_t destination)
{
    std::shared_lock lock(waitersMutex_);
    for (auto& [id, notice] : waiters_) {
        if (notice->Destination() == destination)
            notice->Abort();
    }
}

void CMessageUnit::OnPeerExit(std::uint32_t destination)
{
    {
        // A destination already removed (by RemoveDestination or an earlier exit) gets no callback
        // and no handler call.
        std::shared_lock lock(destinationsMutex_);
        if (!destinations_.contains(destination))
            return;
    }
    Handler exitHandler = FindHandler(kPeerExitType);
    // Without a handler to decide, the destination goes before the waiters are released,
    // so that nobody starts a new wait on a dead peer in between.
    if (!exitHandler)
        RemoveDestination(destination);
    else
        AbortWaiters(destination);
    // The callback is copied under the lock and called after it is released, so it may call
    // SetErrorCallback or SetHandler without blocking on handlersMutex_.
    ErrorCallback callback;
    {
        std::shared_lock lock(handlersMutex_);
        callback = errorCallback_;
    }
    if (callback)
        callback(IPC_ERR_PEER_EXIT);
    if (exitHandler) {
        auto packet = std::make_shared<CMsgPack>(kPeerExitType);
        // source_id names the peer that ended, so the handler knows which destination to act on.
        packet->header.source_id = destination;
        std::lock_guard lock(threadsMutex_);
        StartThreadLocked([exitHandler, packet] { exitHandler(packet); });
    }
}

void CMessageUnit::StartThreadLocked(std::function<void()> work)
{
    if (stopping_)
        return;
    JoinFinishedThreadsLocked();
    auto finished = std::make_shared<std::atomic<bool>>(false);
    std::thread thread([work = std::move(work), finished]() mutable {
        work();
        // What the work captured goes first: once the flag is up, joining takes no time.
        work = nullptr;
        finished->store(true);
    });
    threads_.push_back({std::move(thread), std::move(finished)});
}

void CMessageUnit::JoinFinishedThreadsLocked()
{
    // Only threads whose flag is up are joined, so the join is short enough to run under
    // threadsMutex_.
    std::erase_if(threads_, [](OwnThread& own) {
        if (!own.finished->load())
            return false;
        own.thread.join();
        return true;
    });
}

std::size_t CMessageUnit::OwnThreads()
{
    std::lock_guard lock(threadsMutex_);
    JoinFinishedThreadsLocked();
    return threads_.size();
}

void CMessageUnit::SetHandler(std::uint8_t type, Handler handler)
{
    std::unique_lock lock(handlersMutex_);
    if (handler)
        handlers_[type] = std::move(handler);
    else
        handlers_.erase(type);
}

void CMessageUnit::SetErrorCallback(ErrorCallback callback)
{
    std::unique_lock lock(handlersMutex_);
    errorCallback_ = std::move(callback);
}

CMessageUnit::Handler CMessageUnit::FindHandler(std::uint8_t type) const
{
    std::shared_lock lock(handlersMutex_);
    auto found = handlers_.find(type);
    return found != handlers_.end() ? found->second : Handler();
}

void CMessageUnit::LogDrop(const char* reason, std::size_t evicted)
{
    const std::uint64_t count = ++drops_;
    if (count > kDropsLoggedInFull && count % kDropLogInterval != 0)
        return;
    // A null reason means this call only reports evictions, but it still counts toward drops_.
    if (reason)
        WriteError(GetLogWriter(), "queue %s: dropped a chunk (%s); %llu drops so far",
                   GetQueueName().c_str(), reason, static_cast<unsigned long long>(count));
    if (evicted > 0)
        WriteError(GetLogWriter(), "queue %s: gave up %zu partial messages to make room",
                   GetQueueName().c_str(), evicted);
}

}  // namespace Common
