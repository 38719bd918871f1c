#pragma once

#include <string>
#include <vector>

#include "plat/sys/Result.h"

// What a package author asks talven-pack to build.
struct PackRequest {
    std::string configuration;
    std::vector<std::string> macros;  // in package order
    std::string plugins;              // each archive: a folder to zip or a zip file
    std::string windowFiles;
    std::string runner;
    std::string host;                 // the talven executable to copy
    std::string output;
    bool force = false;               // replace an existing output; pack a runner that cannot start
};

// Writes a copy of the host with the package appended and its offset patched in. The output
// appears whole or not at all. What the author should know but does not stop the packing
// goes to `notes`.
plat::Status BuildPackage(const PackRequest& request, std::vector<std::string>& notes);
