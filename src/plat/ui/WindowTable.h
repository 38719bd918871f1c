#pragma once

#include <vector>

#include "plat/ui/Types.h"

namespace plat {
class Window;
}

// The process table of window handles. Handles are never reused.
namespace plat::detail {

HWND RegisterWindow(Window* window);
void UnregisterWindow(HWND hwnd);
Window* LookupWindow(HWND hwnd);
// Child and owned windows of `parent`, in creation order.
std::vector<HWND> ChildrenOf(HWND parent);
// Every window that is not a child window, in creation order.
std::vector<HWND> TopLevelWindows();

}  // namespace plat::detail
