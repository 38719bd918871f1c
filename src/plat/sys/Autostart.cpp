/*
 * Builds the path of the user's XDG autostart entry from a checked name, tells whether that entry
 * is active, and writes or deletes it. ForName checks the name and fixes the path once; IsOn,
 * TurnOn and TurnOff then work only on that path. TurnOn escapes in two layers: Exec quoting by
 * DesktopExecArgument, then value escapes by EscapeValue. It replaces the file through
 * PendingFile. IsOn reads at most kLongestEntry bytes and looks only at the [Desktop Entry] group.
 */
#include "plat/sys/Autostart.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <algorithm>
#include <fstream>
#include <sstream>

#include "plat/sys/Folders.h"
#include "plat/sys/PendingFile.h"
#include "plat/sys/Text.h"

namespace plat {
namespace {

constexpr std::string_view kExtension = ".desktop";
// Checked against prefix, name and ".desktop" together, the usual limit on one path component.
constexpr std::size_t kLongestFileName = 255;
// Entries are a few lines; a larger file is read only this far.
constexpr std::streamsize kLongestEntry = 64 * 1024;

bool HasControlCharacter(std::string_view text)
{
    // The cast keeps UTF-8 bytes (0x80 and up, negative as char) from counting as control
    // characters.
    return std::ranges::any_of(text, [](char c) { return static_cast<unsigned char>(c) < 0x20 || c == 0x7F; });
}

// The string escapes of a desktop entry value ("\\", and the control characters that
// callers let through).
std::string EscapeValue(std::string_view text)
{
    std::string escaped;
    for (const char c : text) {
        if (c == '\\')
            escaped += "\\\\";
        else if (c == '\n')
            escaped += "\\n";
        else if (c == '\t')
            escaped += "\\t";
        else if (c == '\r')
            escaped += "\\r";
        else
            escaped += c;
    }
    return escaped;
}

// Whether the entry's main group tells the desktop to skip it.
bool TellsDesktopToSkip(std::istream& entry)
{
    bool inMainGroup = false;
    std::string line;
    // Lines are trimmed, so "  Hidden = true\r" still matches; blank lines and "#" comments are
    // skipped.
    while (std::getline(entry, line)) {
        const std::string_view text = Trim(line, " \t\r");
        if (text.empty() || text.front() == '#')
            continue;
        if (text.front() == '[') {
            // Any other group header stops matching until [Desktop Entry] comes again; keys before
            // the first header are ignored.
            inMainGroup = text == "[Desktop Entry]";
            continue;
        }
        const std::size_t equals = text.find('=');
        if (!inMainGroup || equals == std::string_view::npos)
            continue;
        const std::string_view key = Trim(text.substr(0, equals), " \t");
        const std::string_view value = Trim(text.substr(equals + 1), " \t");
        // The values must match exactly and with case: "True" does not make the desktop skip the
        // entry.
        if ((key == "Hidden" && value == "true") || (key == "X-GNOME-Autostart-enabled" && value == "false"))
            return true;
    }
    return false;
}

std::string ErrnoText(std::string_view what, const std::string& path)
{
    return std::string(what) + " " + path + ": " + std::strerror(errno);
}

}  // namespace

std::string DesktopExecArgument(std::string_view argument)
{
    std::string quoted = "\"";
    for (const char c : argument) {
        // Example: the argument a$b%c becomes "a\$b%%c", and EscapeValue then doubles the
        // backslash, giving "a\\$b%%c".
        if (c == '"' || c == '`' || c == '$' || c == '\\')
            quoted += '\\';
        if (c == '%')
            quoted += '%';
        quoted += c;
    }
    quoted += '"';
    return EscapeValue(quoted);
}

Result<Autostart> Autostart::ForName(std::string_view prefix, std::string_view name)
{
    // The file name is built before the checks so that its length includes the prefix and the
    // extension.
    const std::string fileName = std::string(prefix).append(name).append(kExtension);
    if (name.empty())
        return Result<Autostart>::Failure("the name is empty");
    if (name.find('/') != std::string_view::npos)
        return Result<Autostart>::Failure("the name holds \"/\"");
    if (name.find("..") != std::string_view::npos)
        return Result<Autostart>::Failure("the name holds \"..\"");
    if (HasControlCharacter(name))
        return Result<Autostart>::Failure("the name holds a control character");
    if (!IsValidUtf8(name))
        return Result<Autostart>::Failure("the name is not UTF-8 text");
    if (fileName.size() > kLongestFileName)
        return Result<Autostart>::Failure("the name is too long for a file name");
    return Autostart(ConfigFolder() + "autostart/" + fileName, std::string(name));
}

bool Autostart::IsOn() const
{
    struct stat info {};
    // A missing entry, or a folder or other non-regular object at the path, counts as off.
    if (::stat(path_.c_str(), &info) != 0 || !S_ISREG(info.st_mode))
        return false;
    std::ifstream file(path_, std::ios::binary);
    if (!file)
        return false;
    std::string text(static_cast<std::size_t>(kLongestEntry), '\0');
    file.read(text.data(), kLongestEntry);
    // gcount is the number of bytes actually read, so a short file shrinks the buffer to its size
    // and a longer one is cut at 64 KiB.
    text.resize(static_cast<std::size_t>(file.gcount()));
    std::istringstream entry(text);
    return !TellsDesktopToSkip(entry);
}

Status Autostart::TurnOn(const std::string& program) const
{
    // The path goes into Exec as the command itself, which must be absolute; a relative one is
    // refused before anything is written.
    if (program.empty() || program.front() != '/')
        return Status::Failure("the program's path " + program + " is not absolute");
    if (HasControlCharacter(program) || !IsValidUtf8(program))
        return Status::Failure("the program's path cannot be written into a desktop entry");
    // path_ always holds a '/' from ConfigFolder() plus "autostart/", so this is the entry's
    // parent folder.
    const std::string folder = path_.substr(0, path_.rfind('/'));
    if (!CreateFolders(folder))
        return Status::Failure(ErrnoText("cannot create", folder));
    const std::string entry = "[Desktop Entry]\n"
                              "Type=Application\n"
                              "Version=1.0\n"
                              "Name=" + EscapeValue(name_) + "\n"
                              "Exec=" + DesktopExecArgument(program) + "\n"
                              "Terminal=false\n";
    // Replaced whole, so that a session starting meanwhile reads the old entry or the new one.
    auto file = PendingFile::Create(path_, 0644);
    if (!file)
        return Status::Failure(file.Error());
    if (!file->Stream().WriteAll(entry.data(), entry.size()))
        return Status::Failure(ErrnoText("cannot write", path_));
    return file->Commit();
}

Status Autostart::TurnOff() const
{
    // ENOENT means there was no entry, which already counts as off and so as success.
    if (::unlink(path_.c_str()) != 0 && errno != ENOENT)
        return Status::Failure(ErrnoText("cannot remove", path_));
    return {};
}

}  // namespace plat
