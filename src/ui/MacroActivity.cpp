/*
 * Tracks running macros under a mutex: start, pause and continue add the id, end removes it, and
 * other statuses change nothing.
 */
#include "ui/MacroActivity.h"

bool MacroActivity::OnStatus(const std::string& macroId, int status)
{
    std::lock_guard lock(mutex_);
    if (status == kStarted || status == kPaused || status == kContinued)
        running_.insert(macroId);
    else if (status == kEnded)
        running_.erase(macroId);
    return !running_.empty();
}

bool MacroActivity::AnyRunning() const
{
    std::lock_guard lock(mutex_);
    return !running_.empty();
}
