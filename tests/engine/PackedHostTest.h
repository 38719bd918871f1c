#pragma once

#include <gtest/gtest.h>

#include <cstdint>
#include <string>

#include "plat/sys/Process.h"
#include "plat/sys/RuntimeEnvironment.h"
#include "support/ScratchFolder.h"

namespace enginetest {

// The start-up as a user meets it: StartUpHost packed by talven-pack with two macros and a
// runner archive, run with private temporary, data and runtime folders under a host id of
// its own. What a test leaves of an engine is removed afterwards.
class PackedHostTest : public ::testing::Test {
protected:
    PackedHostTest();
    ~PackedHostTest() override;

    // A folder holding `program` as its Morvane.exe.
    std::string RunnerFolderWith(const std::string& program) const;
    // Packs the host with `runner` (a folder or a zip) as its runner archive; false, with
    // talven-pack's words in `said`, when that fails.
    bool Pack(const std::string& runner, std::string& said);
    // Starts the packed program; it prints into `output`. GO and HOLD as StartUpHost takes them.
    plat::Process StartHost(const std::string& output, const std::string& go = {}, const std::string& hold = {});
    // Runs the packed program to its end: its exit status and what it printed.
    int RunHost(std::string& printed);

    std::string Instance() const;
    std::string LogText() const;
    // No engine of this test runs or holds the instance lock.
    bool EngineGone() const;

    test::ScratchFolder scratch_;
    test::ScopedEnvironment environment_;
    std::uint32_t hostId_;
    std::string temp_;
    std::string data_;
    std::string runner_;  // where the packed program puts the runner
    std::string packed_;
};

}  // namespace enginetest
