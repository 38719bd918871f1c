#pragma once

#include <mutex>
#include <set>
#include <string>

// Which macros are running, as the engine's status notices tell (on the transport's
// threads): started or continued runs until it ends; a paused macro still runs.
class MacroActivity {
public:
    static constexpr int kStarted = 1;
    static constexpr int kPaused = 2;
    static constexpr int kContinued = 3;
    static constexpr int kEnded = 4;

    // Takes one notice; returns whether any macro runs afterwards.
    bool OnStatus(const std::string& macroId, int status);
    bool AnyRunning() const;

private:
    mutable std::mutex mutex_;
    std::set<std::string> running_;
};
