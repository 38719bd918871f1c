/*
 * Reads figures of a running process from the Linux /proc status files: the context switches
 * summed over all its threads, and its resident memory.
 */
#include "ProcessStats.h"

#include <filesystem>
#include <fstream>
#include <string>

namespace bench {

long ContextSwitches(int pid)
{
    long total = 0;
    std::error_code ignored;
    // With the error_code overload, a process that has gone yields no entries and a total of 0.
    for (const auto& task : std::filesystem::directory_iterator("/proc/" + std::to_string(pid) + "/task", ignored)) {
        std::ifstream status(task.path() / "status");
        std::string line;
        while (std::getline(status, line)) {
            // This matches both the voluntary_ and the nonvoluntary_ line, so both are added.
            if (line.find("ctxt_switches:") != std::string::npos)
                total += std::stol(line.substr(line.find(':') + 1));
        }
    }
    return total;
}

long ResidentKiB(int pid)
{
    std::ifstream status("/proc/" + std::to_string(pid) + "/status");
    std::string line;
    while (std::getline(status, line)) {
        // stol skips the spaces and stops at " kB": "VmRSS:   5120 kB" gives 5120.
        if (line.rfind("VmRSS:", 0) == 0)
            return std::stol(line.substr(6));
    }
    return 0;
}

}  // namespace bench
