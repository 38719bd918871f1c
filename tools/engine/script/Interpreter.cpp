/*
 * Runs a parsed macro one statement at a time. RunRound walks the main body, Run dispatches each
 * Statement by its op, and loops, conditions and sub calls nest through RunBlock, passing a Flow
 * back up that says whether to go on, break, continue, return or end. The interpreter is also the
 * IEvalContext for expressions: it looks variables up in its locals first and the user variables
 * second, and sends calls to CFunctions. IRunControl's Checkpoint and Sleep are asked before each
 * statement and during waits, and a false answer ends the run.
 */
#include "Interpreter.h"

#include <algorithm>

#include "PluginFileName.h"
#include "TextTemplate.h"
#include "WindowMatch.h"

namespace Morvane {

namespace {

// How often a wait looks at the screen or the windows again.
constexpr long long kPollMs = 100;
// Typing without a delay goes out in pieces this long, with a checkpoint between them.
constexpr std::size_t kTypePiece = 64;

MouseButton ButtonNamed(const std::string& name)
{
    // Any other name falls back to the left button, and below, to a plain click.
    return name == "right" ? MouseButton::Right : name == "middle" ? MouseButton::Middle : MouseButton::Left;
}

ButtonAction ButtonActionNamed(const std::string& name)
{
    return name == "double" ? ButtonAction::Double
           : name == "down" ? ButtonAction::Down
           : name == "up"   ? ButtonAction::Up
                            : ButtonAction::Click;
}

// The length of the UTF-8 sequence that starts with `lead`.
std::size_t SequenceLength(unsigned char lead)
{
    // A lead byte from 0xF0 starts 4 bytes, from 0xE0 3, and from 0xC0 2. ASCII and stray
    // continuation bytes count 1, so the caller always advances.
    return lead >= 0xF0 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC0 ? 2 : 1;
}

}  // namespace

CInterpreter::CInterpreter(const CMacroScript& script, VarValues& userVars, IMacroActions& actions,
                           IRunControl& control, SetVar setVar)
    : script_(script),
      userVars_(userVars),
      actions_(actions),
      control_(control),
      setVar_(std::move(setVar)),
      functions_(actions, [this](const std::string& name, Value value) { SetLocal(name, std::move(value)); })
{
    // The byte total starts with the user variables' current sizes, which SetUser and Room then
    // keep in step.
    for (const auto& [name, value] : userVars_)
        userBytes_ += value.size();
}

bool CInterpreter::RunRound()
{
    // True only when the body runs to its end. An end, or a break, continue or return left at the
    // top level, gives false.
    return RunBlock(script_.body) == Flow::Next;
}

CInterpreter::Flow CInterpreter::Fail(const Statement& statement, const std::string& what)
{
    const std::string where = "line " + std::to_string(statement.line) + ": " + what;
    actions_.Log(script_.header.name, where + "; the run ends");
    actions_.Tip(script_.header.name + ": " + where);
    return Flow::End;
}

void CInterpreter::SetLocal(const std::string& name, Value value)
{
    // operator[] first creates a default Value for a new name, and that value's Size is subtracted
    // before the new one's is added.
    Value& local = locals_[name];
    localBytes_ = localBytes_ - local.Size() + value.Size();
    local = std::move(value);
}

void CInterpreter::SetUser(const std::string& name, const std::string& value)
{
    std::string& user = userVars_[name];
    userBytes_ = userBytes_ - user.size() + value.size();
    user = value;
}

plat::Status CInterpreter::Room(const std::string& name, std::size_t newSize) const
{
    // The replaced size is the local's if one exists, else the user variable's. With 1000 bytes
    // held in total, replacing a 200-byte value by a 300-byte one checks 1100 against
    // kMaxVariableBytes.
    std::size_t oldSize = 0;
    if (const auto local = locals_.find(name); local != locals_.end())
        oldSize = local->second.Size();
    else if (const auto user = userVars_.find(name); user != userVars_.end())
        oldSize = user->second.size();
    const std::size_t bytes = localBytes_ + userBytes_ - oldSize + newSize;
    if (bytes > kMaxVariableBytes)
        return plat::Status::Failure("the variables would hold more than " + std::to_string(kMaxVariableBytes) + " bytes");
    return {};
}

plat::Result<Value> CInterpreter::Variable(const std::string& name)
{
    // A local shadows a user variable of the same name.
    if (const auto local = locals_.find(name); local != locals_.end())
        return local->second;
    if (const auto user = userVars_.find(name); user != userVars_.end())
        return Value(user->second);
    return plat::Result<Value>::Failure("the variable " + name + " has no value yet");
}

plat::Result<Value> CInterpreter::Call(const std::string& name, const std::vector<Value>& arguments)
{
    return functions_.Call(name, arguments);
}

plat::Result<std::string> CInterpreter::Text(const std::string& text)
{
    return Substitute(text, [this](const std::string& name) -> plat::Result<std::string> {
        auto value = Variable(name);
        if (!value)
            return plat::Result<std::string>::Failure(value.Error());
        return value->Text();
    });
}

plat::Result<long long> CInterpreter::Number(const Expression& expression, long long minimum, long long maximum)
{
    using Failure = plat::Result<long long>;
    auto value = Evaluate(expression, *this);
    if (!value)
        return Failure::Failure(value.Error());
    const auto number = value->AsNumber();
    // A text that reads as a number, such as "12", passes too. With the range 0..86400000, a value
    // of -1 fails with "'-1' is not a number from 0 to 86400000".
    if (!number || *number < minimum || *number > maximum) {
        return Failure::Failure("'" + value->Shown() + "' is not a number from " + std::to_string(minimum) + " to " +
                                std::to_string(maximum));
    }
    return *number;
}

CInterpreter::Flow CInterpreter::RunBlock(const std::vector<Statement>& body)
{
    for (const Statement& statement : body) {
        // Asked before every statement, so a pause or a stop takes effect between lines.
        if (!control_.Checkpoint())
            return Flow::End;
        if (const Flow flow = Run(statement); flow != Flow::Next)
            return flow;
    }
    return Flow::Next;
}

CInterpreter::Flow CInterpreter::RunLoop(const Statement& statement)
{
    std::optional<long long> count;
    // "repeat" without a count, like "while", has no round limit and runs until a break, return or
    // end. A count of 0 runs nothing.
    if (statement.op == Op::Repeat && !statement.exprs.empty()) {
        auto number = Number(statement.exprs[0], 0, 1000000000);
        if (!number)
            return Fail(statement, number.Error());
        count = *number;
    }
    for (long long round = 0; !count || round < *count; ++round) {
        if (statement.op == Op::While) {
            // The condition is evaluated again before each round, including the first.
            auto condition = Evaluate(statement.exprs[0], *this);
            if (!condition)
                return Fail(statement, condition.Error());
            if (!condition->Truth())
                break;
        }
        const Flow flow = RunBlock(statement.body);
        // A break leaves only this loop. A continue is treated like Next and starts the next
        // round.
        if (flow == Flow::Break)
            break;
        if (flow == Flow::Return || flow == Flow::End)
            return flow;
        // A loop with nothing that waits still lets a pause or a stop in at every round.
        if (!control_.Checkpoint())
            return Flow::End;
    }
    return Flow::Next;
}

CInterpreter::Flow CInterpreter::Type(const Statement& statement)
{
    auto text = Text(statement.args[0]);
    if (!text)
        return Fail(statement, text.Error());
    long long delay = 0;
    if (!statement.exprs[0].Empty()) {
        auto ms = Number(statement.exprs[0], 0, 86400000);
        if (!ms)
            return Fail(statement, ms.Error());
        // The delay is scaled by the header's speed as a percentage: 50 ms at speed 200 gives 25
        // ms. Integer division can reach 0, as 1 ms at speed 200 does, and the text then goes out
        // in 64-character pieces.
        delay = *ms * 100 / script_.header.speed;
    }
    // Whole characters at a time: one with a delay, a piece of them without.
    std::size_t begin = 0;
    while (begin < text->size()) {
        std::size_t end = begin;
        // Whole UTF-8 sequences are counted, so a piece never splits a character, and std::min
        // stops a sequence cut short at the end of the text.
        for (std::size_t count = 0; end < text->size() && count < (delay > 0 ? 1 : kTypePiece); ++count)
            end = std::min(text->size(), end + SequenceLength(static_cast<unsigned char>((*text)[end])));
        actions_.Type(text->substr(begin, end - begin));
        begin = end;
        // There is no sleep or checkpoint after the last piece.
        if (begin < text->size() && !(delay > 0 ? control_.Sleep(delay) : control_.Checkpoint()))
            return Flow::End;
    }
    return Flow::Next;
}

CInterpreter::Flow CInterpreter::RunSearch(const Statement& statement)
{
    const auto& exprs = statement.exprs;
    const bool image = statement.op == Op::FindImage || statement.op == Op::WaitImage;
    const bool waits = statement.op == Op::WaitColor || statement.op == Op::WaitImage;
    // Without "in", the whole screen: the desktop clips the region to it.
    ScreenRect region {0, 0, 65535, 65535};
    if (!exprs[kSearchX].Empty()) {
        int* parts[] = {&region.x, &region.y, &region.width, &region.height};
        for (int slot = kSearchX; slot <= kSearchHeight; ++slot) {
            // x and y may go down to -65535, while width and height must be at least 1. The slots
            // kSearchX..kSearchHeight must run in the order x, y, width, height to match `parts`.
            auto number = Number(exprs[slot], slot < kSearchWidth ? -65535 : 1, 65535);
            if (!number)
                return Fail(statement, number.Error());
            *parts[slot - kSearchX] = static_cast<int>(*number);
        }
    }
    // A timeout of -1 means a wait never gives up.
    long long tolerance = 0, timeout = -1, colour = 0;
    std::string file;
    if (!exprs[kSearchTolerance].Empty()) {
        auto number = Number(exprs[kSearchTolerance], 0, 255);
        if (!number)
            return Fail(statement, number.Error());
        tolerance = *number;
    }
    if (!exprs[kSearchTimeout].Empty()) {
        auto number = Number(exprs[kSearchTimeout], 0, 86400000);
        if (!number)
            return Fail(statement, number.Error());
        timeout = *number;
    }
    if (image) {
        auto name = Text(statement.args[0]);
        if (!name)
            return Fail(statement, name.Error());
        // The file name is checked after substitution, before any search is made.
        if (!IsPluginFileName(*name))
            return Fail(statement, "'" + *name + "' is not a file of the plug-in folder");
        file = std::move(*name);
    } else {
        auto number = Number(exprs[kSearchColor], 0, 0xFFFFFF);
        if (!number)
            return Fail(statement, number.Error());
        colour = *number;
    }
    // Find operations look once. With a timeout of 250, a wait looks at about 0, 100 and 200 ms,
    // sleeps the remaining 50, looks once more, and then gives up. A timeout of 0 looks only once.
    for (long long waited = 0;; waited += kPollMs) {
        auto found = image ? actions_.FindImage(file, region, static_cast<int>(tolerance))
                           : actions_.FindColor(region, static_cast<std::uint32_t>(colour), static_cast<int>(tolerance));
        if (!found)
            return Fail(statement, found.Error());
        const bool seen = found->has_value();
        if (seen || !waits || (timeout >= 0 && waited >= timeout)) {
            // found, x and y are always set. x and y are -1 when nothing was seen.
            SetLocal("found", Value(seen ? 1LL : 0LL));
            SetLocal("x", Value(seen ? static_cast<long long>((*found)->x) : -1LL));
            SetLocal("y", Value(seen ? static_cast<long long>((*found)->y) : -1LL));
            return Flow::Next;
        }
        if (!control_.Sleep(timeout >= 0 ? std::min(kPollMs, timeout - waited) : kPollMs))
            return Flow::End;
    }
}

plat::Result<CWindowMatch> CInterpreter::WindowNamed(const std::string& named)
{
    // Variables in the pattern are substituted before it is parsed into a CWindowMatch.
    auto text = Text(named);
    if (!text)
        return plat::Result<CWindowMatch>::Failure(text.Error());
    return CWindowMatch::Parse(*text);
}

plat::Result<std::optional<WindowInfo>> CInterpreter::FindWindow(const CWindowMatch& match)
{
    auto windows = actions_.Windows();
    if (!windows)
        return plat::Result<std::optional<WindowInfo>>::Failure(windows.Error());
    return match.Find(*windows);
}

plat::Result<std::optional<WindowInfo>> CInterpreter::FindWindow(const std::string& named)
{
    auto match = WindowNamed(named);
    if (!match)
        return plat::Result<std::optional<WindowInfo>>::Failure(match.Error());
    return FindWindow(*match);
}

CInterpreter::Flow CInterpreter::RunWindow(const Statement& statement)
{
    long long timeout = 0;
    if (statement.op == Op::WaitWindow) {
        // "waitwindow" without a timeout waits forever. Activate and window-rect look only once.
        timeout = -1;
        if (!statement.exprs[0].Empty()) {
            auto number = Number(statement.exprs[0], 0, 86400000);
            if (!number)
                return Fail(statement, number.Error());
            timeout = *number;
        }
    }
    // Named once: the variables cannot change while the line waits.
    const auto match = WindowNamed(statement.args[0]);
    if (!match)
        return Fail(statement, match.Error());
    for (long long waited = 0;; waited += kPollMs) {
        auto window = FindWindow(*match);
        if (!window)
            return Fail(statement, window.Error());
        bool found = window->has_value();
        if (found && statement.op == Op::Activate) {
            auto activated = actions_.Activate((*window)->id);
            if (!activated)
                return Fail(statement, activated.Error());
            // A window that matches but will not activate counts as not found.
            found = *activated;
        }
        if (found || statement.op != Op::WaitWindow || (timeout >= 0 && waited >= timeout)) {
            SetLocal("found", Value(found ? 1LL : 0LL));
            if (statement.op == Op::WindowRect) {
                // When no window is found, w, h, x and y come from a default ScreenRect.
                const ScreenRect rect = found ? (*window)->rect : ScreenRect {};
                SetLocal("x", Value(static_cast<long long>(rect.x)));
                SetLocal("y", Value(static_cast<long long>(rect.y)));
                SetLocal("w", Value(static_cast<long long>(rect.width)));
                SetLocal("h", Value(static_cast<long long>(rect.height)));
            }
            return Flow::Next;
        }
        if (!control_.Sleep(timeout >= 0 ? std::min(kPollMs, timeout - waited) : kPollMs))
            return Flow::End;
    }
}

CInterpreter::Flow CInterpreter::Run(const Statement& statement)
{
    switch (statement.op) {
    case Op::Log:
    case Op::Tip:
    case Op::SetClip: {
        auto text = Text(statement.args[0]);
        if (!text)
            return Fail(statement, text.Error());
        if (statement.op == Op::Log) {
            actions_.Log(script_.header.name, *text);
        } else if (statement.op == Op::Tip) {
            actions_.Tip(*text);
        } else if (auto set = actions_.SetClipboard(*text); !set) {
            return Fail(statement, set.Error());
        }
        return Flow::Next;
    }
    case Op::Beep:
        actions_.Beep();
        return Flow::Next;
    case Op::Delay: {
        auto ms = Number(statement.exprs[0], 0, 86400000);
        if (!ms)
            return Fail(statement, ms.Error());
        // Scaled by the header's speed in the same way as the delays of Type.
        return control_.Sleep(*ms * 100 / script_.header.speed) ? Flow::Next : Flow::End;
    }
    case Op::Key:
    case Op::KeyDown:
    case Op::KeyUp: {
        auto text = Text(statement.args[0]);
        if (!text)
            return Fail(statement, text.Error());
        // The key is parsed after substitution, so a variable can hold its name.
        auto key = ParseHotkey(*text);
        if (!key)
            return Fail(statement, key.Error());
        actions_.Key(*key, statement.op == Op::Key       ? KeyAction::Press
                           : statement.op == Op::KeyDown ? KeyAction::Down
                                                         : KeyAction::Up);
        return Flow::Next;
    }
    case Op::Move:
    case Op::MoveBy: {
        const bool inWindow = statement.op == Op::Move && !statement.args.empty();
        // An absolute move takes 0..65535. A relative move, or one measured from a window, may be
        // negative.
        const long long low = statement.op == Op::Move && !inWindow ? 0 : -65535;
        auto x = Number(statement.exprs[0], low, 65535);
        if (!x)
            return Fail(statement, x.Error());
        auto y = Number(statement.exprs[1], low, 65535);
        if (!y)
            return Fail(statement, y.Error());
        if (statement.op == Op::MoveBy) {
            actions_.MoveBy(static_cast<int>(*x), static_cast<int>(*y));
            return Flow::Next;
        }
        if (inWindow) {
            // Relative to the window's top left corner, where it is when the line runs.
            auto window = FindWindow(statement.args[0]);
            if (!window)
                return Fail(statement, window.Error());
            if (!*window)
                return Fail(statement, "no window matches '" + statement.args[0] + "'");
            *x += (*window)->rect.x;
            *y += (*window)->rect.y;
        }
        actions_.Move(static_cast<int>(*x), static_cast<int>(*y));
        return Flow::Next;
    }
    case Op::Click:
        // The button and action names are read as written, and an unknown one falls back to left
        // and click.
        actions_.Button(ButtonNamed(statement.args[0]), ButtonActionNamed(statement.args[1]));
        return Flow::Next;
    case Op::Wheel: {
        auto steps = Number(statement.exprs[0], -1000, 1000);
        if (!steps)
            return Fail(statement, steps.Error());
        actions_.Wheel(static_cast<int>(*steps));
        return Flow::Next;
    }
    case Op::Type:
        return Type(statement);
    case Op::Set: {
        auto value = Text(statement.args[1]);
        if (!value)
            return Fail(statement, value.Error());
        // Room is checked before the write, so a refused value leaves the variable unchanged.
        // setVar_ hears of the new value only after it is stored.
        if (auto room = Room(statement.args[0], value->size()); !room)
            return Fail(statement, room.Error());
        SetUser(statement.args[0], *value);
        if (setVar_)
            setVar_(statement.args[0], *value);
        return Flow::Next;
    }
    case Op::Let: {
        auto value = Evaluate(statement.exprs[0], *this);
        if (!value)
            return Fail(statement, value.Error());
        if (auto room = Room(statement.args[0], value->Size()); !room)
            return Fail(statement, room.Error());
        // "let" stores a local, which setVar_ never hears about.
        SetLocal(statement.args[0], std::move(*value));
        return Flow::Next;
    }
    case Op::Repeat:
    case Op::While:
        return RunLoop(statement);
    case Op::If: {
        // An elif chain is walked, not recursed into.
        for (const Statement* branch = &statement;;) {
            auto condition = Evaluate(branch->exprs[0], *this);
            if (!condition)
                return Fail(*branch, condition.Error());
            if (condition->Truth())
                return RunBlock(branch->body);
            // An else holding exactly one If is an elif and is walked. Anything else is the final
            // else, and an empty one runs nothing.
            if (branch->orElse.size() != 1 || branch->orElse[0].op != Op::If)
                return RunBlock(branch->orElse);
            branch = &branch->orElse[0];
        }
    }
    case Op::Break:
        return Flow::Break;
    case Op::Continue:
        return Flow::Continue;
    case Op::Return:
        return Flow::Return;
    case Op::Exit:
        return Flow::End;
    case Op::Call: {
        // kMaxCallDepth bounds nested calls, a sub calling itself included.
        if (callDepth_ == kMaxCallDepth)
            return Fail(statement, "calls nested deeper than " + std::to_string(kMaxCallDepth));
        ++callDepth_;
        const Flow flow = RunBlock(script_.subs.at(statement.args[0]));
        --callDepth_;
        // A return, break or continue inside a sub ends only the sub. An end goes on up.
        return flow == Flow::End ? Flow::End : Flow::Next;
    }
    case Op::FindColor:
    case Op::FindImage:
    case Op::WaitColor:
    case Op::WaitImage:
        return RunSearch(statement);
    case Op::WaitWindow:
    case Op::Activate:
    case Op::WindowRect:
        return RunWindow(statement);
    }
    // Reached only for an op outside the switch.
    return Flow::Next;
}

}  // namespace Morvane
