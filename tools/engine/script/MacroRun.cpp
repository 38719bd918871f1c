#include "MacroRun.h"

#include <charconv>
#include <chrono>
#include <optional>

namespace Morvane {

namespace {

std::optional<long long> ToNumber(const std::string& text, long long minimum, long long maximum)
{
    long long value = 0;
    const char* end = text.data() + text.size();
    auto [ptr, error] = std::from_chars(text.data(), end, value);
    if (error != std::errc() || ptr != end || text.empty() || value < minimum || value > maximum)
        return std::nullopt;
    return value;
}

}  // namespace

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
    state_ = state;
    if (events_.status)
        events_.status(status);
}

void CMacroRun::Main()
{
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
    const int repeat = script_->header.repeat;
    for (int round = 0; repeat == 0 || round < repeat; ++round) {
        if (!RunBlock(script_->body) || !Checkpoint())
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
        if (remaining <= remaining.zero())
            return true;
        const auto start = Clock::now();
        wake_.wait_for(lock, remaining, [this] { return stop_ || state_ == State::Paused; });
        remaining -= Clock::now() - start;
    }
}

bool CMacroRun::RunBlock(const std::vector<Statement>& body)
{
    for (const Statement& statement : body) {
        if (!Checkpoint() || !RunStatement(statement))
            return false;
    }
    return true;
}

bool CMacroRun::Fail(const Statement& statement, const std::string& what)
{
    actions_.Log(script_->header.name, "line " + std::to_string(statement.line) + ": " + what + "; the run ends");
    return false;
}

bool CMacroRun::RunStatement(const Statement& statement)
{
    std::vector<std::string> args;
    for (const std::string& arg : statement.args) {
        auto filled = Substitute(arg, vars_);
        if (!filled)
            return Fail(statement, filled.Error());
        args.push_back(std::move(*filled));
    }
    const auto number = [&](std::size_t index, long long minimum, long long maximum) {
        auto value = ToNumber(args[index], minimum, maximum);
        if (!value)
            Fail(statement, "'" + args[index] + "' is not a number from " + std::to_string(minimum) + " to " +
                                std::to_string(maximum));
        return value;
    };

    switch (statement.op) {
    case Op::Log:
        actions_.Log(script_->header.name, args[0]);
        return true;
    case Op::Tip:
        actions_.Tip(args[0]);
        return true;
    case Op::Beep:
        actions_.Beep();
        return true;
    case Op::Delay: {
        const auto ms = number(0, 0, 86400000);
        return ms && Sleep(*ms * 100 / script_->header.speed);
    }
    case Op::Key:
    case Op::KeyDown:
    case Op::KeyUp: {
        auto key = ParseHotkey(args[0]);
        if (!key)
            return Fail(statement, key.Error());
        actions_.Key(*key, statement.op == Op::Key ? KeyAction::Press
                           : statement.op == Op::KeyDown ? KeyAction::Down
                                                         : KeyAction::Up);
        return true;
    }
    case Op::Move: {
        const auto x = number(0, 0, 65535);
        const auto y = x ? number(1, 0, 65535) : std::nullopt;
        if (!y)
            return false;
        actions_.Move(static_cast<int>(*x), static_cast<int>(*y));
        return true;
    }
    case Op::Click:
        actions_.Click(args[0] == "right"    ? MouseButton::Right
                       : args[0] == "middle" ? MouseButton::Middle
                                             : MouseButton::Left);
        return true;
    case Op::Set:
        vars_[args[0]] = args[1];
        if (events_.setVar)
            events_.setVar(args[0], args[1]);
        return true;
    case Op::Repeat: {
        std::optional<long long> count;
        if (!args.empty() && !(count = number(0, 0, 1000000000)))
            return false;
        for (long long round = 0; !count || round < *count; ++round) {
            if (!RunBlock(statement.body) || !Checkpoint())
                return false;
        }
        return true;
    }
    }
    return true;
}

}  // namespace Morvane
