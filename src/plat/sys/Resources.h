#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace plat::res {

constexpr int kLanguageNeutral = 0;
constexpr int kLanguageChinesePrc = 2052;
constexpr int kLanguageEnglishUs = 1033;

// The bytes of the resource (type, id, language); empty when there is none.
std::span<const std::uint8_t> Find(std::string_view type, int id, int language);

// The UTF-8 text of string resource `id` in the program's language (UiLanguage()); empty
// when there is none.
const std::string& LoadString(unsigned id);
// The same with its first "%s" replaced by `text`, taken as it stands (a "%" in it is no
// format).
std::string LoadStringWith(unsigned id, std::string_view text);

// One item of a menu resource; an item with items below it is a popup.
struct MenuItem {
    std::string text;
    bool separator = false;
    std::vector<MenuItem> items;
};

// The menu resource `id`, in the program's language, as a list of its top-level items; nullopt when there is none.
std::optional<std::vector<MenuItem>> LoadMenu(int id);

// Parses the text form of a menu (two spaces of indentation per level, "-" for a separator,
// "#" starting a comment line).
std::vector<MenuItem> ParseMenu(std::string_view text);

}  // namespace plat::res
