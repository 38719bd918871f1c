#pragma once

#include <string_view>

namespace plat::res {

// The languages the program's own texts are written in.
enum class Language { kChinese, kEnglish };

// The language of a locale name: "zh" and "zh_*" are Chinese, any other name English; an
// empty name, "C", "C.*" and "POSIX" choose no language and give `fallback`.
Language LanguageOfLocale(std::string_view locale, Language fallback);

// The language the first set variable of LC_ALL, LC_MESSAGES, LANG names, else the build's
// default (TALVEN_DEFAULT_LANGUAGE).
Language LanguageFromEnvironment();

// The language of the program's texts: the pinned one, else LanguageFromEnvironment().
Language UiLanguage();
// Pins the language for the rest of the process (a tool's --lang option, a test fixture).
void PinLanguage(Language language);
void UnpinLanguage();

// The resource language id of `language` in the resource table.
int ResourceLanguage(Language language);
// "zh" or "en": the suffix of a skin's text files.
std::string_view LanguageCode(Language language);
// The language named "zh" or "en" (as a command line gives it); false for anything else.
bool ParseLanguageCode(std::string_view code, Language& language);

}  // namespace plat::res
