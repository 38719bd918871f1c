/*
 * Shares the display's global hotkeys among holders, one per host, under one mutex. Set checks
 * each new binding against every other holder's granted keys, stores the ones not refused in place
 * of the holder's earlier set, and passes the union of all grants to the display.
 */
#include "HotkeyOwners.h"

#include <algorithm>

namespace Morvane {
namespace {

// Only Shift, Ctrl and Alt make two hotkeys of one key different.
constexpr std::uint16_t kModifierBits = 0x7;

bool SameKey(const Hotkey& a, const Hotkey& b)
{
    // Higher modifier bits are ignored: modifiers 0x9 and 0x1 on the same key compare as the same
    // hotkey.
    return a.key == b.key && (a.modifiers & kModifierBits) == (b.modifiers & kModifierBits);
}

}  // namespace

std::unique_ptr<CHotkeyOwners::CHolder> CHotkeyOwners::Holder()
{
    std::lock_guard lock(mutex_);
    return std::make_unique<CHolder>(*this, nextHolder_++);
}

bool CHotkeyOwners::TakenByAnother(std::uint64_t holder, const HotkeyBinding& binding) const
{
    for (const auto& [other, held] : granted_) {
        if (other == holder)
            continue;
        const bool clash = std::any_of(held.begin(), held.end(), [&](const HotkeyBinding& taken) {
            // Two bindings of one key clash unless both are stop-all.
            return SameKey(taken.hotkey, binding.hotkey) && !(taken.stopAll && binding.stopAll);
        });
        if (clash)
            return true;
    }
    return false;
}

std::vector<bool> CHotkeyOwners::Set(std::uint64_t holder, std::vector<HotkeyBinding> bindings)
{
    std::lock_guard lock(mutex_);
    std::vector<bool> refused(bindings.size(), false);
    std::vector<HotkeyBinding> granted;
    for (std::size_t i = 0; i < bindings.size(); ++i) {
        // Only other holders count, so two bindings of one key in the same list are both granted.
        refused[i] = TakenByAnother(holder, bindings[i]);
        if (!refused[i])
            granted.push_back(std::move(bindings[i]));
    }
    const auto old = granted_.find(holder);
    // A holder that had no keys and gets none leaves the display alone.
    if (granted.empty() && old == granted_.end())
        return refused;
    if (granted.empty())
        granted_.erase(old);
    else
        granted_[holder] = std::move(granted);
    // The display always receives the whole set, never just this holder's change.
    if (display_) {
        std::vector<HotkeyBinding> all;
        for (const auto& [id, set] : granted_)
            all.insert(all.end(), set.begin(), set.end());
        display_->SetHotkeys(std::move(all));
    }
    return refused;
}

}  // namespace Morvane
