#pragma once

#include <chrono>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "ipc/SharedQueueLayout.h"
#include "plat/sys/Process.h"

namespace ipctest {

// A queue or memory name no other test (or test run) uses.
std::string UniqueName(const std::string& prefix);

// Removes a queue or memory block that a test (or a killed peer) left in /dev/shm.
void RemoveSharedObject(const std::string& name);
bool SharedObjectExists(const std::string& name);
// Queue `name` as it lies in shared memory, for playing a peer that breaks the rules.
class MappedQueue {
public:
    explicit MappedQueue(const std::string& name);
    MappedQueue(const MappedQueue&) = delete;
    MappedQueue& operator=(const MappedQueue&) = delete;
    ~MappedQueue();

    // Null when the queue cannot be mapped.
    Common::SharedQueueHeader* Header() const { return header_; }
    // The slot the next message goes into.
    std::uint8_t* NextFreeSlot() const;

private:
    Common::SharedQueueHeader* header_ = nullptr;
    std::size_t size_ = 0;
};

// Whether a live process holds the lock of queue `name`.
bool QueueLockHeld(const std::string& name);

// A child process, killed and reaped when the object goes away.
class PeerProcess {
public:
    explicit PeerProcess(const std::vector<std::string>& arguments);
    PeerProcess(const PeerProcess&) = delete;
    PeerProcess& operator=(const PeerProcess&) = delete;
    ~PeerProcess();

    int Pid() const { return process_ ? process_->Id() : -1; }
    // Waits for the process to end on its own; its exit status, or -1.
    int Join(std::chrono::milliseconds limit);
    void Kill();

private:
    std::optional<plat::Process> process_;
};

// Runs a shell command; its exit status.
int Shell(const std::string& command);
std::string ReadFile(const std::string& path);
void WriteFile(const std::string& path, const std::string& bytes);

}  // namespace ipctest
