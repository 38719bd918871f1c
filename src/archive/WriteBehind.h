#pragma once

#include <condition_variable>
#include <cstddef>
#include <cstdint>
#include <deque>
#include <mutex>
#include <thread>
#include <vector>

namespace plat {
class File;
}

// Writes blocks to a file on a thread of its own, so that reading, unmasking, inflating and
// checking the next blocks go on meanwhile on the other core. A few blocks circulate between
// the two sides, which bounds the memory it takes.
class WriteBehind {
public:
    static constexpr std::size_t kBlockSize = 256 << 10;
    static constexpr std::size_t kBlocksInFlight = 8;

    WriteBehind();
    ~WriteBehind();
    WriteBehind(const WriteBehind&) = delete;
    WriteBehind& operator=(const WriteBehind&) = delete;

    // Starts a file: the blocks written until Finish go to `file`, which stays open until then.
    void Begin(plat::File& file);
    // A free block of kBlockSize bytes to fill; waits until one has been written.
    std::vector<std::uint8_t> TakeBlock();
    // Queues the first `size` bytes of `block` for writing.
    void Write(std::vector<std::uint8_t> block, std::size_t size);
    // Gives back a block that holds nothing to write.
    void Return(std::vector<std::uint8_t> block);
    // Waits until every queued block is written; false, with errno set to the write's, when
    // a write failed (the blocks after it are dropped).
    bool Finish();

private:
    struct Pending {
        std::vector<std::uint8_t> block;
        std::size_t size = 0;
    };

    void Run(std::stop_token stop);

    std::mutex mutex_;
    std::condition_variable_any changed_;
    std::deque<Pending> queued_;
    std::vector<std::vector<std::uint8_t>> free_;
    plat::File* file_ = nullptr;
    bool writing_ = false;
    bool failed_ = false;
    int error_ = 0;
    // Last: the thread must stop before the state it uses goes.
    std::jthread thread_;
};
