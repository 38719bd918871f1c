#include "archive/InsideFolder.h"

#include <algorithm>
#include <deque>
#include <filesystem>
#include <system_error>
#include <vector>

namespace fs = std::filesystem;

namespace {

// The kernel's own limit on links followed in one lookup.
constexpr int kMaxLinksFollowed = 40;

// The steps of a "/" path; empty and "." steps change nothing and are left out.
std::vector<std::string> Steps(std::string_view path)
{
    std::vector<std::string> steps;
    while (!path.empty()) {
        const std::size_t end = std::min(path.find('/'), path.size());
        if (const std::string_view step = path.substr(0, end); !step.empty() && step != ".")
            steps.emplace_back(step);
        path.remove_prefix(std::min(end + 1, path.size()));
    }
    return steps;
}

std::string Join(const std::string& base, const std::vector<std::string>& steps)
{
    std::string path = base;
    for (const std::string& step : steps)
        path.append(path.back() == '/' ? "" : "/").append(step);
    return path;
}

// The walk of LinkStaysInside; without a base folder every step is taken as written.
bool WalkStaysInside(const std::string* base, std::string_view linkPath, std::string_view target)
{
    if (target.empty() || target.front() == '/')
        return false;
    // `at` is always a real place below `base`: every link met is replaced by its target before
    // the walk goes on, so ".." means the folder above, as it does for the system.
    std::vector<std::string> at = Steps(linkPath);
    if (at.empty())
        return false;
    at.pop_back();
    const std::vector<std::string> targetSteps = Steps(target);
    std::deque<std::string> pending(targetSteps.begin(), targetSteps.end());
    int followed = 0;
    while (!pending.empty()) {
        std::string step = std::move(pending.front());
        pending.pop_front();
        if (step == "..") {
            if (at.empty())
                return false;
            at.pop_back();
            continue;
        }
        at.push_back(std::move(step));
        if (!base)
            continue;
        std::error_code error;
        const fs::path place = Join(*base, at);
        if (!fs::is_symlink(fs::symlink_status(place, error)))
            continue;
        const std::string next = fs::read_symlink(place, error).string();
        if (error || next.empty() || next.front() == '/' || ++followed > kMaxLinksFollowed)
            return false;
        at.pop_back();
        const std::vector<std::string> nextSteps = Steps(next);
        pending.insert(pending.begin(), nextSteps.begin(), nextSteps.end());
    }
    return true;
}

}  // namespace

bool LinkStaysInside(const std::string& base, std::string_view linkPath, std::string_view target)
{
    return WalkStaysInside(&base, linkPath, target);
}

bool LinkTargetStaysInside(std::string_view linkPath, std::string_view target)
{
    return WalkStaysInside(nullptr, linkPath, target);
}

bool MakeFoldersInside(const std::string& base, std::string_view relativeFolder)
{
    std::error_code error;
    fs::create_directories(base, error);
    if (!fs::is_directory(base, error))
        return false;
    std::vector<std::string> made;
    for (std::string& step : Steps(relativeFolder)) {
        made.push_back(std::move(step));
        const fs::path place = Join(base, made);
        const fs::file_status status = fs::symlink_status(place, error);
        if (fs::is_directory(status))
            continue;
        if (fs::is_symlink(status))
            fs::remove(place, error);
        else if (fs::exists(status))
            return false;
        if (!fs::create_directory(place, error) && !fs::is_directory(fs::symlink_status(place, error)))
            return false;
    }
    return true;
}
