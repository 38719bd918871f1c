/*
 * Loads a per-language table of replacement texts from the skin archive and applies it to parsed
 * skin descriptions. LoadSkinTexts caches the table for the current language and resource
 * generation. TranslateSkinTexts walks a node tree and replaces a text attribute's value when the
 * whole value is a key of the table. Only the attribute names in kTextAttributes are translated.
 */
#include "skin/builder/SkinTexts.h"

#include <array>
#include <cstdint>

#include "plat/sys/Language.h"
#include "plat/sys/Text.h"
#include "plat/sys/TextLines.h"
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

// Each line holds a key, a tab and a value. Empty lines, lines starting with '#', lines starting
// with a tab and lines without a tab are skipped. Example: "Cancel\tAbbrechen" maps Cancel to
// Abbrechen. Escaped line feeds in the value are unescaped.
SkinTexts ParseSkinTexts(std::string_view text)
{
    SkinTexts texts;
    for (const std::string_view line : plat::Lines(text)) {
        const std::size_t tab = line.find('\t');
        if (line.empty() || line.front() == '#' || tab == 0 || tab == std::string_view::npos)
            continue;
        texts.emplace(line.substr(0, tab), plat::UnescapeLineFeeds(line.substr(tab + 1)));
    }
    return texts;
}

const SkinTexts& LoadSkinTexts()
{
    // Read once per skin and language: every description of a dialog asks for them.
    struct Cache {
        std::uint64_t generation = 0;
        std::string name;
        SkinTexts texts;
    };
    static Cache cache;
    const CResourceManager& resources = CResourceManager::Instance();
    const auto name = SkinTextsFile(plat::res::LanguageCode(plat::res::UiLanguage()));
    // The cache is rebuilt when the resource generation or the language's file name changes. A
    // missing file caches an empty table.
    if (cache.generation == resources.Generation() && cache.name == name)
        return cache.texts;
    std::size_t size = 0;
    const auto bytes = resources.ReadFile(name, size);
    cache = {resources.Generation(), name, bytes ? ParseSkinTexts({bytes->data(), size}) : SkinTexts()};
    return cache.texts;
}

void TranslateSkinTexts(_tagXMLNode& node, const SkinTexts& texts)
{
    // An empty table leaves the tree untouched.
    if (texts.empty())
        return;
    for (const auto& attribute : node.attributes) {
        if (!IsTextAttribute(attribute->name))
            continue;
        // Only a match of the whole value is translated; a value that merely contains a key is
        // left unchanged.
        if (const auto found = texts.find(attribute->value); found != texts.end())
            attribute->value = found->second;
    }
    for (const auto& child : node.children)
        TranslateSkinTexts(*child, texts);
}
