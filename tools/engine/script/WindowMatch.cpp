/*
 * Parses the way a macro names a window, and tests windows against it. Parse picks the kind by the
 * shape of the text. /.../ is compiled once as a POSIX extended regular expression, a "class "
 * prefix keeps a class name, and anything else is a part of a title. Matches tests one window by
 * that kind, and Find scans a bottom-to-top list from its top end.
 */
#include "WindowMatch.h"

#include <regex.h>

#include <cctype>

#include "plat/sys/Text.h"

namespace Morvane {

namespace {

constexpr std::size_t kMaxPattern = 256;

// The C library's extended expressions match in time that grows with the title, not
// exponentially, as long as there are no back-references; counted repeats, nested, can make
// a pattern of a few bytes compile to a huge machine. A macro may use neither.
bool IsTamePattern(std::string_view pattern)
{
    // Any '{' is refused, even a literal one, and so is a backslash before a digit.
    for (std::size_t i = 0; i < pattern.size(); ++i) {
        if (pattern[i] == '{')
            return false;
        if (pattern[i] == '\\' && i + 1 < pattern.size() && std::isdigit(static_cast<unsigned char>(pattern[i + 1])))
            return false;
    }
    return true;
}

}  // namespace

plat::Result<CWindowMatch> CWindowMatch::Parse(std::string_view text)
{
    using Failure = plat::Result<CWindowMatch>;
    CWindowMatch match;
    text = plat::Trim(text, " \t");
    if (text.empty())
        return Failure::Failure("a window needs a title, /pattern/ or class NAME");
    // Trimmed text such as "/a/" is a pattern. A lone "/" is not, and falls through to a title.
    if (text.size() >= 2 && text.front() == '/' && text.back() == '/') {
        match.kind_ = Kind::Pattern;
        match.text_ = text.substr(1, text.size() - 2);
        if (match.text_.size() > kMaxPattern)
            return Failure::Failure("a window pattern longer than " + std::to_string(kMaxPattern) + " characters");
        if (!IsTamePattern(match.text_))
            return Failure::Failure("a window pattern may not count repeats ({n,m}) or refer back (\\1)");
        auto compiled = std::make_unique<regex_t>();
        // REG_NOSUB is used because only whether the title matches is needed, not where.
        if (regcomp(compiled.get(), match.text_.c_str(), REG_EXTENDED | REG_NOSUB) != 0)
            return Failure::Failure("the window pattern /" + match.text_ + "/ is not a regular expression");
        // The deleter frees the compiled pattern before deleting the regex_t itself. Copies of the
        // match share the one pattern.
        match.pattern_ = std::shared_ptr<regex_t>(compiled.release(), [](regex_t* pattern) {
            regfree(pattern);
            delete pattern;
        });
        return match;
    }
    // There must be at least one byte after "class ". Because the whole text was trimmed first,
    // the trimmed name is never empty.
    if (text.size() > 6 && plat::EqualsIgnoringAsciiCase(text.substr(0, 6), "class ")) {
        match.kind_ = Kind::Class;
        match.text_ = plat::Trim(text.substr(6), " \t");
        return match;
    }
    match.text_ = text;
    return match;
}

bool CWindowMatch::Matches(const WindowInfo& window) const
{
    switch (kind_) {
    case Kind::Title:
        // A title part is found anywhere in the title, with case counting.
        return window.title.find(text_) != std::string::npos;
    case Kind::Class:
        return plat::EqualsIgnoringAsciiCase(window.className, text_);
    case Kind::Pattern:
        return regexec(static_cast<const regex_t*>(pattern_.get()), window.title.c_str(), 0, nullptr, 0) == 0;
    }
    return false;
}

std::optional<WindowInfo> CWindowMatch::Find(const std::vector<WindowInfo>& windows) const
{
    for (auto window = windows.rbegin(); window != windows.rend(); ++window) {
        if (Matches(*window))
            return *window;
    }
    return std::nullopt;
}

}  // namespace Morvane
