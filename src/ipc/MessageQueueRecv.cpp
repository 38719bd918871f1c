#include "ipc/MessageQueueRecv.h"

#include <condition_variable>
#include <thread>
#include <vector>

#include "diag/LogWriter.h"
#include "ipc/IpcCodes.h"
#include "ipc/RandomString.h"
#include "ipc/SharedQueue.h"

namespace Common {

namespace {

constexpr int kReceivingThreads = 3;

}  // namespace

struct CMessageQueueRecv::State {
    std::string name;
    std::unique_ptr<CSharedQueue> queue;
    // One thread at a time waits in the queue, so messages are taken in queue order.
    std::mutex turn;

    std::mutex mutex;
    std::condition_variable changed;
    Callback callback;
    bool stopping = true;
    int running = 0;
    int inCallback = 0;
};

namespace {

using State = CMessageQueueRecv::State;

void ReceiveLoop(std::shared_ptr<State> state)
{
    std::vector<std::uint8_t> buffer(state->queue->SlotSize());
    CMessageQueueRecv::Callback callback;
    {
        std::lock_guard lock(state->mutex);
        callback = state->callback;
    }
    const auto stopping = [&state] {
        std::lock_guard lock(state->mutex);
        return state->stopping;
    };
    // The turn stays with this thread across messages unless the callback gives it up (to
    // run a handler): handing it over wakes another thread, which costs time per message.
    std::unique_lock turn(state->turn, std::defer_lock);
    for (;;) {
        if (!turn.owns_lock())
            turn.lock();
        const std::optional<std::size_t> received = state->queue->Receive(buffer.data(), stopping);
        {
            std::lock_guard lock(state->mutex);
            if (!received || state->stopping)
                break;
            ++state->inCallback;
        }
        // Empty messages carry nothing.
        if (*received > 0) {
            try {
                callback(buffer.data(), *received, turn);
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
    auto queue = CSharedQueue::Create(state->name, kQueueCapacity, kQueueMessageSize);
    if (!queue)
        return Outcome::Failure(queue.Error());
    state->queue = std::move(*queue);
    if (state->queue->SlotSize() < kQueueMessageSize)
        return Outcome::Failure("queue " + state->name + " has unusable slots of " +
                                std::to_string(state->queue->SlotSize()) + " bytes");
    return std::make_unique<CMessageQueueRecv>(std::move(state));
}

CMessageQueueRecv::CMessageQueueRecv(std::shared_ptr<State> state) : state_(std::move(state)) {}

CMessageQueueRecv::~CMessageQueueRecv()
{
    StopThreads();
    CSharedQueue::Remove(state_->name);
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
        state_->running += kReceivingThreads;
    }
    for (int i = 0; i < kReceivingThreads; ++i)
        std::thread(ReceiveLoop, state_).detach();
}

void CMessageQueueRecv::StopThreads()
{
    std::unique_lock lock(state_->mutex);
    state_->stopping = true;
    // Wakes the thread that waits in the queue; the others see the flag when their turn
    // comes. None waits longer than the queue's lock wait, even behind a stopped sender.
    state_->queue->Interrupt();
    state_->changed.wait(lock, [&] { return state_->running == 0; });
    state_->callback = nullptr;
}

void CMessageQueueRecv::RemoveName()
{
    CSharedQueue::Remove(state_->name);
}

const std::string& CMessageQueueRecv::GetName() const
{
    return state_->name;
}

long CMessageQueueRecv::WaitingMessages() const
{
    const auto waiting = state_->queue->Waiting();
    return waiting ? static_cast<long>(*waiting) : -1;
}

}  // namespace Common
