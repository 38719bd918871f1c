#pragma once

#include <cstddef>
#include <string>
#include <string_view>
#include <vector>

namespace plat {

// An INI profile file read and written with the rules of the Windows profile functions:
// section and key names match ignoring case, a missing key gives the default, an integer
// that is not a number reads 0, the first of two equal sections or keys wins. Every call
// reads the file anew; every write replaces the file as a whole (a temporary file renamed
// over it), so that a crash never leaves half a file.
class Profile {
public:
    explicit Profile(std::string path) : path_(std::move(path)) {}

    const std::string& Path() const { return path_; }

    // The value of `key`, cut to `bufferSize - 1` bytes like a caller's buffer would cut it.
    std::string GetString(std::string_view section, std::string_view key, std::string_view defaultValue,
                          std::size_t bufferSize = 1024) const;
    int GetInt(std::string_view section, std::string_view key, int defaultValue) const;
    // The raw lines of a section ("key=value" and any other non-comment line), in file order.
    std::vector<std::string> GetSection(std::string_view section) const;

    // Writes give false when the file could not be replaced (the old one is then left as it
    // was), when it exists but cannot be read, or when a name or value holds a line break or
    // would read as something else ("]" in a section, "=" in a key).
    bool WriteString(std::string_view section, std::string_view key, std::string_view value) const;
    bool WriteInt(std::string_view section, std::string_view key, int value) const;
    bool DeleteKey(std::string_view section, std::string_view key) const;
    bool DeleteSection(std::string_view section) const;

private:
    std::string path_;
};

// Reads an integer the way the profile functions do: leading blanks, an optional sign, then
// decimal digits (or hexadecimal after "0x"); reading stops at the first other character,
// and no digits at all give 0.
int ParseProfileInt(std::string_view text);

}  // namespace plat
