#pragma once

#include <functional>
#include <string>
#include <vector>

#include "RecordedMacro.h"
#include "plat/sys/Result.h"

namespace Morvane {

// Records the keys, buttons and pointer moves of every client of the display `displayName`
// through the X RECORD extension until the key `stopKeySym` is pressed (that press is not
// recorded). `started` is called once the server records.
plat::Result<std::vector<RecordedInput>> RecordDesktop(const std::string& displayName, unsigned long stopKeySym,
                                                       const std::function<void()>& started);

}  // namespace Morvane
