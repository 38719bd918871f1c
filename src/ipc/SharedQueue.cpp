/*
 * A fixed-capacity ring of fixed-size message slots in POSIX shared memory, used between processes
 * and guarded by a robust, process-shared mutex in its header. One 64-bit state word packs the
 * head and count. Put writes the slot after the last message, then publishes count + 1. Receive
 * copies the head slot, then advances the head. The posted and freed counters change on every put
 * and take, so a waiter can sleep on a value it read under the lock and wake on any later change.
 * Create initialises the header and stores the magic last. Open checks ownership, magic, version
 * and sizes before use, and TakeOver recovers from a process that died holding the lock.
 */
#include "ipc/SharedQueue.h"

#include <fcntl.h>
#include <linux/futex.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <climits>
#include <cstring>
#include <new>

#include "diag/LogWriter.h"
#include "ipc/SharedQueueLayout.h"
#include "plat/sys/UserIdentity.h"

namespace Common {
namespace {

using Clock = CSharedQueue::Clock;
using Outcome = plat::Result<std::unique_ptr<CSharedQueue>>;

// Bounds on what an existing queue may claim to be, so that a damaged one maps no huge region.
constexpr std::uint32_t kMaxCapacity = 4096;
constexpr std::uint32_t kMaxSlotSize = 1 << 20;
// A receiver waiting for the lock looks at its interruption this often.
constexpr auto kReceiveLockWait = std::chrono::seconds(1);

// The name is used with a leading '/' added, so it must be shorter than NAME_MAX and hold no '/'
// of its own.
bool ValidName(const std::string& name)
{
    return !name.empty() && name.size() < NAME_MAX && name.find('/') == std::string::npos;
}

std::string ErrnoText(int error)
{
    return std::strerror(error);
}

// Negative spans become zero. For example, 1.5 s gives {1, 500000000}.
timespec ToTimespec(Clock::duration span)
{
    span = std::max(span, Clock::duration::zero());
    const auto seconds = std::chrono::duration_cast<std::chrono::seconds>(span);
    return {static_cast<time_t>(seconds.count()),
            static_cast<long>(std::chrono::duration_cast<std::chrono::nanoseconds>(span - seconds).count())};
}

// The futex call needs the address of a 32-bit word, so the storage of the atomic is passed as
// one.
std::uint32_t* FutexWord(std::atomic<std::uint32_t>& word)
{
    return reinterpret_cast<std::uint32_t*>(&word);
}

// Sleeps while `word` holds `expected`, at most until `deadline` when one is given. The word
// lives in shared memory, so the futex is not process-private.
void FutexWait(std::atomic<std::uint32_t>& word, std::uint32_t expected, std::optional<Clock::time_point> deadline)
{
    // FUTEX_WAIT takes a relative timeout, so the deadline is turned into the time left. A
    // deadline already past returns without sleeping.
    timespec relative {};
    if (deadline) {
        const auto left = *deadline - Clock::now();
        if (left <= Clock::duration::zero())
            return;
        // The result of the call is not looked at. A wake, a timeout, a signal or a word that has
        // already changed all return the same way, and every caller loops and checks the state
        // again.
        relative = ToTimespec(left);
    }
    ::syscall(SYS_futex, FutexWord(word), FUTEX_WAIT, expected, deadline ? &relative : nullptr, nullptr, 0);
}

// INT_MAX wakes every waiter on the word, in every process.
void FutexWakeAll(std::atomic<std::uint32_t>& word)
{
    ::syscall(SYS_futex, FutexWord(word), FUTEX_WAKE, INT_MAX, nullptr, nullptr, 0);
}

// The object must be the user's own, a regular file that nobody else may read or write.
plat::Status CheckOwnership(int fd, const std::string& name, struct stat& info)
{
    // fstat looks at the object actually opened, not at whatever now carries the name.
    if (::fstat(fd, &info) != 0)
        return plat::Status::Failure("queue " + name + ": " + ErrnoText(errno));
    if (!S_ISREG(info.st_mode) || info.st_uid != ::geteuid())
        return plat::Status::Failure("queue " + name + " belongs to another user");
    // Any group or other permission bit makes the object refused.
    if ((info.st_mode & 077) != 0)
        return plat::Status::Failure("queue " + name + " is open to other users");
    return {};
}

}  // namespace

// Unmaps in its destructor, so every early return in Create and Open after mmap releases the
// region.
struct CSharedQueue::Mapping {
    Mapping(void* address, std::size_t size) : address(address), size(size) {}
    Mapping(const Mapping&) = delete;
    Mapping& operator=(const Mapping&) = delete;
    ~Mapping() { ::munmap(address, size); }

    void* address;
    std::size_t size;
};

// Capacity and slot size come from Create's checked arguments or Open's checked header. They are
// kept here and not read again from shared memory, which others can write.
CSharedQueue::CSharedQueue(std::string name, std::unique_ptr<Mapping> mapping, std::size_t capacity,
                           std::size_t slotSize)
    : name_(std::move(name)),
      mapping_(std::move(mapping)),
      header_(static_cast<SharedQueueHeader*>(mapping_->address)),
      capacity_(static_cast<std::uint32_t>(capacity)),
      slotSize_(static_cast<std::uint32_t>(slotSize))
{
}

CSharedQueue::~CSharedQueue() = default;

Outcome CSharedQueue::Create(const std::string& name, std::size_t capacity, std::size_t slotSize)
{
    if (!ValidName(name))
        return Outcome::Failure("queue name \"" + name + "\" is not usable");
    if (capacity == 0 || capacity > kMaxCapacity || slotSize == 0 || slotSize > kMaxSlotSize)
        return Outcome::Failure("queue " + name + ": no room for " + std::to_string(capacity) + " messages of " +
                                std::to_string(slotSize) + " bytes");
    const std::string path = "/" + name;
    // With O_EXCL only one process creates the object and initialises it. A loser of the race
    // opens it instead and may find the magic not yet stored.
    const int fd = ::shm_open(path.c_str(), O_RDWR | O_CREAT | O_EXCL, 0600);
    if (fd < 0 && errno == EEXIST)
        return Open(name);
    if (fd < 0)
        return Outcome::Failure("queue " + name + ": " + ErrnoText(errno));
    const std::size_t size = SharedQueueSize(capacity, slotSize);
    // The umask may have taken bits away, never added any; the mode is set all the same.
    void* address = MAP_FAILED;
    if (::fchmod(fd, 0600) == 0 && ::ftruncate(fd, static_cast<off_t>(size)) == 0)
        address = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    // errno is saved before close, which may change it.
    const int error = errno;
    ::close(fd);
    if (address == MAP_FAILED) {
        ::shm_unlink(path.c_str());
        return Outcome::Failure("queue " + name + ": " + ErrnoText(error));
    }
    auto mapping = std::make_unique<Mapping>(address, size);
    // The header is value-initialised in place before any field is set.
    auto* header = new (address) SharedQueueHeader {};
    header->version = kSharedQueueVersion;
    header->capacity = static_cast<std::uint32_t>(capacity);
    header->slotSize = static_cast<std::uint32_t>(slotSize);
    // A robust mutex lets the next locker get EOWNERDEAD when the holder dies. Process-shared lets
    // it work across mappings in different processes.
    pthread_mutexattr_t attributes;
    ::pthread_mutexattr_init(&attributes);
    ::pthread_mutexattr_setpshared(&attributes, PTHREAD_PROCESS_SHARED);
    ::pthread_mutexattr_setrobust(&attributes, PTHREAD_MUTEX_ROBUST);
    const int made = ::pthread_mutex_init(&header->lock, &attributes);
    ::pthread_mutexattr_destroy(&attributes);
    if (made != 0) {
        ::shm_unlink(path.c_str());
        return Outcome::Failure("queue " + name + ": no lock: " + ErrnoText(made));
    }
    // The magic is stored last with release, so an Open that sees it through its acquire load also
    // sees the initialised fields.
    header->magic.store(kSharedQueueMagic, std::memory_order_release);
    return std::make_unique<CSharedQueue>(name, std::move(mapping), capacity, slotSize);
}

Outcome CSharedQueue::Open(const std::string& name)
{
    if (!ValidName(name))
        return Outcome::Failure("queue name \"" + name + "\" is not usable");
    // shm_open does not follow a link in the last step.
    const int fd = ::shm_open(("/" + name).c_str(), O_RDWR, 0);
    if (fd < 0)
        return Outcome::Failure("queue " + name + ": " + ErrnoText(errno));
    struct stat info {};
    // Ownership and mode are checked on the open descriptor before anything is mapped.
    if (auto owned = CheckOwnership(fd, name, info); !owned) {
        ::close(fd);
        return Outcome::Failure(owned.Error());
    }
    const auto size = static_cast<std::size_t>(info.st_size);
    // Anything smaller than the header is not mapped at all.
    void* address = size >= sizeof(SharedQueueHeader)
                        ? ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0)
                        : MAP_FAILED;
    ::close(fd);
    if (address == MAP_FAILED)
        return Outcome::Failure("queue " + name + " is not a queue (" + std::to_string(size) + " bytes)");
    auto mapping = std::make_unique<Mapping>(address, size);
    const auto* header = static_cast<const SharedQueueHeader*>(address);
    // These are read before the magic check but used only after it.
    const std::uint32_t capacity = header->capacity;
    const std::uint32_t slotSize = header->slotSize;
    if (header->magic.load(std::memory_order_acquire) != kSharedQueueMagic || header->version != kSharedQueueVersion)
        return Outcome::Failure("queue " + name + " is not a queue of this kind, or not made yet");
    // The size check keeps every slot inside the mapped region.
    if (capacity == 0 || capacity > kMaxCapacity || slotSize == 0 || slotSize > kMaxSlotSize ||
        SharedQueueSize(capacity, slotSize) > size)
        return Outcome::Failure("queue " + name + " has a damaged header");
    return std::make_unique<CSharedQueue>(name, std::move(mapping), capacity, slotSize);
}

bool CSharedQueue::Remove(const std::string& name)
{
    // False for an unusable name, an object that is not the user's own, or a failed unlink.
    return ValidName(name) && plat::IsOwnSharedObject(name) && ::shm_unlink(("/" + name).c_str()) == 0;
}

std::uint8_t* CSharedQueue::Slot(std::size_t index) const
{
    // head + count can reach twice the capacity minus one, hence the modulo. For example, capacity
    // 8, head 6 and count 3 give slot 1.
    return static_cast<std::uint8_t*>(mapping_->address) + SlotOffset(slotSize_, index % capacity_);
}

CSharedQueue::Locked CSharedQueue::Lock(Clock::time_point deadline)
{
    // CLOCK_MONOTONIC is what steady_clock reads on Linux.
    const timespec until = ToTimespec(deadline.time_since_epoch());
    // The deadline is absolute on CLOCK_MONOTONIC.
    const int result = ::pthread_mutex_clocklock(&header_->lock, CLOCK_MONOTONIC, &until);
    if (result == 0) {
        // A state nobody of ours could have written is not followed out of the queue.
        const std::uint64_t state = header_->state.load(std::memory_order_relaxed);
        // The head must be below the capacity and the count at most the capacity. Otherwise the
        // state is reset to zero, which drops every queued message.
        if (QueueHead(state) >= capacity_ || QueueCount(state) > capacity_) {
            WriteError(GetLogWriter(), "queue %s: its state was damaged; it is emptied", name_.c_str());
            header_->state.store(0, std::memory_order_relaxed);
        }
        return Locked::Yes;
    }
    if (result == ETIMEDOUT)
        return Locked::TimedOut;
    // On EOWNERDEAD this process holds the lock, so the state is repaired before the lock is
    // marked consistent. If marking fails, the lock is released and reported as broken.
    if (result == EOWNERDEAD) {
        TakeOver();
        if (::pthread_mutex_consistent(&header_->lock) == 0)
            return Locked::Yes;
        ::pthread_mutex_unlock(&header_->lock);
    }
    WriteError(GetLogWriter(), "queue %s: its lock cannot be used (%s)", name_.c_str(), ErrnoText(result).c_str());
    return Locked::Broken;
}

void CSharedQueue::Unlock()
{
    ::pthread_mutex_unlock(&header_->lock);
}

// Runs with the lock held, straight after EOWNERDEAD.
void CSharedQueue::TakeOver()
{
    ++recoveries_;
    const std::uint64_t state = header_->state.load(std::memory_order_relaxed);
    WriteError(GetLogWriter(), "queue %s: a process died holding its lock; %u messages are kept", name_.c_str(),
               QueueCount(state));
    if (QueueHead(state) >= capacity_ || QueueCount(state) > capacity_)
        header_->state.store(0, std::memory_order_relaxed);
    // The dead process may have queued or taken a message without waking anybody for it.
    header_->posted.fetch_add(1);
    header_->freed.fetch_add(1);
    FutexWakeAll(header_->posted);
    FutexWakeAll(header_->freed);
}

CSharedQueue::PutResult CSharedQueue::Put(const std::uint8_t* data, std::size_t size, Clock::time_point deadline,
                                          Clock::time_point lockDeadline)
{
    // A message larger than a slot is refused before the lock is taken.
    if (size > slotSize_)
        return PutResult::Failed;
    for (;;) {
        switch (Lock(lockDeadline)) {
        case Locked::Yes:
            break;
        case Locked::TimedOut:
            return PutResult::LockTaken;
        case Locked::Broken:
            return PutResult::Failed;
        }
        // Seen free once, the lock is waited for as long as room is.
        lockDeadline = deadline;
        const std::uint64_t state = header_->state.load(std::memory_order_relaxed);
        const std::uint32_t head = QueueHead(state), count = QueueCount(state);
        if (count < capacity_) {
            // The slot just after the last queued message.
            std::uint8_t* slot = Slot(head + count);
            if (size > 0)
                std::memcpy(slot + kSlotHeaderSize, data, size);
            // The size goes in the slot's own header, where Receive reads it.
            reinterpret_cast<SharedQueueSlot*>(slot)->size = static_cast<std::uint32_t>(size);
            // The message counts from this store on, and not a moment before it is whole.
            header_->state.store(PackQueueState(head, count + 1), std::memory_order_release);
            // posted changes under the lock, so a receiver that read it under the lock wakes at
            // once if it has not yet slept.
            header_->posted.fetch_add(1);
            Unlock();
            // receiversWaiting is raised under the lock before a receiver sleeps, so a receiver
            // that missed this wake still sees posted changed and does not sleep.
            if (header_->receiversWaiting.load() > 0)
                FutexWakeAll(header_->posted);
            return PutResult::Sent;
        }
        // Read under the lock: if a receiver frees a slot after Unlock, freed no longer matches
        // and FutexWait returns at once.
        const std::uint32_t freed = header_->freed.load();
        Unlock();
        // Full is reported only once the deadline has passed; until then the sender sleeps for
        // room and tries again.
        if (Clock::now() >= deadline)
            return PutResult::Full;
        FutexWait(header_->freed, freed, deadline);
    }
}

std::optional<std::size_t> CSharedQueue::Receive(std::uint8_t* buffer, const std::function<bool()>& interrupted)
{
    for (;;) {
        // Checked at the top of every pass, so an interruption is seen after each wake or lock
        // timeout.
        if (interrupted())
            return std::nullopt;
        // The lock wait is bounded so that a receiver stuck behind the lock still checks
        // interrupted() every second.
        switch (Lock(Clock::now() + kReceiveLockWait)) {
        case Locked::Yes:
            break;
        case Locked::TimedOut:
            continue;
        case Locked::Broken:
            return std::nullopt;
        }
        const std::uint64_t state = header_->state.load(std::memory_order_acquire);
        const std::uint32_t head = QueueHead(state), count = QueueCount(state);
        if (count > 0) {
            const std::uint8_t* slot = Slot(head);
            const std::uint32_t size = reinterpret_cast<const SharedQueueSlot*>(slot)->size;
            // The size comes from shared memory, so a size over the slot size is not copied.
            // `buffer` must hold slotSize bytes, since that many may be copied into it.
            const bool sane = size <= slotSize_;
            if (sane)
                std::memcpy(buffer, slot + kSlotHeaderSize, size);
            // The slot is taken even when its message is dropped, so one bad message cannot block
            // the queue.
            header_->state.store(PackQueueState((head + 1) % capacity_, count - 1), std::memory_order_relaxed);
            // freed changes on every take, but senders are woken only when the queue was full.
            header_->freed.fetch_add(1);
            Unlock();
            // Only a full queue has senders waiting for room.
            if (count == capacity_)
                FutexWakeAll(header_->freed);
            if (sane)
                return size;
            WriteError(GetLogWriter(), "queue %s: a message claims %u bytes; dropped", name_.c_str(), size);
            continue;
        }
        // Read under the lock, so a Put or Interrupt after Unlock changes posted and the FutexWait
        // below returns at once.
        const std::uint32_t posted = header_->posted.load();
        header_->receiversWaiting.fetch_add(1);
        Unlock();
        // interrupted() is checked again between Unlock and the sleep, so an interruption raised
        // meanwhile costs no sleep.
        if (!interrupted())
            FutexWait(header_->posted, posted, std::nullopt);
        header_->receiversWaiting.fetch_sub(1);
    }
}

// Wakes every receiver of this queue in any process. Each one checks its own interrupted() and, if
// it is false, goes back to waiting.
void CSharedQueue::Interrupt()
{
    header_->posted.fetch_add(1);
    FutexWakeAll(header_->posted);
}

// Read without the lock, so the count may already be out of date. nullopt when the state claims
// more messages than the capacity.
std::optional<std::size_t> CSharedQueue::Waiting() const
{
    const std::uint32_t count = QueueCount(header_->state.load(std::memory_order_relaxed));
    return count <= capacity_ ? std::optional<std::size_t>(count) : std::nullopt;
}

}  // namespace Common
