#pragma once

#include <string>
#include <string_view>

#include "skin/xml/XMLParseInfo.h"

// The character-level steps of the XML reader over NUL-terminated text.
namespace xmlscan {

// Bytes 1..126 that the C library counts as white space (so no byte of a multibyte
// character is ever skipped).
bool IsBlankChar(char c);
const char* SkipBlanks(const char* p);
bool StartsWithNoCase(const char* p, std::string_view prefix);
// The first `c` not preceded by an unescaped `escape` (0: no escaping); null if none.
const char* FindUnescaped(const char* p, char c, char escape);
// The first of the bytes in `set` that is not escaped; null if none.
const char* FindAnyUnescaped(const char* p, std::string_view set, char escape);
// The first occurrence of `token`, compared without regard to ASCII letter case, skipping
// escaped bytes; null if none.
const char* FindTokenNoCase(const char* p, std::string_view token, char escape);
// The first occurrence of `token` (exact); null if none.
const char* FindToken(const char* p, std::string_view token);
// The first of the bytes in `set`; null if none.
const char* FindAny(const char* p, std::string_view set);

// Stores [begin, end) as a value: trimmed when asked, escapes resolved, entities replaced.
// An empty or negative range leaves `target` unchanged.
void StoreValue(std::string& target, const char* begin, const char* end, const XMLParseInfo& info);

}  // namespace xmlscan
