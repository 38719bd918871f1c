/*
 * Runs one macro on its own thread and acts as the interpreter's IRunControl. Start launches Main,
 * which asks the confirm callback and then runs the body header.repeat times, where 0 means until
 * stopped. Pause, Continue, Flip and Stop can come from other threads; they change state_ and
 * stop_ under mutex_ and wake the macro thread through wake_. The destructor stops and joins, so
 * the thread never outlives the members it uses.
 */
#include "MacroRun.h"

#include <chrono>

namespace Morvane {

CMacroRun::CMacroRun(std::shared_ptr<const CMacroScript> script, VarValues vars, IMacroActions& actions, Events events)
    : script_(std::move(script)), vars_(std::move(vars)), actions_(actions), events_(std::move(events))
{
}

CMacroRun::~CMacroRun()
{
    Stop();
    Join();
}

void CMacroRun::Start()
{
    // Call this at most once: assigning over a std::thread that is still joinable ends the
    // program.
    thread_ = std::thread([this] { Main(); });
}

void CMacroRun::Join()
{
    // Runs are let go of by the macro table, never by their own thread.
    if (thread_.joinable())
        thread_.join();
}

bool CMacroRun::Pause()
{
    std::lock_guard lock(mutex_);
    // Refused once a stop is pending, so a run that is stopping is never reported as paused.
    if (state_ != State::Running || stop_)
        return false;
    SetState(State::Paused, MacroStatus::Paused);
    return true;
}

bool CMacroRun::Continue()
{
    std::lock_guard lock(mutex_);
    if (state_ != State::Paused || stop_)
        return false;
    SetState(State::Running, MacroStatus::Continued);
    wake_.notify_all();
    return true;
}

bool CMacroRun::Flip()
{
    std::lock_guard lock(mutex_);
    if (stop_)
        return false;
    if (state_ == State::Running) {
        SetState(State::Paused, MacroStatus::Paused);
        return true;
    }
    if (state_ == State::Paused) {
        SetState(State::Running, MacroStatus::Continued);
        wake_.notify_all();
        return true;
    }
    return false;
}

void CMacroRun::Stop()
{
    std::lock_guard lock(mutex_);
    stop_ = true;
    wake_.notify_all();
}

bool CMacroRun::Finished() const
{
    std::lock_guard lock(mutex_);
    return state_ == State::Ended;
}

bool CMacroRun::Paused() const
{
    std::lock_guard lock(mutex_);
    return state_ == State::Paused;
}

void CMacroRun::SetState(State state, MacroStatus status)
{
    // The status callback runs while mutex_ is held.
    state_ = state;
    if (events_.status)
        events_.status(status);
}

void CMacroRun::Main()
{
    // Asked before the lock is taken, so a confirm that waits on the user does not block Pause or
    // Stop.
    const bool confirmed = !events_.confirm || events_.confirm();
    {
        std::lock_guard lock(mutex_);
        if (!confirmed || stop_) {
            // Never started, so the host hears nothing of it.
            state_ = State::Ended;
            return;
        }
        SetState(State::Running, MacroStatus::Started);
    }
    CInterpreter interpreter(*script_, vars_, actions_, *this, events_.setVar);
    const int repeat = script_->header.repeat;
    for (int round = 0; repeat == 0 || round < repeat; ++round) {
        if (!interpreter.RunRound() || !Checkpoint())
            break;
    }
    std::lock_guard lock(mutex_);
    SetState(State::Ended, MacroStatus::Ended);
}

bool CMacroRun::Checkpoint()
{
    std::unique_lock lock(mutex_);
    wake_.wait(lock, [this] { return stop_ || state_ != State::Paused; });
    return !stop_;
}

bool CMacroRun::Sleep(long long ms)
{
    using Clock = std::chrono::steady_clock;
    auto remaining = std::chrono::nanoseconds(std::chrono::milliseconds(ms));
    std::unique_lock lock(mutex_);
    for (;;) {
        if (stop_)
            return false;
        if (state_ == State::Paused) {
            wake_.wait(lock, [this] { return stop_ || state_ != State::Paused; });
            continue;
        }
        // Example: a Sleep(1000) paused after 300 ms keeps 700 ms, waits out the pause above, then
        // waits the remaining 700 ms. A zero or negative ms returns true here unless the run is
        // paused or stopped.
        if (remaining <= remaining.zero())
            return true;
        const auto start = Clock::now();
        wake_.wait_for(lock, remaining, [this] { return stop_ || state_ == State::Paused; });
        remaining -= Clock::now() - start;
    }
}

}  // namespace Morvane
