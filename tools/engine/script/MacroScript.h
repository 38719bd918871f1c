#pragma once

#include <cstdint>
#include <map>
#include <string>
#include <string_view>
#include <vector>

#include "Expression.h"
#include "Hotkey.h"
#include "MacroHeader.h"
#include "plat/sys/Result.h"

namespace Morvane {

enum class Op {
    Log, Tip, Delay, Beep, Key, KeyDown, KeyUp, Move, MoveBy, Click, Wheel, Type, Set, Let,
    Repeat, While, If, Break, Continue, Call, Return, Exit,
    FindColor, FindImage, WaitColor, WaitImage, WaitWindow, Activate, WindowRect, SetClip,
};

// Where a screen search or a wait keeps its optional parts in `Statement::exprs`.
enum SearchSlot { kSearchColor, kSearchX, kSearchY, kSearchWidth, kSearchHeight, kSearchTolerance, kSearchTimeout,
                  kSearchSlots };

// One command. Texts keep their "$name" references, filled in when the command runs,
// because variables change during a run; expressions are parsed once.
//   args:  texts: log/tip/type/set/setclip text, key name, click button and kind, window
//          title, picture file, let/call name
//   exprs: delay, move/moveby/wheel numbers, type's delay, let's value, conditions, counts,
//          the search slots above; an Empty() one was left out
struct Statement {
    Op op = Op::Log;
    int line = 0;
    std::vector<std::string> args;
    std::vector<Expression> exprs;
    std::vector<Statement> body;    // the commands inside a repeat, while, if or its elif
    std::vector<Statement> orElse;  // an if's else part; an elif is an if alone in it
};

// A parsed macro: its header, its commands and its subs.
struct CMacroScript {
    MacroHeader header;
    std::vector<Statement> body;
    std::map<std::string, std::vector<Statement>> subs;
};

constexpr std::size_t kMaxMacroText = 1 << 20;
// Blocks (repeat, while, if, sub) inside one another.
constexpr int kMaxBlockDepth = 16;

// Parses macro text. Errors read "line N: what is wrong"; the first one is given.
plat::Result<CMacroScript> ParseMacro(std::string_view text);
// Every mistake of the macro, in the order of its lines; none when it is right.
std::vector<std::string> CheckMacro(std::string_view text);

}  // namespace Morvane
