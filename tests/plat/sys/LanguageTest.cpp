/*
 * Checks language choice and the per-language resources: locale names choose Chinese only for
 * "zh", LC_ALL, LC_MESSAGES and LANG are consulted in that order, language codes round-trip, and
 * the Chinese and English string tables and hotkey menu match each other. PinnedLanguage overrides
 * the locale for its scope, and the resource checks use it to load each language in turn.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <map>
#include <optional>
#include <regex>
#include <string>

#include "plat/sys/Language.h"
#include "plat/sys/Resources.h"
#include "plat/sys/RuntimeEnvironment.h"
#include "support/ChineseText.h"
#include "support/PinnedLanguage.h"

namespace {

using plat::res::Language;

// The names of the six priority steps, a comma between two.
constexpr unsigned kPriorityNames = 125;

// Only "zh" as the whole language part chooses Chinese ("zhx" does not), whatever region or
// codeset follows; testing with both fallbacks shows the fallback is not used for these names.
TEST(LanguageTest, LocaleNamesChooseChineseOnlyForZh)
{
    const struct {
        const char* locale;
        Language expected;
    } cases[] = {
        {"zh_CN.UTF-8", Language::kChinese}, {"zh_TW", Language::kChinese},   {"zh", Language::kChinese},
        {"zh.GB18030", Language::kChinese},  {"en_US.UTF-8", Language::kEnglish}, {"de_DE", Language::kEnglish},
        {"zhx", Language::kEnglish},         {"ja_JP.UTF-8", Language::kEnglish},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(plat::res::LanguageOfLocale(c.locale, Language::kEnglish), c.expected) << c.locale;
        EXPECT_EQ(plat::res::LanguageOfLocale(c.locale, Language::kChinese), c.expected) << c.locale;
    }
    // The names that choose no language leave it to the fallback.
    for (const char* none : {"", "C", "POSIX", "C.UTF-8", "C.utf8"}) {
        EXPECT_EQ(plat::res::LanguageOfLocale(none, Language::kChinese), Language::kChinese) << none;
        EXPECT_EQ(plat::res::LanguageOfLocale(none, Language::kEnglish), Language::kEnglish) << none;
    }
}

TEST(LanguageTest, TheFirstSetVariableOfLcAllLcMessagesLangDecides)
{
    test::ScopedEnvironment environment;
    // A null pointer unsets the variable; any string, even an empty one, sets it.
    const auto set = [&](const char* all, const char* messages, const char* lang) {
        environment.Set("LC_ALL", all ? std::optional<std::string>(all) : std::nullopt);
        environment.Set("LC_MESSAGES", messages ? std::optional<std::string>(messages) : std::nullopt);
        environment.Set("LANG", lang ? std::optional<std::string>(lang) : std::nullopt);
        return plat::res::LanguageFromEnvironment();
    };
    EXPECT_EQ(set("zh_CN.UTF-8", "en_US.UTF-8", "en_US.UTF-8"), Language::kChinese);
    EXPECT_EQ(set("en_GB.UTF-8", "zh_CN.UTF-8", "zh_CN.UTF-8"), Language::kEnglish);
    EXPECT_EQ(set(nullptr, "zh_CN.UTF-8", "en_US.UTF-8"), Language::kChinese);
    // Empty variables are skipped, so LANG decides here.
    EXPECT_EQ(set("", "", "zh_CN.UTF-8"), Language::kChinese) << "empty variables are not set ones";
    EXPECT_EQ(set(nullptr, nullptr, "fr_FR.UTF-8"), Language::kEnglish);
    // A set variable that names no language gives the build's default, as no variable does.
    const Language byDefault = set(nullptr, nullptr, nullptr);
    // C.UTF-8 in LC_ALL ends the search there and gives the build's default, though both later
    // variables name Chinese.
    EXPECT_EQ(set("C.UTF-8", "zh_CN.UTF-8", "zh_CN.UTF-8"), byDefault);

    set("en_US.UTF-8", nullptr, nullptr);
    {
        test::PinnedLanguage pinned(Language::kChinese);
        EXPECT_EQ(plat::res::UiLanguage(), Language::kChinese) << "a pinned language wins over the locale";
    }
    // When the pinned scope ends, the locale decides again.
    EXPECT_EQ(plat::res::UiLanguage(), Language::kEnglish);
}

TEST(LanguageTest, LanguageCodesRoundTripAndOthersAreRefused)
{
    for (const Language language : {Language::kChinese, Language::kEnglish}) {
        // The output starts as the other language, so a successful parse must really write it.
        Language parsed = language == Language::kChinese ? Language::kEnglish : Language::kChinese;
        ASSERT_TRUE(plat::res::ParseLanguageCode(plat::res::LanguageCode(language), parsed));
        EXPECT_EQ(parsed, language);
    }
    // Codes match exactly and case matters ("EN" is refused); a refusal leaves the output
    // unchanged.
    Language untouched = Language::kChinese;
    for (const char* code : {"", "EN", "zh_CN", "de"})
        EXPECT_FALSE(plat::res::ParseLanguageCode(code, untouched)) << code;
    EXPECT_EQ(untouched, Language::kChinese);
}

// id → text of a string table as the resource holds it (its own simple line format).
std::map<unsigned, std::string> StringTable(Language language)
{
    // String table 1 of the given language; lines that are not a number, a tab and text are
    // skipped.
    const auto bytes = plat::res::Find("STRINGTABLE", 1, plat::res::ResourceLanguage(language));
    const std::string text(reinterpret_cast<const char*>(bytes.data()), bytes.size());
    std::map<unsigned, std::string> table;
    static const std::regex line(R"(^(\d+)\t(.*)$)", std::regex::multiline);
    for (auto m = std::sregex_iterator(text.begin(), text.end(), line); m != std::sregex_iterator(); ++m)
        table.emplace(std::stoul((*m)[1]), (*m)[2]);
    return table;
}

// The format slots of a text, in order: what the program fills in must have a place in
// every language.
std::string Slots(const std::string& text)
{
    std::string slots;
    // Each slot is a '%' and the character after it, and the search resumes two further on, so
    // "100%% %d" gives "%%%d": "%%" counts as one slot, not two.
    for (std::size_t slot = text.find('%'); slot != std::string::npos; slot = text.find('%', slot + 2))
        slots += text.substr(slot, 2);
    return slots;
}

TEST(LanguageTest, EveryChineseTextHasAnEnglishOneWithTheSameSlots)
{
    const auto chinese = StringTable(Language::kChinese);
    const auto english = StringTable(Language::kEnglish);
    // More than 20 texts keeps an empty or wrongly parsed table from passing trivially.
    ASSERT_GT(chinese.size(), 20u);
    for (const auto& [id, text] : chinese) {
        SCOPED_TRACE(id);
        const auto found = english.find(id);
        ASSERT_NE(found, english.end());
        EXPECT_FALSE(test::HasChinese(found->second)) << found->second;
        EXPECT_EQ(Slots(found->second), Slots(text));
    }
    const auto commas = [](const std::string& list) { return std::count(list.begin(), list.end(), ','); };
    // Text 125 lists the step names with commas between them, so equal comma counts give one name
    // per step in both languages.
    EXPECT_EQ(commas(english.at(kPriorityNames)), commas(chinese.at(kPriorityNames))) << "one name per step";
    // With the loop above, equal sizes mean both tables hold exactly the same ids.
    EXPECT_EQ(english.size(), chinese.size()) << "no English text without a Chinese one";

    {
        test::PinnedLanguage pinned(Language::kChinese);
        EXPECT_EQ(plat::res::LoadString(62081), "启动%s");
        // LoadStringWith fills the text's slot with its argument.
        EXPECT_EQ(plat::res::LoadStringWith(124, "/x"), "设置无法保存到 /x。");
    }
    test::PinnedLanguage pinned(Language::kEnglish);
    EXPECT_EQ(plat::res::LoadString(62081), "Start %s");
    EXPECT_EQ(plat::res::LoadStringWith(124, "/x"), "The settings cannot be saved to /x.");
    // An id with no text gives an empty string.
    EXPECT_EQ(plat::res::LoadString(1), "");
}

TEST(LanguageTest, TheHotkeyMenuHasTheSameItemsInBothLanguages)
{
    // Renders the menu tree as a string, 'i' per item and '-' per separator with its children in
    // parentheses, so comparing two renderings checks structure and not text; the lambda gets
    // itself as a parameter to recurse.
    const auto shape = [](const std::vector<plat::res::MenuItem>& items, auto& self) -> std::string {
        std::string out;
        for (const auto& item : items)
            out += (item.separator ? "-" : "i") + std::string("(") + self(item.items, self) + ")";
        return out;
    };
    std::optional<std::vector<plat::res::MenuItem>> chinese;
    {
        test::PinnedLanguage pinned(Language::kChinese);
        // Kept in an optional so the Chinese menu outlives its pinned scope.
        chinese = plat::res::LoadMenu(209);
    }
    test::PinnedLanguage pinned(Language::kEnglish);
    const auto english = plat::res::LoadMenu(209);
    ASSERT_TRUE(chinese && english);
    EXPECT_EQ(shape(*english, shape), shape(*chinese, shape));
    // The second entry under the first item is checked by its text in each language.
    EXPECT_EQ((*chinese)[0].items[1].text, "鼠标热键");
    EXPECT_EQ((*english)[0].items[1].text, "Mouse hotkey");
}

}  // namespace
