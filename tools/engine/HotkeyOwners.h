#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <vector>

#include "Desktop.h"

namespace Morvane {

// The global hotkeys of every host on the one display. A key belongs to the host that bound
// it first, for as long as that host binds it; another host's binding of it is refused, so
// that one press never acts for two hosts. Stop-all keys are the exception: hosts that chose
// the same stop-all key all keep it, since stopping twice starts nothing, and a host has no
// way to hear that its stop-all key was refused. A key its owner lets go of is free for the
// next host that binds it; a refused binding does not wait for it.
class CHotkeyOwners {
public:
    // `display` is null without one: keys are shared out all the same, and not grabbed.
    explicit CHotkeyOwners(IDesktop* display) : display_(display) {}
    CHotkeyOwners(const CHotkeyOwners&) = delete;
    CHotkeyOwners& operator=(const CHotkeyOwners&) = delete;

    // One host's share.
    class CHolder {
    public:
        CHolder(CHotkeyOwners& owners, std::uint64_t id) : owners_(owners), id_(id) {}
        CHolder(const CHolder&) = delete;
        CHolder& operator=(const CHolder&) = delete;
        // Lets go of the host's keys.
        ~CHolder() { owners_.Set(id_, {}); }

        // Replaces the host's hotkeys. For each binding, whether it was refused because
        // another host holds its key.
        std::vector<bool> Set(std::vector<HotkeyBinding> bindings) { return owners_.Set(id_, std::move(bindings)); }

    private:
        CHotkeyOwners& owners_;
        const std::uint64_t id_;
    };

    std::unique_ptr<CHolder> Holder();

private:
    std::vector<bool> Set(std::uint64_t holder, std::vector<HotkeyBinding> bindings);
    bool TakenByAnother(std::uint64_t holder, const HotkeyBinding& binding) const;

    IDesktop* display_;
    std::mutex mutex_;  // held while the display takes the new set, so sets arrive in order
    std::uint64_t nextHolder_ = 1;
    std::map<std::uint64_t, std::vector<HotkeyBinding>> granted_;
};

}  // namespace Morvane
