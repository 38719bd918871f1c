/*
 * Scanning primitives for the XML reader over NUL-terminated text: skipping blanks,
 * case-insensitive prefix tests, searches that honour an escape byte, and StoreValue, which turns
 * a raw range into a stored value. The escape-aware searches share ScanUnescaped, and each search
 * stops at the terminating NUL.
 */
#include "skin/xml/XMLScan.h"

#include <cctype>
#include <cstring>

#include "plat/sys/Text.h"

namespace xmlscan {

bool IsBlankChar(char c)
{
    const auto u = static_cast<unsigned char>(c);
    // 0 is excluded so SkipBlanks stops at the terminator, and bytes from 127 up are excluded so
    // parts of UTF-8 characters are never skipped. The cast keeps isspace's argument in range.
    return u >= 1 && u <= 126 && std::isspace(u);
}

const char* SkipBlanks(const char* p)
{
    while (IsBlankChar(*p))
        ++p;
    return p;
}

bool StartsWithNoCase(const char* p, std::string_view prefix)
{
    for (std::size_t i = 0; i < prefix.size(); ++i) {
        // Checking for NUL first stops a short text from being read past its end. An empty prefix
        // always matches.
        if (p[i] == '\0' || plat::AsciiLower(p[i]) != plat::AsciiLower(prefix[i]))
            return false;
    }
    return true;
}

const char* FindUnescaped(const char* p, char c, char escape)
{
    return FindAnyUnescaped(p, std::string_view(&c, 1), escape);
}

namespace {

// The first position, outside escapes, where `matches` holds; null at the end of the text.
template <typename Matches>
const char* ScanUnescaped(const char* p, char escape, Matches matches)
{
    for (; *p; ++p) {
        // With escape "\\", searching "a\<b<" for "<" skips the escaped one and returns the
        // second.
        if (escape && *p == escape) {
            // An escape right before the terminator leaves nothing to find, and stepping over it
            // would pass the NUL.
            if (!p[1])
                return nullptr;
            ++p;
            continue;
        }
        if (matches(p))
            return p;
    }
    return nullptr;
}

}  // namespace

const char* FindAnyUnescaped(const char* p, std::string_view set, char escape)
{
    return ScanUnescaped(p, escape, [set](const char* at) { return set.find(*at) != std::string_view::npos; });
}

const char* FindTokenNoCase(const char* p, std::string_view token, char escape)
{
    return ScanUnescaped(p, escape, [token](const char* at) { return StartsWithNoCase(at, token); });
}

const char* FindToken(const char* p, std::string_view token)
{
    const std::size_t n = token.size();
    for (; *p; ++p) {
        // strncmp stops at the text's NUL, so a token near the end is not read past it.
        if (std::strncmp(p, token.data(), n) == 0)
            return p;
    }
    return nullptr;
}

const char* FindAny(const char* p, std::string_view set)
{
    for (; *p; ++p) {
        if (set.find(*p) != std::string_view::npos)
            return p;
    }
    return nullptr;
}

void StoreValue(std::string& target, const char* begin, const char* end, const XMLParseInfo& info)
{
    if (info.trimValue) {
        while (begin < end && IsBlankChar(*begin))
            ++begin;
        while (end > begin && IsBlankChar(end[-1]))
            --end;
    }
    // Also reached when trimming removed everything.
    if (end <= begin)
        return;
    std::string text;
    if (info.escapeChar) {
        text.reserve(static_cast<std::size_t>(end - begin));
        for (const char* p = begin; p < end; ++p) {
            // With escape "\\", the range "a\<b" is stored as "a<b".
            if (*p == info.escapeChar) {
                // The byte after an escape is taken literally; a lone final escape disappears.
                if (++p == end)
                    break;
            }
            text += *p;
        }
    } else {
        text.assign(begin, end);
    }
    // Entity replacement runs on the unescaped text, and only when it is enabled and a table is
    // set.
    target = (info.entityValue && info.entities) ? info.entities->Replace(text) : std::move(text);
}

}  // namespace xmlscan
