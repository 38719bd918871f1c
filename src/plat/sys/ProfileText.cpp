/*
 * Holds an INI file's text as one string and reads its lines in place by offset. ReadLine
 * classifies the line at an offset; FindSection walks the headers to give a Range; FindKey walks a
 * Range for an entry. Value and SectionLines read through these, while Set, RemoveKey and
 * RemoveSection splice text_ at the offsets found. Any edit shifts later offsets, so Lines and
 * Ranges taken before an edit must be found again or adjusted afterwards.
 */
#include "plat/sys/ProfileText.h"

#include <algorithm>

#include "plat/sys/Text.h"

namespace plat {
namespace {

constexpr std::string_view kBom = "\xEF\xBB\xBF";
// Newlines are left out because ReadLine has already cut the line at its "\n".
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
    // Without skipping the BOM, a first line such as "[a]" would not start with '[' and would read
    // as an entry.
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
        // For "a\r\n" at 0, feed is 2, so end is 1 and next is 3: the "\r" belongs to neither the
        // content nor the name.
        line.end = feed > at && text_[feed - 1] == '\r' ? feed - 1 : feed;
    }
    line.content = Trim(std::string_view(text_).substr(at, line.end - at));
    const std::string_view content = line.content;
    // A blank line keeps Kind::Blank, so it is neither a header nor an entry.
    if (content.empty())
        return line;
    // A header's name runs to its last "]", so that "[a]b]" names "a]b".
    if (const std::size_t close = content.rfind(']'); content.front() == '[' && close != std::string_view::npos) {
        // A line opening with "[" but holding no "]" falls through and becomes an entry whose name
        // starts with "[".
        line.kind = Kind::Section;
        line.name = Trim(content.substr(1, close - 1));
        return line;
    }
    line.kind = Kind::Entry;
    line.comment = content.front() == ';';
    const std::size_t equals = content.find('=');
    // With no "=", substr(0, npos) makes the whole content the name, and value stays nullopt.
    line.name = Trim(content.substr(0, equals));
    if (equals != std::string_view::npos)
        line.value = Trim(content.substr(equals + 1));
    return line;
}

std::optional<ProfileText::Range> ProfileText::FindSection(std::string_view section) const
{
    section = Trim(section);
    // The lines before the first header are the section without a name; a "[]" header after
    // them is never reached.
    std::optional<Range> found;
    // The nameless section is found before any header, so the first header of any name ends it.
    if (section.empty())
        found = Range {start_, start_, text_.size()};
    for (std::size_t at = start_; at < text_.size();) {
        const Line line = ReadLine(at);
        if (line.kind == Kind::Section) {
            // Once a section is found, the next header ends it whatever its name, so a later
            // duplicate section is never merged in.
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
        if (line.kind == Kind::Entry && SameName(line.name, key))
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
    if (!line || !line->value)
        return std::nullopt;
    return std::string(Unquote(*line->value));
}

std::vector<std::string> ProfileText::SectionLines(std::string_view section) const
{
    std::vector<std::string> lines;
    const auto range = FindSection(section);
    if (!range)
        return lines;
    for (std::size_t at = range->body; at < range->end;) {
        const Line line = ReadLine(at);
        if (line.kind == Kind::Entry && !line.comment) {
            std::string& entry = lines.emplace_back(line.name);
            if (line.value)
                entry.append("=").append(*line.value);
        }
        at = line.next;
    }
    return lines;
}

std::string_view ProfileText::LineEnding() const
{
    const std::size_t feed = text_.find('\n', start_);
    // The first line's ending decides; a text with no line feed, or one ending in a bare "\n",
    // gets "\n".
    return feed != std::string::npos && feed > start_ && text_[feed - 1] == '\r' ? "\r\n" : "\n";
}

void ProfileText::EndLastLine()
{
    // An empty text, or one holding only a BOM, needs no line ending before the next line.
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
        const std::size_t contentStart = static_cast<std::size_t>(line->content.data() - text_.data());
        // A bare "name  " line becomes "name=v": the trailing blanks after the trimmed content are
        // replaced.
        if (!line->value) {
            text_.replace(contentStart + line->content.size(), line->end - contentStart - line->content.size(),
                          "=" + std::string(value));
            return;
        }
        // The value starts past the first "=" and its blanks and is replaced up to end, so the
        // line ending stays.
        std::size_t valueStart = contentStart + line->content.find('=') + 1;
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
        if (line.kind == Kind::Entry && !line.comment)
            insertAt = line.next;
        at = line.next;
    }
    std::string entry = std::string(key) + "=" + std::string(value) + std::string(ending);
    // When the last line of the text has no line ending, one goes first so the new entry is not
    // joined to that line.
    if (insertAt == text_.size() && insertAt > start_ && text_.back() != '\n')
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
        // The search resumes where the removed line began, and end shrinks by the bytes erased, so
        // it still stops at the next header.
        rest.body = line->begin;
        rest.end -= line->next - line->begin;
        removed = true;
    }
    return removed;
}

bool ProfileText::RemoveSection(std::string_view section)
{
    bool removed = false;
    // FindSection runs again after each erase, since offsets shift and a duplicate section now
    // comes first.
    while (const auto range = FindSection(section)) {
        // The section without a name is always found, empty once removed.
        if (range->header == range->end)
            break;
        text_.erase(range->header, range->end - range->header);
        removed = true;
    }
    return removed;
}

std::string_view ProfileText::Unquote(std::string_view text)
{
    // Both ends must be the same quote character, so a lone "\"" of size 1 stays as it is.
    if (text.size() >= 2 && text.front() == text.back() && (text.front() == '"' || text.front() == '\''))
        return text.substr(1, text.size() - 2);
    return text;
}

bool ProfileText::IsWritableSection(std::string_view section)
{
    return !HasLineBreak(section);
}

bool ProfileText::IsWritableKey(std::string_view key)
{
    key = Trim(key);
    // The key is checked trimmed because Set writes it trimmed.
    return !key.empty() && !HasLineBreak(key) && key.find('=') == std::string_view::npos && key.front() != ';' &&
           key.front() != '[';
}

bool ProfileText::IsWritableValue(std::string_view value)
{
    return !HasLineBreak(value);
}

}  // namespace plat
