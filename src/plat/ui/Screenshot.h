#pragma once

#include <cstdint>
#include <vector>

#include "plat/sys/Result.h"
#include "plat/ui/Bitmap.h"
#include "plat/ui/Types.h"

namespace plat {

// Renders a window and its children as they would appear, offscreen or not.
Result<Bitmap> CaptureWindow(HWND hwnd);
// The same as PNG bytes.
Result<std::vector<std::uint8_t>> Screenshot(HWND hwnd);

}  // namespace plat
