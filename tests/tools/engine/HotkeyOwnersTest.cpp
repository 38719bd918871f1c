/*
 * Checks how CHotkeyOwners shares hotkeys between the holders it hands out through Holder(). Each
 * holder's Set answers with one refused flag per binding, in the order the bindings were given.
 * The display, faked by RecordingDesktop, is expected to get only the accepted bindings of all
 * holders: here a's come before b's. Dropping a holder with reset is what releases its keys and
 * frees them for whoever binds next. A last test gives the owners no display and expects the same
 * sharing rules.
 */
#include <gtest/gtest.h>

#include "HotkeyOwners.h"

namespace {

using Morvane::CHotkeyOwners;
using Morvane::Hotkey;
using Morvane::HotkeyBinding;

// Keeps the last set of hotkeys the display was given; counts the sets.
class RecordingDesktop : public Morvane::IDesktop {
public:
    // Every other display call does nothing and answers empty, so SetHotkeys is the only trace a
    // test can see.
    void Key(Hotkey, Morvane::KeyAction) override {}
    void Move(int, int) override {}
    void MoveBy(int, int) override {}
    Morvane::ScreenPoint Pointer() override { return {}; }
    void Button(Morvane::MouseButton, Morvane::ButtonAction) override {}
    void Wheel(int) override {}
    void Type(std::string_view) override {}
    void Bell() override {}
    std::optional<Morvane::Picture> Capture(Morvane::ScreenRect) override { return std::nullopt; }
    std::vector<Morvane::WindowInfo> Windows() override { return {}; }
    std::optional<Morvane::WindowInfo> ActiveWindow() override { return std::nullopt; }
    bool Activate(unsigned long) override { return false; }
    bool SetClipboard(std::string) override { return false; }
    std::optional<std::string> Clipboard() override { return std::nullopt; }
    // Replaces rather than appends, so grabbed mirrors the latest call, and sets shows whether a
    // call happened at all.
    void SetHotkeys(std::vector<HotkeyBinding> bindings) override
    {
        grabbed = std::move(bindings);
        ++sets;
    }

    // Reduces the grabbed bindings to their labels, in the given order, so tests compare plain
    // strings.
    std::vector<std::string> Grabbed() const
    {
        std::vector<std::string> what;
        for (const auto& binding : grabbed)
            what.push_back(binding.what);
        return what;
    }

    std::vector<HotkeyBinding> grabbed;
    int sets = 0;
};

// A plain macro binding whose action does nothing; only its label is looked at, and modifiers
// default to none.
HotkeyBinding Binding(std::uint16_t key, const std::string& what, std::uint16_t modifiers = 0)
{
    return {{key, modifiers}, [] {}, what};
}

// The trailing true marks a stop-all binding, the kind the third test expects holders to share.
HotkeyBinding StopAll(std::uint16_t key, const std::string& what)
{
    return {{key, 0}, [] {}, what, true};
}

using Refused = std::vector<bool>;

class HotkeyOwnersTest : public ::testing::Test {
protected:
    RecordingDesktop desktop;
    // owners is declared after desktop, so it gets a live display pointer and is destroyed before
    // the display.
    CHotkeyOwners owners {&desktop};
};

TEST_F(HotkeyOwnersTest, EachHostSetsItsOwnHotkeysAndTakesThemAlong)
{
    auto a = owners.Holder();
    auto b = owners.Holder();
    // Refused(2, false) is two false flags: both of a's keys were accepted.
    EXPECT_EQ(a->Set({Binding(0x78, "begin a"), Binding(0x7B, "stop all a")}), Refused(2, false));
    EXPECT_EQ(b->Set({Binding(0x79, "begin b")}), Refused {false});
    EXPECT_EQ(desktop.Grabbed(), (std::vector<std::string> {"begin a", "stop all a", "begin b"}));

    // A new set replaces only the host's own.
    EXPECT_EQ(a->Set({Binding(0x7A, "pause a")}), Refused {false});
    EXPECT_EQ(desktop.Grabbed(), (std::vector<std::string> {"pause a", "begin b"}));

    // Dropping the holder is expected to set the display again without a's bindings.
    a.reset();
    EXPECT_EQ(desktop.Grabbed(), std::vector<std::string> {"begin b"});
    // A host that never had hotkeys leaves the display alone when it goes.
    const int sets = desktop.sets;
    // A holder made and dropped at once never called Set, so the count of display updates must not
    // move.
    owners.Holder().reset();
    EXPECT_EQ(desktop.sets, sets);
}

TEST_F(HotkeyOwnersTest, AKeyBelongsToTheFirstHostThatBindsItUntilItLetsGo)
{
    auto first = owners.Holder();
    auto second = owners.Holder();
    // The same key twice in one holder is accepted both times; only other holders are shut out.
    ASSERT_EQ(first->Set({Binding(0x78, "begin first"), Binding(0x78, "again first")}), Refused(2, false));
    // Another modifier is another key; Shift, Ctrl and Alt are all that count.
    EXPECT_EQ(second->Set({Binding(0x78, "begin second"), Binding(0x78, "ctrl second", 2),
                           Binding(0x78, "odd bits second", 0x100)}),
              (Refused {true, false, true}));
    // Ctrl with 0x78 is a different key and is accepted, while 0x100 is expected to be ignored as
    // a modifier, leaving the plain key first already holds.
    EXPECT_EQ(desktop.Grabbed(), (std::vector<std::string> {"begin first", "again first", "ctrl second"}));

    // Setting its keys again keeps them the first host's.
    EXPECT_EQ(first->Set({Binding(0x78, "begin first")}), Refused {false});
    // Once it lets go, the key is free for whoever binds it next.
    first.reset();
    // first's bindings leave with it, and second's refused bindings are not added back.
    EXPECT_EQ(desktop.Grabbed(), std::vector<std::string> {"ctrl second"});
    auto third = owners.Holder();
    // third binds the freed key before second tries again, so third wins it.
    EXPECT_EQ(third->Set({Binding(0x78, "begin third")}), Refused {false});
    EXPECT_EQ(second->Set({Binding(0x78, "begin second")}), Refused {true});
}

TEST_F(HotkeyOwnersTest, StopAllKeysAreSharedButNeverWithAMacroKey)
{
    auto a = owners.Holder();
    auto b = owners.Holder();
    ASSERT_EQ(a->Set({StopAll(0x7B, "stop all a"), Binding(0x78, "begin a")}), Refused(2, false));
    // A second stop-all on 0x7B is shared, but a plain macro binding on that same key is refused.
    EXPECT_EQ(b->Set({StopAll(0x7B, "stop all b"), Binding(0x7B, "begin b")}), (Refused {false, true}));
    // A stop-all on the key a's macro binding holds is refused too.
    EXPECT_EQ(b->Set({StopAll(0x78, "stop all b")}), Refused {true});
    // This set replaces b's earlier one, so only one 'stop all b' reaches the display.
    EXPECT_EQ(b->Set({StopAll(0x7B, "stop all b")}), Refused {false});
    EXPECT_EQ(desktop.Grabbed(), (std::vector<std::string> {"stop all a", "begin a", "stop all b"}));
}

TEST(HotkeyOwnersWithoutDisplayTest, ShareKeysOutAllTheSame)
{
    // With a null display nothing is grabbed anywhere, yet ownership is still enforced.
    CHotkeyOwners owners(nullptr);
    auto a = owners.Holder();
    auto b = owners.Holder();
    EXPECT_EQ(a->Set({Binding(0x78, "begin a")}), Refused {false});
    EXPECT_EQ(b->Set({Binding(0x78, "begin b")}), Refused {true});
}

}  // namespace
