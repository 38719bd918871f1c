/*
 * Chooses the language of the program's texts from a pinned value or the locale variables, falling
 * back to the language named by TALVEN_DEFAULT_LANGUAGE, or English when that name is neither "zh"
 * nor "en". The pin lives in one atomic, so it may be set and read from any thread.
 */
#include "plat/sys/Language.h"

#include <atomic>
#include <cstdlib>

#include "plat/sys/Resources.h"

#ifndef TALVEN_DEFAULT_LANGUAGE
#define TALVEN_DEFAULT_LANGUAGE "en"
#endif

namespace plat::res {
namespace {

constexpr int kNotPinned = -1;
// Holds a Language's integer value, or kNotPinned.
std::atomic<int> pinned{kNotPinned};

Language BuildDefault()
{
    Language language = Language::kEnglish;
    ParseLanguageCode(TALVEN_DEFAULT_LANGUAGE, language);
    return language;
}

}  // namespace

Language LanguageOfLocale(std::string_view locale, Language fallback)
{
    // "C.UTF-8" and the like choose nothing, so the caller's fallback applies.
    if (locale.empty() || locale == "C" || locale == "POSIX" || locale.starts_with("C."))
        return fallback;
    if (locale == "zh" || locale.starts_with("zh_") || locale.starts_with("zh."))
        return Language::kChinese;
    return Language::kEnglish;
}

Language LanguageFromEnvironment()
{
    // The order in which the C library looks for the messages' locale.
    for (const char* name : {"LC_ALL", "LC_MESSAGES", "LANG"}) {
        const char* value = std::getenv(name);
        // The first non-empty variable decides even when it names no language: LC_ALL=C gives the
        // default without looking at LANG.
        if (value && *value)
            return LanguageOfLocale(value, BuildDefault());
    }
    return BuildDefault();
}

Language UiLanguage()
{
    // Without a pin the environment is read again on each call.
    const int language = pinned.load();
    return language == kNotPinned ? LanguageFromEnvironment() : static_cast<Language>(language);
}

void PinLanguage(Language language) { pinned.store(static_cast<int>(language)); }

void UnpinLanguage() { pinned.store(kNotPinned); }

int ResourceLanguage(Language language)
{
    return language == Language::kChinese ? kLanguageChinesePrc : kLanguageEnglishUs;
}

std::string_view LanguageCode(Language language) { return language == Language::kChinese ? "zh" : "en"; }

bool ParseLanguageCode(std::string_view code, Language& language)
{
    if (code == "zh")
        language = Language::kChinese;
    else if (code == "en")
        language = Language::kEnglish;
    else
        return false;
    return true;
}

}  // namespace plat::res
