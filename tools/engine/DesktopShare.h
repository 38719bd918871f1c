#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "Desktop.h"

namespace Morvane {

// The one display every host's macros share. Keys, pointer and bell go straight through;
// each host sets its hotkeys through a view of its own, and the display gets those of all
// hosts (a hotkey two hosts chose does what each of them bound to it).
class CDesktopShare {
public:
    explicit CDesktopShare(IDesktop& desktop) : desktop_(desktop) {}
    CDesktopShare(const CDesktopShare&) = delete;
    CDesktopShare& operator=(const CDesktopShare&) = delete;

    // A view whose SetHotkeys replaces this view's hotkeys only; they go with the view.
    std::unique_ptr<IDesktop> View();

private:
    class CView;

    void SetHotkeys(std::uint64_t view, std::vector<HotkeyBinding> bindings);

    IDesktop& desktop_;
    std::mutex mutex_;  // held while the display takes the new set, so sets arrive in order
    std::uint64_t nextView_ = 1;
    std::map<std::uint64_t, std::vector<HotkeyBinding>> bindings_;
};

}  // namespace Morvane
