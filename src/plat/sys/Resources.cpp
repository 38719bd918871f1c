/*
 * Finds resources in the build's embedded table by type, id and language, and turns two kinds of
 * them into usable forms. String tables of "id<tab>text" lines are parsed once per language into
 * maps. Indented menu texts are parsed into a tree of MenuItem. LoadString picks its table by
 * UiLanguage() and falls back to the Chinese one. LoadMenu does the same at the level of the whole
 * resource.
 */
#include "plat/sys/Resources.h"

#include <charconv>
#include <map>

#include "plat/sys/Language.h"
#include "plat/sys/ResourceTable.h"
#include "plat/sys/Text.h"
#include "plat/sys/TextLines.h"

namespace plat::res {
namespace {

constexpr std::string_view kStringTableType = "STRINGTABLE";
constexpr std::string_view kMenuType = "MENU";

std::map<unsigned, std::string> ParseStringTable(std::string_view text)
{
    std::map<unsigned, std::string> strings;
    for (std::string_view line : Lines(text)) {
        const auto tab = line.find('\t');
        // Blank lines, "#" comments and lines without a tab are skipped. A line "12<tab>Open" maps
        // 12 to "Open".
        if (line.empty() || line.front() == '#' || tab == std::string_view::npos)
            continue;
        unsigned id = 0;
        const auto [end, error] = std::from_chars(line.data(), line.data() + tab, id);
        // The number must fill everything before the tab, so "12x" or "-5" leaves the line out. A
        // repeated id keeps its first text, because emplace does not replace.
        if (error == std::errc() && end == line.data() + tab)
            strings.emplace(id, UnescapeLineFeeds(line.substr(tab + 1)));
    }
    return strings;
}

std::string_view AsText(std::span<const std::uint8_t> bytes)
{
    return {reinterpret_cast<const char*>(bytes.data()), bytes.size()};
}

}  // namespace

std::span<const std::uint8_t> Find(std::string_view type, int id, int language)
{
    for (std::size_t i = 0; i < detail::kResourceCount; ++i) {
        const auto& entry = detail::kResources[i];
        // entry.type is compared by content, as a string_view, and the first matching entry wins.
        if (entry.type == type && entry.id == id && entry.language == language)
            return {entry.data, entry.size};
    }
    return {};
}

const std::string& LoadString(unsigned id)
{
    // Each table is parsed on the first call only, so the references handed out stay valid for the
    // rest of the program.
    static const std::map<unsigned, std::string> chinese =
        ParseStringTable(AsText(Find(kStringTableType, 1, kLanguageChinesePrc)));
    static const std::map<unsigned, std::string> english =
        ParseStringTable(AsText(Find(kStringTableType, 1, kLanguageEnglishUs)));
    static const std::string empty;
    const auto& strings = UiLanguage() == Language::kChinese ? chinese : english;
    if (const auto found = strings.find(id); found != strings.end())
        return found->second;
    // A text that its language's table lacks is better shown in the other than not at all.
    const auto found = chinese.find(id);
    return found == chinese.end() ? empty : found->second;
}

std::string LoadStringWith(unsigned id, std::string_view text)
{
    std::string message = LoadString(id);
    if (const std::size_t slot = message.find("%s"); slot != std::string::npos)
        message.replace(slot, 2, text);
    return message;
}

std::vector<MenuItem> ParseMenu(std::string_view text)
{
    std::vector<MenuItem> top;
    // The chain of open popups, one per indentation level.
    std::vector<std::vector<MenuItem>*> levels{&top};
    for (std::string_view line : Lines(text)) {
        std::size_t spaces = 0;
        while (spaces < line.size() && line[spaces] == ' ')
            ++spaces;
        const std::string_view content = line.substr(spaces);
        if (content.empty() || content.front() == '#')
            continue;
        // Two spaces make one level: four spaces give depth 2, and an odd extra space rounds down.
        const std::size_t depth = spaces / 2;
        if (depth >= levels.size())
            continue;  // deeper than any open popup: not part of a well-formed menu
        // Truncating closes the deeper popups and drops the pointer into the previous sibling's
        // items before push_back can move that sibling. The new item's own list then becomes the
        // next level.
        levels.resize(depth + 1);
        MenuItem item;
        item.separator = content == "-";
        if (!item.separator)
            item.text = std::string(content);
        levels[depth]->push_back(std::move(item));
        levels.push_back(&levels[depth]->back().items);
    }
    return top;
}

std::optional<std::vector<MenuItem>> LoadMenu(int id)
{
    // The UI language's menu is tried first, then the Chinese one.
    auto bytes = Find(kMenuType, id, ResourceLanguage(UiLanguage()));
    if (bytes.empty())
        bytes = Find(kMenuType, id, kLanguageChinesePrc);
    if (bytes.empty())
        return std::nullopt;
    return ParseMenu(AsText(bytes));
}

}  // namespace plat::res
