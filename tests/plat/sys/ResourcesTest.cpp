/*
 * Checks the built-in resources: strings by id, raw resources by type, id and language, and
 * indented menu text parsed into nested popups. An unknown string id gives an empty string. A MENU
 * resource is found only under its own language and id, with no fallback to the neutral language.
 */
#include <gtest/gtest.h>

#include "plat/sys/Resources.h"

namespace {

TEST(ResourcesTest, StringTableHoldsTheTexts)
{
    EXPECT_EQ(plat::res::LoadString(104), "#2003:加载脚本文件失败！");
    EXPECT_EQ(plat::res::LoadString(62081), "启动%s");
    EXPECT_NE(plat::res::LoadString(114).find('\n'), std::string::npos);
    EXPECT_EQ(plat::res::LoadString(1), "");
}

TEST(ResourcesTest, ResourcesAreFoundByTypeIdAndLanguage)
{
    EXPECT_FALSE(plat::res::Find("MENU", 209, plat::res::kLanguageChinesePrc).empty());
    EXPECT_TRUE(plat::res::Find("MENU", 209, plat::res::kLanguageNeutral).empty());
    EXPECT_TRUE(plat::res::Find("MENU", 210, plat::res::kLanguageChinesePrc).empty());
    EXPECT_FALSE(plat::res::LoadMenu(999).has_value());
}

TEST(ResourcesTest, MenuTextBecomesNestedPopups)
{
    // Two spaces of indent make one level, so "One" and "Two" go under "Top". "-" becomes a
    // separator and the comment line is dropped. "too deep", six spaces under a top-level item, is
    // dropped as well, so "Second" ends up with no items.
    const auto menu = plat::res::ParseMenu("# comment\nTop\n  One\n    -\n    Leaf\n  Two\nSecond\n      too deep\n");
    ASSERT_EQ(menu.size(), 2u);
    EXPECT_EQ(menu[0].text, "Top");
    ASSERT_EQ(menu[0].items.size(), 2u);
    ASSERT_EQ(menu[0].items[0].items.size(), 2u);
    EXPECT_TRUE(menu[0].items[0].items[0].separator);
    EXPECT_EQ(menu[0].items[0].items[1].text, "Leaf");
    EXPECT_TRUE(menu[1].items.empty());

    const auto hotkeys = plat::res::LoadMenu(209);
    ASSERT_TRUE(hotkeys.has_value());
    ASSERT_EQ(hotkeys->size(), 1u);
    ASSERT_EQ((*hotkeys)[0].items.size(), 2u);
    EXPECT_EQ((*hotkeys)[0].items[1].text, "鼠标热键");
    // The second popup of menu 209 must hold all 14 of its entries.
    EXPECT_EQ((*hotkeys)[0].items[1].items.size(), 14u);
}

}  // namespace
