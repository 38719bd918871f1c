#pragma once

#include <condition_variable>
#include <cstdint>
#include <functional>
#include <memory>
#include <mutex>
#include <thread>

#include "Interpreter.h"
#include "MacroActions.h"
#include "MacroScript.h"

namespace Morvane {

// The values of `_NoticeMacroStatus_R.macro_status`.
enum class MacroStatus : int { Started = 1, Paused = 2, Continued = 3, Ended = 4 };

// One run of a macro on a thread of its own, which can be paused, continued and stopped.
// Delays count running time only: a pause in the middle of a delay leaves the rest of it
// for after the pause.
class CMacroRun : private IRunControl {
public:
    struct Events {
        // Asked on the run thread before the first command; false ends the run unstarted.
        std::function<bool()> confirm;
        // Called with every change of state, in order, while the run's lock is held: it
        // must not call back into the run.
        std::function<void(MacroStatus)> status;
        // A `set` command changed a user variable.
        std::function<void(const std::string& name, const std::string& value)> setVar;
    };

    CMacroRun(std::shared_ptr<const CMacroScript> script, VarValues vars, IMacroActions& actions, Events events);
    CMacroRun(const CMacroRun&) = delete;
    CMacroRun& operator=(const CMacroRun&) = delete;
    // Stops the run and waits for its thread.
    ~CMacroRun();

    void Start();
    // False when the run is not running (still waiting for its confirmation, or over).
    bool Pause();
    bool Continue();
    // Pauses a running run, continues a paused one.
    bool Flip();
    void Stop();
    void Join();
    bool Finished() const;
    bool Paused() const;

private:
    enum class State { Confirming, Running, Paused, Ended };

    void Main();
    bool Checkpoint() override;
    bool Sleep(long long ms) override;
    void SetState(State state, MacroStatus status);

    std::shared_ptr<const CMacroScript> script_;
    VarValues vars_;
    IMacroActions& actions_;
    Events events_;

    mutable std::mutex mutex_;
    std::condition_variable wake_;
    State state_ = State::Confirming;
    bool stop_ = false;
    std::thread thread_;
};

}  // namespace Morvane
