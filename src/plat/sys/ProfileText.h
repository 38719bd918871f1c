#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// The text of an INI file with the lookup and edit rules of the profile functions. Lines are
// read in place, so a large file costs no more than its own bytes. Edits touch only the lines
// they concern: every other line, its line ending and a leading UTF-8 BOM stay byte for byte.
class ProfileText {
public:
    explicit ProfileText(std::string text);

    // The value of the first entry named `key` in the first section named `section`: blanks
    // around it trimmed and one pair of enclosing quotes removed (Unquote). nullopt when there
    // is no such entry, or when that entry is a line without "=".
    std::optional<std::string> Value(std::string_view section, std::string_view key) const;
    // The entries of the first section named `section` as "name=value" with the blanks around
    // both removed (quotes kept), or the bare name of a line without "="; comments and blank
    // lines left out.
    std::vector<std::string> SectionLines(std::string_view section) const;

    // Changes the key in place (a line without "=" gets one), or adds it at the end of its
    // section, or adds the section at the end of the text. The names and the value must pass
    // the checks below.
    void Set(std::string_view section, std::string_view key, std::string_view value);
    // Removes every line of `key` in the first section named `section`; false when there was none.
    bool RemoveKey(std::string_view section, std::string_view key);
    // Removes every section named `section` with all its lines; false when there was none.
    bool RemoveSection(std::string_view section);

    const std::string& Text() const { return text_; }

    // `text` without one pair of enclosing quotes, double or single.
    static std::string_view Unquote(std::string_view text);

    // Whether a name or value can be written without breaking the file's lines: no line
    // breaks, no "=" in a key, no key that reads as a comment or a section header.
    static bool IsWritableSection(std::string_view section);
    static bool IsWritableKey(std::string_view key);
    static bool IsWritableValue(std::string_view value);

private:
    // Every line of a section but blank ones is an entry; a comment (";" first) is one too, found
    // only under its whole name, and left out of the section's lines.
    enum class Kind { Blank, Section, Entry };
    struct Line {
        std::size_t begin = 0;
        std::size_t end = 0;  // end of the content, before the line ending
        std::size_t next = 0;  // start of the following line
        Kind kind = Kind::Blank;
        bool comment = false;
        std::string_view name;  // the section's name, or the entry's text before "=" (all of it without one), trimmed
        std::optional<std::string_view> value;  // the entry's text after the first "=", trimmed
        std::string_view content;  // the whole line, trimmed
    };
    struct Range {
        std::size_t header;  // start of the header line; the nameless section has none and starts at its body
        std::size_t body;  // start of the line after the header
        std::size_t end;  // start of the next section header, or the end of the text
    };

    Line ReadLine(std::size_t at) const;
    std::optional<Range> FindSection(std::string_view section) const;
    std::optional<Line> FindKey(const Range& range, std::string_view key) const;
    std::string_view LineEnding() const;
    void EndLastLine();

    std::string text_;
    std::size_t start_ = 0;  // past a UTF-8 BOM
};

}  // namespace plat
