/*
 * Checks the hotkey texts: the key-name table parsed from its text block, keyboard keys named with
 * modifier prefixes, mouse hotkeys named from a menu's items, and captions built from a text. Each
 * table row pairs a key, modifier bits and a menu id with the exact text expected.
 */
#include "app/HotkeyText.h"

#include <gtest/gtest.h>

#include <set>

namespace {

TEST(HotkeyTextTest, KeyNameBlockHoldsTheSeventyEntries)
{
    // The block alternates a code line and a name line, so its exact byte size changes with any
    // entry added, dropped or respelled.
    EXPECT_EQ(KeyNameBlock().size(), 733u);
    EXPECT_TRUE(KeyNameBlock().starts_with("0x14\nCapsLock\n0x10\nShift\n"));

    const std::vector<KeyName>& names = KeyNames();
    ASSERT_EQ(names.size(), 70u);
    EXPECT_EQ(names[0].code, 0x14);
    EXPECT_EQ(names[0].name, "CapsLock");
    EXPECT_EQ(names[16].code, 0x08);
    EXPECT_EQ(names[16].name, "BackSpace");
    EXPECT_EQ(names[69].code, 0xA5);
    EXPECT_EQ(names[69].name, "RightAlt");
    // set::insert returns false for a code already seen, so a repeated code fails with that code
    // printed.
    std::set<std::uint16_t> codes;
    for (const KeyName& entry : names) {
        EXPECT_FALSE(entry.name.empty()) << entry.code;
        EXPECT_TRUE(codes.insert(entry.code).second) << "code listed twice: " << entry.code;
    }
}

struct TextCase {
    std::uint16_t key;
    std::uint16_t modifiers;
    int menuId;
    std::string expected;
};

TEST(HotkeyTextTest, NamesKeysWithModifiersInFixedOrder)
{
    // Bit 2 gives Ctrl, 4 Alt and 1 Shift, printed in the order Ctrl, Alt, Shift whatever the
    // bits' order: 5 = 4 + 1 gives Alt+Shift. The prefix stays even when the key itself gives no
    // text.
    const TextCase cases[] = {
        {0x7B, 0, kMouseHotkeyMenu, "F12"},
        {0x41, 2, kMouseHotkeyMenu, "Ctrl+A"},
        {0x70, 5, kMouseHotkeyMenu, "Alt+Shift+F1"},
        {0x41, 7, kMouseHotkeyMenu, "Ctrl+Alt+Shift+A"},
        {0x41, 0xFFF8, kMouseHotkeyMenu, "A"},  // bits beyond the three carry no text
        {0x39, 0, 0, "9"},
        {0x5D, 0, 0, "Right Mouse"},
        {0x5C, 0, 0, "Win"},
        {0xDC, 0, 0, "\\"},
        {0x6C, 0, 0, ""},  // the letter l, but lowercase codes are not characters
        {0x7C, 0, 0, "|"},  // F13 has no entry and falls back to its character
        {0x7F, 0, 0, ""},
        {0x0100, 0, 0, ""},
        {0, 0, 0, ""},
        {0, 2, 0, "Ctrl+"},
        {0x8000, 4, kMouseHotkeyMenu, "Alt+"},
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(HotkeyText(c.key, c.modifiers, c.menuId), c.expected) << std::hex << c.key << "/" << c.modifiers;
}

TEST(HotkeyTextTest, NamesMouseHotkeysFromTheMenu)
{
    // Mouse keys take the item's text with no modifier prefix; a separator, a key past the last
    // item, menu 0 or an unknown menu id all give empty text.
    const TextCase cases[] = {
        {0x8001, 0, kMouseHotkeyMenu, "左键按下"},
        {0x8003, 2, kMouseHotkeyMenu, "左键双击"},  // no modifier prefix
        {0x8004, 0, kMouseHotkeyMenu, ""},  // separator
        {0x800D, 0, kMouseHotkeyMenu, "滚轮向下滚动"},
        {0x800E, 7, kMouseHotkeyMenu, "滚轮向上滚动"},
        {0x800F, 0, kMouseHotkeyMenu, ""},  // past the last item
        {0xFFFF, 0, kMouseHotkeyMenu, ""},
        {0x8001, 0, 0, ""},  // no menu given
        {0x8001, 0, 4242, ""},  // no such menu
    };
    for (const TextCase& c : cases)
        EXPECT_EQ(HotkeyText(c.key, c.modifiers, c.menuId), c.expected) << std::hex << c.key << " menu " << c.menuId;
}

TEST(HotkeyTextTest, CaptionsCarryTheTextOrNone)
{
    // An empty hotkey text becomes the <无> placeholder after the caption, and any text is appended
    // as it is, never used as a format string.
    EXPECT_EQ(HotkeyCaption(kStartCaption, HotkeyText(0, 0, kMouseHotkeyMenu)), "启动<无>");
    EXPECT_EQ(HotkeyCaption(kStartCaption, "F12"), "启动F12");
    EXPECT_EQ(HotkeyCaption(kPauseCaption, "Ctrl+A"), "暂停/继续Ctrl+A");
    EXPECT_EQ(HotkeyCaption(kStopCaption, "%s%d"), "中止%s%d");
}

}  // namespace
