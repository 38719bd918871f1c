#pragma once

#include <functional>
#include <map>
#include <string>
#include <vector>

#include "Evaluator.h"
#include "Functions.h"
#include "MacroActions.h"
#include "MacroScript.h"
#include "WindowMatch.h"

namespace Morvane {

// How the thread a macro runs on lets the interpreter wait.
class IRunControl {
public:
    virtual ~IRunControl() = default;
    // Waits while paused; false once stopped.
    virtual bool Checkpoint() = 0;
    // Waits `ms` of running time; false once stopped.
    virtual bool Sleep(long long ms) = 0;
};

// Runs a macro's commands. Every command, and every round of a loop, passes a checkpoint,
// so that even "while 1" with nothing in it stays pausable and stoppable.
class CInterpreter : private IEvalContext {
public:
    using SetVar = std::function<void(const std::string& name, const std::string& value)>;

    CInterpreter(const CMacroScript& script, VarValues& userVars, IMacroActions& actions, IRunControl& control,
                 SetVar setVar);

    // One round of the macro's body; false when the run ends (stopped, exit or an error).
    bool RunRound();

private:
    enum class Flow { Next, Break, Continue, Return, End };

    Flow RunBlock(const std::vector<Statement>& body);
    Flow Run(const Statement& statement);
    Flow RunLoop(const Statement& statement);
    Flow RunSearch(const Statement& statement);
    Flow RunWindow(const Statement& statement);
    // The topmost window that the text (with its variables filled in) names.
    plat::Result<std::optional<WindowInfo>> FindWindow(const std::string& named);
    plat::Result<std::optional<WindowInfo>> FindWindow(const CWindowMatch& match);
    // The window match that the text (with its variables filled in) writes.
    plat::Result<CWindowMatch> WindowNamed(const std::string& named);
    Flow Type(const Statement& statement);
    Flow Fail(const Statement& statement, const std::string& what);

    plat::Result<Value> Variable(const std::string& name) override;
    plat::Result<Value> Call(const std::string& name, const std::vector<Value>& arguments) override;

    plat::Result<std::string> Text(const std::string& text);
    // The expression's value as a number from `minimum` to `maximum`.
    plat::Result<long long> Number(const Expression& expression, long long minimum, long long maximum);
    void SetLocal(const std::string& name, Value value);
    void SetUser(const std::string& name, const std::string& value);
    // Whether the variables can hold `newSize` bytes in `name` in place of its value.
    plat::Status Room(const std::string& name, std::size_t newSize) const;

    const CMacroScript& script_;
    VarValues& userVars_;
    IMacroActions& actions_;
    IRunControl& control_;
    SetVar setVar_;
    CFunctions functions_;
    std::map<std::string, Value> locals_;
    std::size_t localBytes_ = 0;
    std::size_t userBytes_ = 0;
    int callDepth_ = 0;
};

// Calls (through `call`) inside one another; deeper ones end the run.
constexpr int kMaxCallDepth = 32;

}  // namespace Morvane
