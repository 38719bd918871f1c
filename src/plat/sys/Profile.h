#pragma once

#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

namespace plat {

// An INI profile file read and written with the rules of the Windows profile functions:
// section and key names match ignoring case, a missing key gives the default, an integer
// that is not a number reads 0 (an empty one the default), the first of two equal sections
// or keys wins, and the lines before the first header form the section without a name.
// Every call reads the file anew; every write replaces the file as a whole (a temporary file
// renamed over it), so that a crash never leaves half a file.
class Profile {
public:
    explicit Profile(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }

    // The value of `key`, cut to `bufferSize - 1` bytes like a caller's buffer would cut it.
    // The default loses its trailing spaces and a pair of enclosing quotes, as a value would.
    std::string GetString(std::string_view section, std::string_view key, std::string_view defaultValue,
                          std::size_t bufferSize = 1024) const;
    int GetInt(std::string_view section, std::string_view key, int defaultValue) const;
    // The raw lines of a section ("key=value" and any other non-comment line), in file order.
    std::vector<std::string> GetSection(std::string_view section) const;

    // Writes give false when the file could not be replaced (the old one is then left as it
    // was), when it exists but cannot be read, or when a name or value holds a line break or
    // would read as something else ("=" in a key, a key that reads as a comment or a header).
    // A delete removes every line of the key in its section, and every section of the name,
    // so that reading afterwards gives the default whatever duplicates a hand left behind.
    bool WriteString(std::string_view section, std::string_view key, std::string_view value) const;
    bool WriteInt(std::string_view section, std::string_view key, int value) const;
    // Several keys of one section in one replacement of the file: all of them or none.
    bool WriteInts(std::string_view section, std::initializer_list<std::pair<std::string_view, int>> values) const;
    bool DeleteKey(std::string_view section, std::string_view key) const;
    bool DeleteSection(std::string_view section) const;

private:
    std::string path_;
};

// Reads an integer the way the profile functions do: of the first 29 characters, leading
// blanks and control characters, an optional sign, then digits of base 10, or of base 16,
// 8 or 2 after "0x", "0o" or "0b" (lowercase only); reading stops at the first other
// character, no digits at all give 0, and the value wraps around at 32 bits.
int ParseProfileInt(std::string_view text);

}  // namespace plat
