#include "ipc/MessageQueueRecv.h"

#include <boost/interprocess/ipc/message_queue.hpp>
#include <boost/interprocess/permissions.hpp>

#include <chrono>
#include <condition_variable>
#include <thread>
#include <vector>

#include "diag/LogWriter.h"
#include "ipc/IpcCodes.h"
#include "ipc/RandomString.h"
#include "plat/sys/UserIdentity.h"

namespace Common {

namespace bip = boost::interprocess;

namespace {

constexpr int kReceivingThreads = 3;
// A queue made by someone else may have bigger slots; beyond this we do not follow.
constexpr std::size_t kMaxSlotSize = 1 << 20;
// How long a stop waits for threads that are not inside the callback. Boost's queue lock
// is not robust: a peer that died holding it leaves our threads blocked for good, and
// those are left behind rather than hanging the caller.
constexpr auto kStopBound = std::chrono::seconds(1);

}  // namespace

struct CMessageQueueRecv::State {
    std::string name;
    std::unique_ptr<bip::message_queue> queue;
    std::size_t slotSize = kQueueMessageSize;
    // One thread at a time waits in the queue, so messages are taken in queue order.
    std::mutex turn;

    std::mutex mutex;
    std::condition_variable changed;
    Callback callback;
    bool stopping = true;
    // Threads left stuck by an earlier stop never call a later callback.
    std::uint64_t generation = 0;
    int running = 0;
    int inCallback = 0;
};

namespace {

using State = CMessageQueueRecv::State;

void ReceiveLoop(std::shared_ptr<State> state)
{
    std::vector<std::uint8_t> buffer(state->slotSize);
    CMessageQueueRecv::Callback callback;
    std::uint64_t generation = 0;
    {
        std::lock_guard lock(state->mutex);
        callback = state->callback;
        generation = state->generation;
    }
    // The turn stays with this thread across messages unless the callback gives it up (to
    // run a handler): handing it over wakes another thread, which costs time per message.
    std::unique_lock turn(state->turn, std::defer_lock);
    for (;;) {
        if (!turn.owns_lock())
            turn.lock();
        {
            std::lock_guard lock(state->mutex);
            if (state->stopping || state->generation != generation)
                break;
        }
        std::size_t received = 0;
        unsigned int priority = 0;
        try {
            state->queue->receive(buffer.data(), buffer.size(), received, priority);
        } catch (const bip::interprocess_exception& error) {
            WriteError(GetLogWriter(), "receive from queue %s: %s", state->name.c_str(), error.what());
            break;
        }
        {
            std::lock_guard lock(state->mutex);
            if (state->stopping || state->generation != generation)
                break;
            ++state->inCallback;
        }
        // Empty messages only wake us for a stop; they carry nothing.
        if (received > 0) {
            try {
                callback(buffer.data(), received, turn);
            } catch (const std::exception& error) {
                WriteError(GetLogWriter(), "receive callback of queue %s: %s", state->name.c_str(),
                           error.what());
            }
        }
        std::lock_guard lock(state->mutex);
        --state->inCallback;
        state->changed.notify_all();
    }
    std::lock_guard lock(state->mutex);
    --state->running;
    state->changed.notify_all();
}

}  // namespace

plat::Result<std::unique_ptr<CMessageQueueRecv>> CMessageQueueRecv::Create(const std::string& name)
{
    using Outcome = plat::Result<std::unique_ptr<CMessageQueueRecv>>;
    auto state = std::make_shared<State>();
    state->name = name.empty() ? RandomString(kQueueNameLength) : name;
    if (state->name.empty())
        return Outcome::Failure("no random queue name");
    try {
        bip::permissions ownerOnly(0600);
        state->queue = std::make_unique<bip::message_queue>(
            bip::open_or_create, state->name.c_str(), kQueueCapacity, kQueueMessageSize, ownerOnly);
    } catch (const bip::interprocess_exception& error) {
        return Outcome::Failure("queue " + state->name + ": " + error.what());
    }
    if (!plat::IsOwnSharedObject(state->name))
        return Outcome::Failure("queue " + state->name + " belongs to another user");
    state->slotSize = state->queue->get_max_msg_size();
    if (state->slotSize < kQueueMessageSize || state->slotSize > kMaxSlotSize)
        return Outcome::Failure("queue " + state->name + " has unusable slots of " +
                                std::to_string(state->slotSize) + " bytes");
    return std::make_unique<CMessageQueueRecv>(std::move(state));
}

CMessageQueueRecv::CMessageQueueRecv(std::shared_ptr<State> state) : state_(std::move(state)) {}

CMessageQueueRecv::~CMessageQueueRecv()
{
    StopThreads();
    bip::message_queue::remove(state_->name.c_str());
}

void CMessageQueueRecv::SetCallback(Callback callback)
{
    StopThreads();
    if (!callback)
        return;
    {
        std::lock_guard lock(state_->mutex);
        state_->callback = std::move(callback);
        state_->stopping = false;
        ++state_->generation;
        state_->running += kReceivingThreads;
    }
    for (int i = 0; i < kReceivingThreads; ++i)
        std::thread(ReceiveLoop, state_).detach();
}

void CMessageQueueRecv::StopThreads()
{
    std::unique_lock lock(state_->mutex);
    // Threads left stuck by an earlier stop are not waited for again.
    if (state_->stopping) {
        state_->callback = nullptr;
        return;
    }
    state_->stopping = true;
    // One empty message wakes the thread that waits in the queue; the others see the flag
    // when their turn comes. It is sent from a thread of its own because the queue's lock
    // may be held by a dead peer, and a full queue needs no waking.
    std::thread([state = state_] {
        try {
            [[maybe_unused]] bool sent = state->queue->try_send("", 0, 0);
        } catch (const bip::interprocess_exception&) {
        }
    }).detach();
    const auto deadline = std::chrono::steady_clock::now() + kStopBound;
    state_->changed.wait_until(lock, deadline, [&] { return state_->running == 0; });
    // A callback that has begun is always waited for: it uses its owner's objects.
    state_->changed.wait(lock, [&] { return state_->inCallback == 0; });
    if (state_->running > 0)
        WriteError(GetLogWriter(), "%d receiving threads of queue %s are stuck in the queue",
                   state_->running, state_->name.c_str());
    state_->callback = nullptr;
}

const std::string& CMessageQueueRecv::GetName() const
{
    return state_->name;
}

long CMessageQueueRecv::WaitingMessages() const
{
    try {
        return static_cast<long>(state_->queue->get_num_msg());
    } catch (const bip::interprocess_exception&) {
        return -1;
    }
}

}  // namespace Common
