#include "IpcTestSupport.h"

#include <boost/interprocess/shared_memory_object.hpp>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <thread>

namespace ipctest {

std::string UniqueName(const std::string& prefix)
{
    static std::atomic<int> counter {0};
    return "talvtest_" + prefix + "_" + std::to_string(::getpid()) + "_" + std::to_string(++counter);
}

void RemoveSharedObject(const std::string& name)
{
    boost::interprocess::shared_memory_object::remove(name.c_str());
}

bool SharedObjectExists(const std::string& name)
{
    return std::filesystem::exists("/dev/shm/" + name);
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
    process_->Terminate();
    process_->Wait();
    process_.reset();
}

int Shell(const std::string& command)
{
    const int status = std::system(command.c_str());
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
