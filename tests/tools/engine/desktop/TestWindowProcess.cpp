/*
 * Runs the desktop test window as a child process and reads back what it notes from its log file.
 * Every query rereads the file, and Saw polls it every 10 ms until the line appears or the limit
 * passes. The destructor ends the process.
 */
#include "TestWindowProcess.h"

#include <algorithm>
#include <cstdlib>
#include <sstream>

#include "DesktopTestLayout.h"
#include "support/ScratchFolder.h"
#include "support/WaitUntil.h"

namespace desktoptest {

// Both variables are overwritten if already set, and xcb makes Qt use X11 on that display.
void UseDisplay(const std::string& name)
{
    ::setenv("DISPLAY", name.c_str(), 1);
    ::setenv("QT_QPA_PLATFORM", "xcb", 1);
}

bool TestWindowProcess::Start(const std::string& logPath, const std::string& picturePath, int secondAfterMs)
{
    // Stored before spawning, so Log() can still be printed when Start fails.
    logPath_ = logPath;
    auto process = plat::Process::Spawn(TALVEN_BINARY_DIR "/tests/bin/DesktopTestWindow",
                                        std::vector<std::string> {logPath, picturePath, std::to_string(secondAfterMs)});
    if (!process)
        return false;
    process_.emplace(std::move(*process));
    // Start returns true only once the main window notes its activation, within Saw's default 10
    // s.
    return Saw("active " + std::string(kMainTitle));
}

TestWindowProcess::~TestWindowProcess()
{
    if (process_) {
        process_->Terminate();
        process_->Wait(std::chrono::seconds(5));
    }
}

std::string TestWindowProcess::Log() const
{
    return test::ReadFileText(logPath_);
}

std::vector<std::string> TestWindowProcess::Lines() const
{
    std::vector<std::string> lines;
    std::istringstream in(Log());
    for (std::string line; std::getline(in, line);)
        lines.push_back(line);
    return lines;
}

bool TestWindowProcess::Saw(const std::string& line, std::chrono::milliseconds limit) const
{
    return test::WaitUntil(
        [&] {
            const auto lines = Lines();
            return std::find(lines.begin(), lines.end(), line) != lines.end();
        },
        limit, std::chrono::milliseconds(10));
}

std::string TestWindowProcess::FieldText() const
{
    std::string text;
    for (const std::string& line : Lines()) {
        // The last text line wins, so this is the field's latest text, or empty when the field
        // never changed.
        if (line.rfind("text ", 0) == 0)
            text = line.substr(5);
    }
    return text;
}

}  // namespace desktoptest
