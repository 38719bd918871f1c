#include "WindowMatch.h"

#include "plat/sys/Text.h"

namespace Morvane {

namespace {

// Both keep std::regex, which recurses per character, well within a thread's stack.
constexpr std::size_t kMaxPattern = 256;
constexpr std::size_t kMaxTitleLooked = 1024;

}  // namespace

plat::Result<CWindowMatch> CWindowMatch::Parse(std::string_view text)
{
    using Failure = plat::Result<CWindowMatch>;
    CWindowMatch match;
    text = plat::Trim(text, " \t");
    if (text.empty())
        return Failure::Failure("a window needs a title, /pattern/ or class NAME");
    if (text.size() >= 2 && text.front() == '/' && text.back() == '/') {
        match.kind_ = Kind::Pattern;
        match.text_ = text.substr(1, text.size() - 2);
        if (match.text_.size() > kMaxPattern)
            return Failure::Failure("a window pattern longer than " + std::to_string(kMaxPattern) + " characters");
        try {
            match.pattern_ = std::make_shared<const std::regex>(match.text_, std::regex::ECMAScript);
        } catch (const std::regex_error& error) {
            return Failure::Failure("the window pattern /" + match.text_ + "/ is not a regular expression");
        }
        return match;
    }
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
        return window.title.find(text_) != std::string::npos;
    case Kind::Class:
        return plat::EqualsIgnoringAsciiCase(window.className, text_);
    case Kind::Pattern: {
        const std::string title = window.title.substr(0, kMaxTitleLooked);
        try {
            return std::regex_search(title, *pattern_);
        } catch (const std::regex_error&) {
            return false;  // too complex for this title
        }
    }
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
