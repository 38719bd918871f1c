/*
 * Maps window handles to Window objects in one process-wide table guarded by a mutex. Handles
 * start at 0x1000 and grow by 4 with each registration and are never handed out twice. The map's
 * key order is therefore creation order, which ChildrenOf and TopLevelWindows return. LookupWindow
 * gives null for 0 or for an unregistered handle.
 */
#include "plat/ui/WindowTable.h"

#include <map>
#include <mutex>

#include "plat/ui/Messages.h"
#include "plat/ui/Window.h"

namespace plat::detail {

namespace {

struct Table {
    std::mutex mutex;
    std::map<HWND, Window*> windows;  // ordered: handles grow with creation
    HWND next = 0x1000;
};

Table& GetTable() {
    static Table table;
    return table;
}

}  // namespace

HWND RegisterWindow(Window* window) {
    Table& t = GetTable();
    std::lock_guard lock(t.mutex);
    const HWND hwnd = t.next;
    t.next += 4;
    t.windows.emplace(hwnd, window);
    return hwnd;
}

void UnregisterWindow(HWND hwnd) {
    Table& t = GetTable();
    std::lock_guard lock(t.mutex);
    t.windows.erase(hwnd);
}

Window* LookupWindow(HWND hwnd) {
    if (hwnd == 0) return nullptr;
    Table& t = GetTable();
    std::lock_guard lock(t.mutex);
    const auto it = t.windows.find(hwnd);
    return it == t.windows.end() ? nullptr : it->second;
}

std::vector<HWND> ChildrenOf(HWND parent) {
    std::vector<HWND> children;
    if (parent == 0) return children;
    Table& t = GetTable();
    std::lock_guard lock(t.mutex);
    for (const auto& [hwnd, window] : t.windows) {
        // GetParent and GetStyle are called while the lock is held.
        if (window->GetParent() == parent) children.push_back(hwnd);
    }
    return children;
}

std::vector<HWND> TopLevelWindows() {
    std::vector<HWND> tops;
    Table& t = GetTable();
    std::lock_guard lock(t.mutex);
    for (const auto& [hwnd, window] : t.windows) {
        if (!(window->GetStyle() & WS_CHILD)) tops.push_back(hwnd);
    }
    return tops;
}

}  // namespace plat::detail
