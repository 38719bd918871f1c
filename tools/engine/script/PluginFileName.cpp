/*
 * Decides whether a name may name a plug-in file: it must not be empty or start with '/', and no
 * '/'-separated part may be exactly "..". So "a/..b" passes and "a/../b" does not.
 */
#include "PluginFileName.h"

#include <algorithm>

namespace Morvane {

bool IsPluginFileName(std::string_view name)
{
    if (name.empty() || name.front() == '/')
        return false;
    for (std::size_t start = 0; start <= name.size();) {
        const std::size_t end = std::min(name.find('/', start), name.size());
        if (name.substr(start, end - start) == "..")
            return false;
        start = end + 1;
    }
    return true;
}

}  // namespace Morvane
