#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace plat {

// The runtime of a self-contained packed program, when talven-start started this process
// from one: the host then runs from the unpacked runtime, and the packed file is the program.
struct CarriedRuntime {
    std::string folder;         // the unpacked runtime, ending with "/"
    std::string program;        // the packed file: the program's own path
    std::string programHandle;  // "/proc/self/fd/N": the packed file as it was at the start
    std::int32_t packageOffset = 0;

    // The carried loader, which our own programs name as their interpreter.
    std::string Loader() const;
};

// Takes what talven-start passed out of the environment, and points fontconfig, Qt's
// plug-ins and iconv at the runtime's own files. Called first thing in main, before any
// thread runs: the environment as it was before is kept for the programs that are not ours.
void AdoptCarriedRuntime();

// The runtime adopted, if any.
const std::optional<CarriedRuntime>& CurrentRuntime();

// Qt's plug-in folder of the carried runtime, for the host and for the programs of ours it
// starts (the engine, told by kRuntime's environment); empty without a carried runtime. Qt
// looks there alone: plug-ins of the system's Qt must not meet the carried one.
std::string CarriedPluginFolder();

// Which environment a started program gets.
enum class ChildEnvironment {
    kSystem,   // a program that is not ours: the user's own, without any of the runtime's variables
    kRuntime,  // ours (the engine): this process's, with the carried libraries and plug-ins
};

// "NAME=value" entries for a child of `kind`.
std::vector<std::string> EnvironmentFor(ChildEnvironment kind);

}  // namespace plat
