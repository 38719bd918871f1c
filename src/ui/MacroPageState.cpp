#include "ui/MacroPageState.h"

#include <algorithm>

#include "plat/sys/Resources.h"
#include "plat/sys/Text.h"
#include "ui/MacroActivity.h"

namespace {

constexpr unsigned kRunningString = 133;
constexpr unsigned kPausedString = 134;
constexpr const char* kTipSeparator = " · ";
// More than the band's one line can show, however narrow the characters.
constexpr std::size_t kTipBytes = 1024;

}  // namespace

bool MacroPageState::OnStatus(int status)
{
    switch (status) {
    case MacroActivity::kStarted:
    case MacroActivity::kContinued:
        run_ = Run::kRunning;
        break;
    case MacroActivity::kPaused:
        run_ = Run::kPaused;
        break;
    case MacroActivity::kEnded:
        // A macro's last words (why it stopped, what it found) often come just before its
        // end: they stay for their time.
        run_ = Run::kIdle;
        return true;
    default:
        return false;
    }
    tip_.clear();
    return true;
}

void MacroPageState::SetTip(std::string tip)
{
    tip.resize(plat::Utf8Prefix(tip, kTipBytes).size());
    // The band has one line.
    std::replace_if(tip.begin(), tip.end(), [](char c) { return c == '\n' || c == '\r' || c == '\t'; }, ' ');
    tip_ = std::move(tip);
}

std::string MacroPageState::Text() const
{
    std::string text;
    if (run_ == Run::kRunning)
        text = plat::res::LoadString(kRunningString);
    else if (run_ == Run::kPaused)
        text = plat::res::LoadString(kPausedString);
    if (!tip_.empty())
        text += (text.empty() ? "" : kTipSeparator) + tip_;
    return text;
}
