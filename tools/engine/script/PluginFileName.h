#pragma once

#include <string_view>

namespace Morvane {

// A name of a file in the plug-in folder: relative, with no part that goes up ("..").
bool IsPluginFileName(std::string_view name);

}  // namespace Morvane
