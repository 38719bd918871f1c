#include "AccessibilityBus.h"

#include <csignal>
#include <cstdio>
#include <filesystem>
#include <sstream>

namespace e2e {

namespace {

namespace fs = std::filesystem;

// The walker that reads the tree over the bus, with gdbus.
const std::string kWalker = std::string(TALVEN_SOURCE_DIR) + "/tests/e2e/atspi_tree.py";
// What makes the AT-SPI bus start when a program asks the session for it.
const char* const kBusService = "/usr/share/dbus-1/services/org.a11y.Bus.service";

bool OnPath(const std::string& tool)
{
    return test::Run("command -v " + tool + " >/dev/null 2>&1") == 0;
}

// The standard output of a shell command.
std::string Output(const std::string& command)
{
    std::string out;
    if (FILE* pipe = ::popen(command.c_str(), "r")) {
        char buffer[4096];
        for (std::size_t n; (n = std::fread(buffer, 1, sizeof buffer, pipe)) > 0;)
            out.append(buffer, n);
        ::pclose(pipe);
    }
    return out;
}

std::vector<std::string> Split(const std::string& text, char separator)
{
    std::vector<std::string> parts;
    std::istringstream in(text);
    for (std::string part; std::getline(in, part, separator);)
        parts.push_back(part);
    return parts;
}

}  // namespace

bool AccessibleNode::Has(const std::string& state) const
{
    for (const std::string& s : states) {
        if (s == state)
            return true;
    }
    return false;
}

AccessibilityBus::AccessibilityBus()
{
    for (const char* tool : {"dbus-daemon", "gdbus", "python3"}) {
        if (!OnPath(tool))
            missing_ += std::string(missing_.empty() ? "" : ", ") + tool;
    }
    if (!fs::exists(kBusService))
        missing_ += std::string(missing_.empty() ? "" : ", ") + kBusService + " (at-spi2-core)";
    if (!missing_.empty())
        return;
    // The buses put their sockets in the runtime folder, which must be the user's own.
    const std::string runtime = scratch_.Folder("runtime");
    fs::permissions(runtime, fs::perms::owner_all, fs::perm_options::replace);
    const auto lines = Split(Output("XDG_RUNTIME_DIR=" + test::Quoted(runtime) +
                                    " dbus-daemon --session --fork --print-address=1 --print-pid=1 2>/dev/null"),
                             '\n');
    if (lines.size() < 2 || lines[0].empty()) {
        missing_ = "a session bus (dbus-daemon did not start)";
        return;
    }
    address_ = lines[0];
    daemon_ = std::atoi(lines[1].c_str());
}

AccessibilityBus::~AccessibilityBus()
{
    // The AT-SPI bus launcher ends with its session, and its buses with it.
    if (daemon_ > 0)
        ::kill(daemon_, SIGTERM);
}

std::string AccessibilityBus::Walker(const std::string& arguments) const
{
    // Names are UTF-8 whatever the test's locale.
    return "DBUS_SESSION_BUS_ADDRESS=" + test::Quoted(address_) + " LC_ALL=C.UTF-8 PYTHONUTF8=1 python3 " +
           test::Quoted(kWalker) + " " + arguments;
}

std::vector<AccessibleNode> AccessibilityBus::Tree() const
{
    std::vector<AccessibleNode> nodes;
    for (const std::string& line : Split(Output(Walker("") + " 2>/dev/null"), '\n')) {
        const auto fields = Split(line, '\t');
        if (fields.size() < 3)
            continue;
        AccessibleNode node{std::atoi(fields[0].c_str()), fields[1], fields[2], {}};
        if (fields.size() > 3)
            node.states = Split(fields[3], ',');
        nodes.push_back(std::move(node));
    }
    return nodes;
}

std::string AccessibilityBus::Press(const std::string& role, const std::string& name) const
{
    const std::string said = Output(Walker("--press " + test::Quoted(role) + " " + test::Quoted(name)) +
                                    " 2>&1 && echo pressed");
    return said == "pressed\n" ? std::string() : "no action on " + role + " '" + name + "': " + said;
}

}  // namespace e2e
