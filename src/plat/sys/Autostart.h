#pragma once

#include <string>
#include <string_view>

#include "plat/sys/Result.h"

namespace plat {

// A program that starts when the user logs in: the user's XDG autostart entry
// <configuration folder>autostart/<prefix><name>.desktop (ConfigFolder()).
class Autostart {
public:
    // The entry of `name` (a package's name, not ours): refused when the name cannot make a
    // file name of its own (empty, "/", "..", a control character, not UTF-8, too long).
    static Result<Autostart> ForName(std::string_view prefix, std::string_view name);

    const std::string& Path() const { return path_; }
    // On: the entry exists and the desktop is not told to skip it (Hidden=true, or
    // X-GNOME-Autostart-enabled=false as desktop settings write it).
    bool IsOn() const;
    // Writes the entry, titled with the name, that runs `program` (an absolute path) at login.
    Status TurnOn(const std::string& program) const;
    // Removes the entry; when there is none, nothing needs doing.
    Status TurnOff() const;

private:
    Autostart(std::string path, std::string name) : path_(std::move(path)), name_(std::move(name)) {}

    std::string path_;
    std::string name_;
};

// One argument of a desktop entry's Exec key as the file holds it: quoted, with the quoting
// rules' escapes, "%%" for "%", then the string escapes of the file's values.
std::string DesktopExecArgument(std::string_view argument);

}  // namespace plat
