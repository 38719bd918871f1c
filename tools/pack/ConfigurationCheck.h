#pragma once

#include <string>
#include <vector>

// What the author of the configuration at `path` should know before packing it: the sections
// that follow [Comment] (everything after its header is the instructions text, so they would
// be shown to the user).
std::vector<std::string> CheckConfiguration(const std::string& path);
