#include "skin/builder/SkinTexts.h"

#include <array>

#include "plat/sys/Language.h"
#include "plat/sys/Text.h"
#include "skin/resources/CResourceManager.h"
#include "skin/xml/XMLNode.h"

namespace {

// The attributes whose values are texts a reader sees; the rest (pictures, colours,
// places) are never translated, whatever their value.
constexpr std::array<std::string_view, 6> kTextAttributes = {
    "Text", "ToolTipsText", "CaptionText", "TicksText", "LeftBtnTips", "RightBtnTips",
};

bool IsTextAttribute(std::string_view name)
{
    for (const std::string_view textAttribute : kTextAttributes) {
        if (plat::EqualsIgnoringAsciiCase(name, textAttribute))
            return true;
    }
    return false;
}

}  // namespace

std::string SkinTextsFile(std::string_view languageCode)
{
    return "Texts." + std::string(languageCode) + ".txt";
}

SkinTexts ParseSkinTexts(std::string_view text)
{
    SkinTexts texts;
    while (!text.empty()) {
        const std::size_t end = text.find('\n');
        std::string_view line = text.substr(0, end);
        text = end == std::string_view::npos ? std::string_view() : text.substr(end + 1);
        if (!line.empty() && line.back() == '\r')
            line.remove_suffix(1);
        const std::size_t tab = line.find('\t');
        if (line.empty() || line.front() == '#' || tab == 0 || tab == std::string_view::npos)
            continue;
        texts.emplace(line.substr(0, tab), plat::UnescapeLineFeeds(line.substr(tab + 1)));
    }
    return texts;
}

SkinTexts LoadSkinTexts()
{
    std::size_t size = 0;
    const auto name = SkinTextsFile(plat::res::LanguageCode(plat::res::UiLanguage()));
    const auto bytes = CResourceManager::Instance().ReadFile(name, size);
    if (!bytes)
        return {};
    return ParseSkinTexts({bytes->data(), size});
}

void TranslateSkinTexts(_tagXMLNode& node, const SkinTexts& texts)
{
    if (texts.empty())
        return;
    for (const auto& attribute : node.attributes) {
        if (!IsTextAttribute(attribute->name))
            continue;
        if (const auto found = texts.find(attribute->value); found != texts.end())
            attribute->value = found->second;
    }
    for (const auto& child : node.children)
        TranslateSkinTexts(*child, texts);
}
