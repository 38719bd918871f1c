#pragma once

#include <string>

#include "support/ScratchFolder.h"

namespace test {

// What a command printed (standard output and error together) and its exit status.
struct Outcome {
    int status;
    std::string output;
};

inline Outcome RunCapturing(const std::string& command, const ScratchFolder& scratch)
{
    const std::string log = scratch.Path() + "command.log";
    const int status = Run(command + " >" + Quoted(log) + " 2>&1");
    return {status, ReadFileText(log)};
}

}  // namespace test
