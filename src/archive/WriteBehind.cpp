/*
 * Runs a writer thread fed by a fixed pool of eight 256 KiB buffers. The caller takes a free
 * buffer, fills it and queues it with Write. Run writes it outside the lock and puts it back on
 * the free list. One mutex and one condition variable guard all shared state. Per file the order
 * is Begin, then the blocks, then Finish; a failed write stays failed until the next Begin.
 */
#include "archive/WriteBehind.h"

#include <cerrno>

#include "plat/sys/File.h"

WriteBehind::WriteBehind() : thread_([this](std::stop_token stop) { Run(stop); })
{
    for (std::size_t i = 0; i < kBlocksInFlight; ++i)
        free_.emplace_back(kBlockSize);
}

WriteBehind::~WriteBehind()
{
    // The jthread is joined after this body runs; the stop request wakes Run's stop-aware wait, so
    // the join does not hang.
    thread_.request_stop();
    changed_.notify_all();
}

void WriteBehind::Begin(plat::File& file)
{
    std::lock_guard lock(mutex_);
    file_ = &file;
    failed_ = false;
    error_ = 0;
}

std::vector<std::uint8_t> WriteBehind::TakeBlock()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return !free_.empty(); });
    auto block = std::move(free_.back());
    free_.pop_back();
    return block;
}

void WriteBehind::Write(std::vector<std::uint8_t> block, std::size_t size)
{
    {
        std::lock_guard lock(mutex_);
        queued_.push_back({std::move(block), size});
    }
    changed_.notify_all();
}

void WriteBehind::Return(std::vector<std::uint8_t> block)
{
    {
        std::lock_guard lock(mutex_);
        free_.push_back(std::move(block));
    }
    changed_.notify_all();
}

bool WriteBehind::Finish()
{
    std::unique_lock lock(mutex_);
    changed_.wait(lock, [this] { return queued_.empty() && !writing_; });
    file_ = nullptr;
    if (failed_)
        errno = error_;
    return !failed_;
}

void WriteBehind::Run(std::stop_token stop)
{
    std::unique_lock lock(mutex_);
    while (changed_.wait(lock, stop, [this] { return !queued_.empty(); })) {
        Pending next = std::move(queued_.front());
        queued_.pop_front();
        writing_ = true;
        // After a failure, or with no file set, blocks are still dequeued and returned to the free
        // list, so TakeBlock callers keep getting buffers back.
        const bool skip = failed_ || !file_;
        plat::File* file = file_;
        lock.unlock();
        const bool written = skip || file->WriteAll(next.block.data(), next.size);
        const int error = written ? 0 : errno;
        lock.lock();
        if (!failed_ && (!written || !file))
            error_ = error;
        failed_ = failed_ || !written || !file;
        writing_ = false;
        free_.push_back(std::move(next.block));
        changed_.notify_all();
    }
}
