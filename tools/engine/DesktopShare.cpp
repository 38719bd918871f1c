/*
 * Gives each host a view of one shared display. A view forwards input and the bell to the display
 * and files its hotkeys under its own id. The share merges every view's set and hands the whole
 * list to the display while holding the mutex.
 */
#include "DesktopShare.h"

namespace Morvane {

class CDesktopShare::CView : public IDesktop {
public:
    CView(CDesktopShare& share, std::uint64_t id) : share_(share), id_(id) {}
    // Dropping a view clears its hotkeys from the display.
    ~CView() override { share_.SetHotkeys(id_, {}); }

    void Key(Hotkey key, KeyAction action) override { share_.desktop_.Key(key, action); }
    void Move(int x, int y) override { share_.desktop_.Move(x, y); }
    void Click(MouseButton button) override { share_.desktop_.Click(button); }
    void Bell() override { share_.desktop_.Bell(); }
    void SetHotkeys(std::vector<HotkeyBinding> bindings) override { share_.SetHotkeys(id_, std::move(bindings)); }

private:
    CDesktopShare& share_;
    const std::uint64_t id_;
};

std::unique_ptr<IDesktop> CDesktopShare::View()
{
    std::lock_guard lock(mutex_);
    // Ids start at 1 and only grow, so a new view never inherits hotkeys filed under an old id.
    return std::make_unique<CView>(*this, nextView_++);
}

void CDesktopShare::SetHotkeys(std::uint64_t view, std::vector<HotkeyBinding> bindings)
{
    std::lock_guard lock(mutex_);
    if (bindings.empty()) {
        // A view that never had hotkeys leaves the display alone.
        if (bindings_.erase(view) == 0)
            return;
    } else {
        bindings_[view] = std::move(bindings);
    }
    std::vector<HotkeyBinding> all;
    for (const auto& [id, set] : bindings_)
        all.insert(all.end(), set.begin(), set.end());
    desktop_.SetHotkeys(std::move(all));
}

}  // namespace Morvane
