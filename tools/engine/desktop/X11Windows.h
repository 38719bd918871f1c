#pragma once

#include <X11/Xlib.h>

#include <optional>
#include <vector>

#include "DesktopTypes.h"

// The top-level windows as the window manager sees them (EWMH), with ICCCM fallbacks and,
// with no window manager at all, the mapped top-level windows that name a class.
namespace Morvane {

std::vector<WindowInfo> ListWindows(Display* display);
std::optional<WindowInfo> FindActiveWindow(Display* display);
// Through the window manager where one runs (a pager's request), else raised and focused
// directly; false when the window does not exist.
bool ActivateWindow(Display* display, Window window);

}  // namespace Morvane
