#pragma once

#include "plat/ui/Types.h"

namespace plat {

// The work area (screen coordinates) of the screen that holds `p`, or of the primary
// screen when no screen does; empty without a screen (MonitorFromPoint + rcWork).
Rect GetWorkArea(Point p);

}  // namespace plat
