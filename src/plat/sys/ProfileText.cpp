#include "plat/sys/ProfileText.h"

#include <algorithm>

#include "plat/sys/Text.h"

namespace plat {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
constexpr std::string_view kBlanks = " \t\r\v\f";

std::string_view Trim(std::string_view text)
{
    return plat::Trim(text, kBlanks);
}

bool SameName(std::string_view a, std::string_view b)
{
    return EqualsIgnoringAsciiCase(a, b);
}

bool HasLineBreak(std::string_view text)
{
    return text.find_first_of("\r\n") != std::string_view::npos;
}

}  // namespace

ProfileText::ProfileText(std::string text) : text_(std::move(text))
{
    if (text_.starts_with(kBom))
        start_ = kBom.size();
}

ProfileText::Line ProfileText::ReadLine(std::size_t at) const
{
    Line line;
    line.begin = at;
    const std::size_t feed = text_.find('\n', at);
    if (feed == std::string::npos) {
        line.end = line.next = text_.size();
    } else {
        line.next = feed + 1;
        line.end = feed > at && text_[feed - 1] == '\r' ? feed - 1 : feed;
    }
    line.content = Trim(std::string_view(text_).substr(at, line.end - at));
    const std::string_view content = line.content;
    if (content.empty()) {
        line.kind = Kind::Blank;
    } else if (content.front() == ';') {
        line.kind = Kind::Comment;
    } else if (const std::size_t close = content.find(']'); content.front() == '[' && close != std::string_view::npos) {
        line.kind = Kind::Section;
        line.name = Trim(content.substr(1, close - 1));
    } else if (const std::size_t equals = content.find('='); equals != std::string_view::npos) {
        line.kind = Kind::Key;
        line.name = Trim(content.substr(0, equals));
    } else {
        line.kind = Kind::Other;
    }
    return line;
}

std::optional<ProfileText::Range> ProfileText::FindSection(std::string_view section) const
{
    section = Trim(section);
    std::optional<Range> found;
    for (std::size_t at = start_; at < text_.size();) {
        const Line line = ReadLine(at);
        if (line.kind == Kind::Section) {
            if (found) {
                found->end = line.begin;
                return found;
            }
            if (SameName(line.name, section))
                found = Range {line.begin, line.next, text_.size()};
        }
        at = line.next;
    }
    return found;
}

std::optional<ProfileText::Line> ProfileText::FindKey(const Range& range, std::string_view key) const
{
    key = Trim(key);
    for (std::size_t at = range.body; at < range.end;) {
        const Line line = ReadLine(at);
        if (line.kind == Kind::Key && SameName(line.name, key))
            return line;
        at = line.next;
    }
    return std::nullopt;
}

std::optional<std::string> ProfileText::Value(std::string_view section, std::string_view key) const
{
    const auto range = FindSection(section);
    if (!range)
        return std::nullopt;
    const auto line = FindKey(*range, key);
    if (!line)
        return std::nullopt;
    std::string_view value = Trim(line->content.substr(line->content.find('=') + 1));
    if (value.size() >= 2 && value.front() == value.back() && (value.front() == '"' || value.front() == '\''))
        value = value.substr(1, value.size() - 2);
    return std::string(value);
}

std::vector<std::string> ProfileText::SectionLines(std::string_view section) const
{
    std::vector<std::string> lines;
    const auto range = FindSection(section);
    if (!range)
        return lines;
    for (std::size_t at = range->body; at < range->end;) {
        const Line line = ReadLine(at);
        if (line.kind == Kind::Key || line.kind == Kind::Other)
            lines.emplace_back(line.content);
        at = line.next;
    }
    return lines;
}

std::string_view ProfileText::LineEnding() const
{
    const std::size_t feed = text_.find('\n', start_);
    return feed != std::string::npos && feed > start_ && text_[feed - 1] == '\r' ? "\r\n" : "\n";
}

void ProfileText::EndLastLine()
{
    if (text_.size() > start_ && text_.back() != '\n')
        text_ += LineEnding();
}

void ProfileText::Set(std::string_view section, std::string_view key, std::string_view value)
{
    section = Trim(section);
    key = Trim(key);
    const std::string_view ending = LineEnding();
    const auto range = FindSection(section);
    if (!range) {
        EndLastLine();
        text_.append("[").append(section).append("]").append(ending);
        text_.append(key).append("=").append(value).append(ending);
        return;
    }
    if (const auto line = FindKey(*range, key)) {
        // Keep the key as the file spells it and the blanks around "=".
        const std::size_t equals = text_.find('=', line->begin);
        std::size_t valueStart = equals + 1;
        while (valueStart < line->end && kBlanks.find(text_[valueStart]) != std::string_view::npos)
            ++valueStart;
        text_.replace(valueStart, line->end - valueStart, value);
        return;
    }
    // After the section's last entry, so that blank lines and comments that lead into the
    // next section stay in front of it.
    std::size_t insertAt = range->body;
    for (std::size_t at = range->body; at < range->end;) {
        const Line line = ReadLine(at);
        if (line.kind == Kind::Key || line.kind == Kind::Other)
            insertAt = line.next;
        at = line.next;
    }
    std::string entry = std::string(key) + "=" + std::string(value) + std::string(ending);
    if (insertAt == text_.size() && text_.back() != '\n')
        entry.insert(0, ending);
    text_.insert(insertAt, entry);
}

bool ProfileText::RemoveKey(std::string_view section, std::string_view key)
{
    const auto range = FindSection(section);
    if (!range)
        return false;
    bool removed = false;
    Range rest = *range;
    while (const auto line = FindKey(rest, key)) {
        text_.erase(line->begin, line->next - line->begin);
        rest.body = line->begin;
        rest.end -= line->next - line->begin;
        removed = true;
    }
    return removed;
}

bool ProfileText::RemoveSection(std::string_view section)
{
    bool removed = false;
    while (const auto range = FindSection(section)) {
        text_.erase(range->header, range->end - range->header);
        removed = true;
    }
    return removed;
}

bool ProfileText::IsWritableSection(std::string_view section)
{
    return !HasLineBreak(section) && section.find(']') == std::string_view::npos;
}

bool ProfileText::IsWritableKey(std::string_view key)
{
    key = Trim(key);
    return !key.empty() && !HasLineBreak(key) && key.find('=') == std::string_view::npos && key.front() != ';' &&
           key.front() != '[';
}

bool ProfileText::IsWritableValue(std::string_view value)
{
    return !HasLineBreak(value);
}

}  // namespace plat
