#include <gtest/gtest.h>

#include "DesktopShare.h"

namespace {

using Morvane::CDesktopShare;
using Morvane::Hotkey;
using Morvane::HotkeyBinding;

// Keeps the last set of hotkeys the display was given; counts the sets.
class RecordingDesktop : public Morvane::IDesktop {
public:
    void Key(Hotkey, Morvane::KeyAction) override { ++inputs; }
    void Move(int, int) override { ++inputs; }
    void Click(Morvane::MouseButton) override { ++inputs; }
    void Bell() override { ++inputs; }
    void SetHotkeys(std::vector<HotkeyBinding> bindings) override
    {
        grabbed = std::move(bindings);
        ++sets;
    }

    std::vector<std::string> Grabbed() const
    {
        std::vector<std::string> what;
        for (const auto& binding : grabbed)
            what.push_back(binding.what);
        return what;
    }

    std::vector<HotkeyBinding> grabbed;
    int sets = 0;
    int inputs = 0;
};

HotkeyBinding Binding(std::uint16_t key, const std::string& what)
{
    return {{key, 0}, [] {}, what};
}

TEST(DesktopShareTest, EachViewSetsItsOwnHotkeysAndTakesThemAlong)
{
    RecordingDesktop desktop;
    CDesktopShare share(desktop);
    auto a = share.View();
    auto b = share.View();
    a->SetHotkeys({Binding(0x78, "begin a"), Binding(0x7B, "stop all a")});
    b->SetHotkeys({Binding(0x79, "begin b")});
    EXPECT_EQ(desktop.Grabbed(), (std::vector<std::string> {"begin a", "stop all a", "begin b"}));

    // A new set replaces only the view's own.
    a->SetHotkeys({Binding(0x7A, "pause a")});
    EXPECT_EQ(desktop.Grabbed(), (std::vector<std::string> {"pause a", "begin b"}));

    a.reset();
    EXPECT_EQ(desktop.Grabbed(), std::vector<std::string> {"begin b"});
    // A view that never had hotkeys leaves the display alone when it goes.
    const int sets = desktop.sets;
    share.View().reset();
    EXPECT_EQ(desktop.sets, sets);

    b->Key({0x41, 0}, Morvane::KeyAction::Press);
    b->Bell();
    EXPECT_EQ(desktop.inputs, 2);
}

}  // namespace
