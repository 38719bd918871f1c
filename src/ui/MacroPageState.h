#pragma once

#include <string>

// What a script page tells of its macro in its bottom band: the state the engine's status
// notices give (a paused macro still runs) and the engine's latest tip, which a new state of
// a run clears (the end of a run leaves it).
class MacroPageState {
public:
    enum class Run { kIdle, kRunning, kPaused };

    // Takes one status notice (MacroActivity's codes); false for a code that is none of them.
    bool OnStatus(int status);
    void SetTip(std::string tip);
    void ClearTip() { tip_.clear(); }
    bool HasTip() const { return !tip_.empty(); }

    Run GetRun() const { return run_; }
    bool Runs() const { return run_ != Run::kIdle; }
    // The state's words (none while idle), then the tip.
    std::string Text() const;

private:
    Run run_ = Run::kIdle;
    std::string tip_;
};
