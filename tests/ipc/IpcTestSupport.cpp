/*
 * Shared helpers for the IPC tests. They make names unique per process and call, remove and detect
 * shared-memory objects, map a queue's memory directly so a test can act as a peer that breaks its
 * rules, and probe the queue's lock. They also wrap a spawned child that is terminated and reaped
 * on destruction, and run shell commands and whole-file reads and writes.
 */
#include "IpcTestSupport.h"

#include <boost/interprocess/shared_memory_object.hpp>
#include <fcntl.h>
#include <sys/mman.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

#include "ipc/SharedQueueLayout.h"

namespace ipctest {

std::string UniqueName(const std::string& prefix)
{
    // The pid keeps names apart between concurrent test runs, and the atomic counter keeps them
    // apart between calls within one process, even across threads.
    static std::atomic<int> counter {0};
    return "talvtest_" + prefix + "_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
}

void RemoveSharedObject(const std::string& name)
{
    boost::interprocess::shared_memory_object::remove(name.c_str());
}

bool SharedObjectExists(const std::string& name)
{
    // Looks under /dev/shm, where POSIX shared memory objects appear on Linux.
    return std::filesystem::exists("/dev/shm/" + name);
}

MappedQueue::MappedQueue(const std::string& name)
{
    // shm_open takes the name with a leading slash. Without O_CREAT, only an existing object is
    // opened.
    const int fd = ::shm_open(("/" + name).c_str(), O_RDWR, 0);
    struct stat info {};
    if (fd < 0)
        return;
    // An object smaller than the header is left unmapped, so Header() stays null. The descriptor
    // can be closed afterwards because the mapping outlives it.
    if (::fstat(fd, &info) == 0 && static_cast<std::size_t>(info.st_size) >= sizeof(Common::SharedQueueHeader)) {
        size_ = static_cast<std::size_t>(info.st_size);
        void* address = ::mmap(nullptr, size_, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
        header_ = address == MAP_FAILED ? nullptr : static_cast<Common::SharedQueueHeader*>(address);
    }
    ::close(fd);
}

MappedQueue::~MappedQueue()
{
    if (header_)
        ::munmap(header_, size_);
}

std::uint8_t* MappedQueue::NextFreeSlot() const
{
    const std::uint64_t state = header_->state.load();
    // The next free slot follows the last waiting message, wrapping around the ring: with capacity
    // 64, head 62 and count 3, it is slot 1.
    const std::size_t index = (Common::QueueHead(state) + Common::QueueCount(state)) % header_->capacity;
    return reinterpret_cast<std::uint8_t*>(header_) + Common::SlotOffset(header_->slotSize, index);
}

bool QueueLockHeld(const std::string& name)
{
    MappedQueue queue(name);
    if (!queue.Header())
        return false;
    pthread_mutex_t* lock = &queue.Header()->lock;
    // trylock never blocks. On a robust mutex whose holder died, it returns EOWNERDEAD; the lock
    // is then marked consistent and released so the queue stays usable, and only EBUSY counts as a
    // live holder.
    const int taken = ::pthread_mutex_trylock(lock);
    if (taken == EOWNERDEAD)
        ::pthread_mutex_consistent(lock);
    if (taken == 0 || taken == EOWNERDEAD)
        ::pthread_mutex_unlock(lock);
    return taken == EBUSY;
}

PeerProcess::PeerProcess(const std::vector<std::string>& arguments)
{
    if (arguments.empty())
        return;
    auto spawned = plat::Process::Spawn(arguments[0], std::vector<std::string>(arguments.begin() + 1, arguments.end()));
    if (spawned)
        process_.emplace(std::move(*spawned));
}

PeerProcess::~PeerProcess()
{
    Kill();
}

int PeerProcess::Join(std::chrono::milliseconds limit)
{
    if (!process_)
        return -1;
    // An empty result means the limit passed. The process is then kept, so that Kill or the
    // destructor still terminates and reaps it.
    const auto code = process_->Wait(limit);
    if (!code)
        return -1;
    process_.reset();
    return *code;
}

void PeerProcess::Kill()
{
    if (!process_)
        return;
    // Waiting after Terminate reaps the child, so no zombie is left behind.
    process_->Terminate();
    process_->Wait();
    process_.reset();
}

int Shell(const std::string& command)
{
    const int status = std::system(command.c_str());
    // An exit caused by a signal, or a failure to run the shell, gives -1 instead of an exit code.
    return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::string ReadFile(const std::string& path)
{
    std::ifstream in(path, std::ios::binary);
    std::ostringstream bytes;
    bytes << in.rdbuf();
    return bytes.str();
}

void WriteFile(const std::string& path, const std::string& bytes)
{
    std::ofstream(path, std::ios::binary) << bytes;
}

}  // namespace ipctest
