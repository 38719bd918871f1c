#include "plat/sys/Profile.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <mutex>
#include <optional>

#include "plat/sys/File.h"
#include "plat/sys/Folders.h"
#include "plat/sys/ProfileText.h"

namespace plat {
namespace {

// Profile files are a few kilobytes; anything past this is not one of ours and is not read.
constexpr std::int64_t kMaxProfileSize = 16 * 1024 * 1024;
constexpr mode_t kNewFileMode = 0600;

// Writes of this process go one at a time, so that two read-change-replace cycles never
// lose each other's change.
std::mutex& WriteMutex()
{
    static std::mutex mutex;
    return mutex;
}

// The file's text; an empty text when it does not exist, nullopt when it exists but
// cannot be read or is too large to be a profile.
std::optional<std::string> ReadProfileFile(const std::string& path)
{
    struct stat info {};
    if (::stat(path.c_str(), &info) != 0)
        return errno == ENOENT ? std::optional<std::string>(std::string()) : std::nullopt;
    if (!S_ISREG(info.st_mode) || info.st_size > kMaxProfileSize)
        return std::nullopt;
    auto file = File::OpenRead(path);
    if (!file)
        return std::nullopt;
    const std::int64_t size = file->Size();
    if (size < 0 || size > kMaxProfileSize)
        return std::nullopt;
    // One byte more than the size: a file that grew meanwhile is caught, not cut.
    std::string text(static_cast<std::size_t>(size) + 1, '\0');
    const std::int64_t got = file->ReadFull(text.data(), text.size());
    if (got < 0 || got > kMaxProfileSize)
        return std::nullopt;
    text.resize(static_cast<std::size_t>(got));
    return text;
}

std::string FolderOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? std::string("./") : path.substr(0, slash + 1);
}

// Replaces the file by a new one holding `text`: a temporary file in the same folder is
// written, flushed to disk and renamed over the target, so readers see the old or the new
// file and never a part of one.
bool ReplaceFile(const std::string& path, const std::string& text)
{
    struct stat info {};
    const bool exists = ::stat(path.c_str(), &info) == 0;
    // A file made read-only stays as it is, as the system's own profile functions leave it;
    // only its folder's rights would let it be replaced.
    if (exists && ((info.st_mode & 0222) == 0 || ::access(path.c_str(), W_OK) != 0)) {
        errno = EACCES;
        return false;
    }
    const mode_t mode = exists ? (info.st_mode & 07777) : kNewFileMode;
    const std::string folder = FolderOf(path);
    const auto temporary = MakeTempFile(folder, "ini");
    if (!temporary)
        return false;
    auto file = File::Create(*temporary, kNewFileMode);
    bool ok = file && ::fchmod(file->Handle(), mode) == 0 && file->WriteAll(text.data(), text.size()) &&
              file->Sync();
    ok = file && file->Close() && ok;
    ok = ok && ::rename(temporary->c_str(), path.c_str()) == 0;
    if (!ok) {
        ::unlink(temporary->c_str());
        return false;
    }
    // The rename itself lasts only once the folder is on disk too.
    const int folderHandle = ::open(folder.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (folderHandle >= 0) {
        ::fsync(folderHandle);
        ::close(folderHandle);
    }
    return true;
}

// Reads the file, lets `change` edit its text and writes it back when anything changed.
template <typename Change>
bool EditProfileFile(const std::string& path, Change change)
{
    std::lock_guard lock(WriteMutex());
    auto text = ReadProfileFile(path);
    if (!text)
        return false;
    ProfileText profile(std::move(*text));
    if (!change(profile))
        return true;
    return ReplaceFile(path, profile.Text());
}

ProfileText LoadForReading(const std::string& path)
{
    return ProfileText(ReadProfileFile(path).value_or(std::string()));
}

// A default loses its trailing spaces (never its first character; tabs stay) and then, like a
// value, one pair of enclosing quotes.
std::string_view CleanDefault(std::string_view text)
{
    std::size_t size = text.size();
    while (size > 1 && text[size - 1] == ' ')
        --size;
    return ProfileText::Unquote(text.substr(0, size));
}

// The Windows function reads the value through a buffer of 30 characters: what lies past the
// 29th is never seen.
constexpr std::size_t kIntegerTextLimit = 29;

// The value of the digit `c`, or `base` when `c` is no digit of that base.
unsigned DigitValue(char c, unsigned base)
{
    unsigned digit = base;
    if (c >= '0' && c <= '9')
        digit = static_cast<unsigned>(c - '0');
    else if (c >= 'a' && c <= 'z')
        digit = static_cast<unsigned>(c - 'a' + 10);
    else if (c >= 'A' && c <= 'Z')
        digit = static_cast<unsigned>(c - 'A' + 10);
    return digit < base ? digit : base;
}

}  // namespace

std::string Profile::GetString(std::string_view section, std::string_view key, std::string_view defaultValue,
                               std::size_t bufferSize) const
{
    if (bufferSize == 0)
        return {};
    std::string value = LoadForReading(path_).Value(section, key).value_or(std::string(CleanDefault(defaultValue)));
    if (value.size() > bufferSize - 1)
        value.resize(bufferSize - 1);
    return value;
}

int Profile::GetInt(std::string_view section, std::string_view key, int defaultValue) const
{
    const auto value = LoadForReading(path_).Value(section, key);
    return value && !value->empty() ? ParseProfileInt(*value) : defaultValue;
}

std::vector<std::string> Profile::GetSection(std::string_view section) const
{
    return LoadForReading(path_).SectionLines(section);
}

bool Profile::WriteString(std::string_view section, std::string_view key, std::string_view value) const
{
    if (!ProfileText::IsWritableSection(section) || !ProfileText::IsWritableKey(key) ||
        !ProfileText::IsWritableValue(value))
        return false;
    return EditProfileFile(path_, [&](ProfileText& profile) {
        if (profile.Value(section, key) == value)
            return false;
        profile.Set(section, key, value);
        return true;
    });
}

bool Profile::WriteInt(std::string_view section, std::string_view key, int value) const
{
    return WriteString(section, key, std::to_string(value));
}

bool Profile::WriteInts(std::string_view section, std::initializer_list<std::pair<std::string_view, int>> values) const
{
    if (!ProfileText::IsWritableSection(section))
        return false;
    for (const auto& [key, value] : values) {
        if (!ProfileText::IsWritableKey(key))
            return false;
    }
    return EditProfileFile(path_, [&](ProfileText& profile) {
        bool changed = false;
        for (const auto& [key, value] : values) {
            const std::string text = std::to_string(value);
            if (profile.Value(section, key) != text) {
                profile.Set(section, key, text);
                changed = true;
            }
        }
        return changed;
    });
}

bool Profile::DeleteKey(std::string_view section, std::string_view key) const
{
    return EditProfileFile(path_, [&](ProfileText& profile) { return profile.RemoveKey(section, key); });
}

bool Profile::DeleteSection(std::string_view section) const
{
    return EditProfileFile(path_, [&](ProfileText& profile) { return profile.RemoveSection(section); });
}

int ParseProfileInt(std::string_view text)
{
    text = text.substr(0, kIntegerTextLimit);
    std::size_t at = 0;
    while (at < text.size() && static_cast<unsigned char>(text[at]) <= ' ')
        ++at;
    bool negative = false;
    if (at < text.size() && (text[at] == '-' || text[at] == '+'))
        negative = text[at++] == '-';
    unsigned base = 10;
    if (const std::string_view prefix = text.substr(at, 2); prefix == "0x" || prefix == "0o" || prefix == "0b") {
        base = prefix == "0x" ? 16 : prefix == "0o" ? 8 : 2;
        at += 2;
    }
    // Unsigned arithmetic wraps like the 32-bit original instead of overflowing.
    std::uint32_t value = 0;
    for (; at < text.size(); ++at) {
        const unsigned digit = DigitValue(text[at], base);
        if (digit == base)
            break;
        value = value * base + digit;
    }
    return static_cast<int>(negative ? 0u - value : value);
}

}  // namespace plat
