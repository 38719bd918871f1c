#include "skin/builder/SkinTexts.h"

#include <gtest/gtest.h>

#include "skin/SkinTestDialog.h"
#include "skin/builder/SkinFile.h"
#include "skin/xml/XMLNode.h"
#include "support/ChineseText.h"
#include "support/PinnedLanguage.h"

namespace {

using plat::res::Language;

TEST(SkinTexts, LinesAreTextTabTranslationAndTheRestIsComment)
{
    const SkinTexts texts = ParseSkinTexts("# a comment\t with a tab\n"
                                           "关闭\tClose\r\n"
                                           "no tab here\n"
                                           "\tno original\n"
                                           "\n"
                                           "两行\tfirst\\nsecond\n"
                                           "空\t\n"
                                           "最后\tLast");
    const SkinTexts expected = {{"关闭", "Close"}, {"两行", "first\nsecond"}, {"空", ""}, {"最后", "Last"}};
    EXPECT_EQ(texts, expected);
}

// A description whose texts and non-texts carry the same words.
constexpr char kDescription[] = R"(<Dialog CaptionText="设置" BackGroundPic="关闭">
  <Container>
    <Button ControlId="9" Text="关闭" ToolTipsText="关闭" ButtonNormalBG="关闭"/>
    <SliderCtrl TicksText="低,高" FontData="关闭"/>
    <TabCtrl LeftBtnTips="关闭" RightBtnTips="未知"/>
  </Container>
</Dialog>)";

std::string Attribute(const _tagXMLNode& root, const std::vector<int>& path, std::string_view name)
{
    const _tagXMLNode* node = &root;
    for (const int index : path)
        node = node->children.at(static_cast<std::size_t>(index)).get();
    const std::string* value = node->GetAttributeValue(name);
    return value ? *value : "<none>";
}

TEST(SkinTexts, TheSkinsTextsInTheProgramsLanguageReplaceTextAttributesOnly)
{
    test::UseSkin({{"Skin.xml", R"(<Index><Dialog WndControlID="1" XmlFileName="Test.xml"/></Index>)"},
                   {"Test.xml", kDescription},
                   {"Texts.en.txt", "设置\tSettings\n关闭\tClose\n低,高\tLow,High\n"}});
    {
        test::PinnedLanguage english(Language::kEnglish);
        const auto root = ReadSkinFile("Test.xml");
        ASSERT_TRUE(root);
        const _tagXMLNode& dialog = **root;
        EXPECT_EQ(Attribute(dialog, {}, "CaptionText"), "Settings");
        EXPECT_EQ(Attribute(dialog, {0, 0}, "Text"), "Close");
        EXPECT_EQ(Attribute(dialog, {0, 0}, "ToolTipsText"), "Close");
        EXPECT_EQ(Attribute(dialog, {0, 1}, "TicksText"), "Low,High");
        EXPECT_EQ(Attribute(dialog, {0, 2}, "LeftBtnTips"), "Close");
        // A text without a line stays as written; pictures and fonts are never texts.
        EXPECT_EQ(Attribute(dialog, {0, 2}, "RightBtnTips"), "未知");
        EXPECT_EQ(Attribute(dialog, {}, "BackGroundPic"), "关闭");
        EXPECT_EQ(Attribute(dialog, {0, 0}, "ButtonNormalBG"), "关闭");
        EXPECT_EQ(Attribute(dialog, {0, 1}, "FontData"), "关闭");
    }
    // The skin has no Chinese texts file: its descriptions are read as written.
    test::PinnedLanguage chinese(Language::kChinese);
    const auto root = ReadSkinFile("Test.xml");
    ASSERT_TRUE(root);
    EXPECT_EQ(Attribute(**root, {0, 0}, "Text"), "关闭");
    EXPECT_EQ(Attribute(**root, {}, "CaptionText"), "设置");
}

// "file: element attribute=value" for each attribute of `node` and below it with Chinese in
// it, font names (the families a skin asks for) aside.
void CollectChinese(const _tagXMLNode& node, const std::string& file, std::vector<std::string>& found)
{
    for (const auto& attribute : node.attributes) {
        if (attribute->name != "FontData" && test::HasChinese(attribute->value))
            found.push_back(file + ": " + node.name + " " + attribute->name + "=" + attribute->value);
    }
    for (const auto& child : node.children)
        CollectChinese(*child, file, found);
}

void CollectFileNames(const _tagXMLNode& node, std::vector<std::string>& names)
{
    if (const std::string* name = node.GetAttributeValue("XmlFileName"))
        names.push_back(*name);
    for (const auto& child : node.children)
        CollectFileNames(*child, names);
}

// Every description of the shipped skin reads with no Chinese left in English, and with
// its Chinese texts in Chinese (so that the check above can find something).
TEST(SkinTexts, TheShippedSkinHasEveryTextInEnglish)
{
    test::UseShippedSkin();
    const auto index = ReadSkinFile(kSkinIndexFile);
    ASSERT_TRUE(index);
    std::vector<std::string> files;
    CollectFileNames(**index, files);
    ASSERT_EQ(files.size(), 6u);
    for (const Language language : {Language::kChinese, Language::kEnglish}) {
        test::PinnedLanguage pinned(language);
        std::vector<std::string> chinese;
        for (const std::string& file : files) {
            const auto root = ReadSkinFile(file);
            ASSERT_TRUE(root) << file;
            CollectChinese(**root, file, chinese);
        }
        if (language == Language::kEnglish)
            EXPECT_EQ(chinese, std::vector<std::string>{});
        else
            EXPECT_GT(chinese.size(), 30u);
    }
}

}  // namespace
