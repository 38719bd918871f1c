/*
 * Parses macros with ParseMacro and CheckMacro and runs one round of each through CInterpreter
 * against RecordingActions. A fake run control turns delays into recorded lines, so expected
 * output includes timing without waiting. One table lists each case: either the start of the parse
 * error, or every line one round records. Optional setUp fills in fake windows or search results
 * first. Run-time errors are expected as a log line, a tip and the end of the run, which Ends
 * builds.
 */
#include <gtest/gtest.h>

#include <functional>

#include "Interpreter.h"
#include "RecordingActions.h"

namespace {

using test::RecordingActions;

// Waits are recorded instead of waited.
class FakeControl : public Morvane::IRunControl {
public:
    explicit FakeControl(RecordingActions& actions) : actions_(actions) {}
    // Always answering true lets every round go on; pausing and stopping are not exercised here.
    bool Checkpoint() override { return true; }
    // Recorded waits are scaled already: with @speed 200, the delay d * 2 + 1 = 201 is expected to
    // arrive here as 100.
    bool Sleep(long long ms) override
    {
        actions_.Add("sleep " + std::to_string(ms));
        return true;
    }

private:
    // Held by reference, so the actions must outlive the control; RunRound keeps both in one
    // scope.
    RecordingActions& actions_;
};

// One table row: a macro plus either the expected parse error's start or the lines of one round.
struct Case {
    // Shown through SCOPED_TRACE, so a failure names its case.
    const char* name;
    std::string text;  // the macro, named "m"
    // The start of the parse error; empty when the macro is right and runs.
    std::string error;
    std::vector<std::string> lines;  // what one round does; "ended" when it ends the run
    // Prepares the fake actions, for example windows or search results, before the round; empty
    // when not needed.
    std::function<void(RecordingActions&)> setUp = {};
};

// Seeds variables from the script's @var defaults, runs one round, and records each set as 'set
// name=value'. A false result from RunRound means the run ended, so 'ended' is appended. Returns
// every line recorded so far.
std::vector<std::string> RunRound(const Morvane::CMacroScript& script, RecordingActions& actions)
{
    Morvane::VarValues vars;
    for (const auto& var : script.header.vars)
        vars[var.name] = var.value;
    FakeControl control(actions);
    Morvane::CInterpreter interpreter(script, vars, actions, control,
                                      [&](const std::string& name, const std::string& value) {
                                          actions.Add("set " + name + "=" + value);
                                      });
    if (!interpreter.RunRound())
        actions.Add("ended");
    return actions.Lines();
}

// Rects are read by the cases as x, y, width, height: 'move 3 4 in class textedit' gives 103,54,
// and 'windowrect class xterm' gives 0 0 300 200.
const Morvane::WindowInfo kEditor {11, "notes.txt - Editor", "TextEdit", {100, 50, 640, 480}};
const Morvane::WindowInfo kTerminal {12, "Terminal", "XTerm", {0, 0, 300, 200}};

// Shared setUp for cases that look windows up by title, pattern or class.
void TwoWindows(RecordingActions& actions)
{
    actions.windows = {kEditor, kTerminal};
}

std::string Nested(const std::string& open, int depth)
{
    std::string text;
    for (int i = 0; i < depth; ++i)
        text += open + "\n";
    for (int i = 0; i < depth; ++i)
        text += "end\n";
    return text;
}

// A run-time error: the log line and the tip that end the run.
std::vector<std::string> Ends(int line, const std::string& what, std::vector<std::string> before = {})
{
    // before holds the lines recorded ahead of the error; the error then adds its log line, its
    // tip and 'ended', in that order.
    const std::string where = "line " + std::to_string(line) + ": " + what;
    before.insert(before.end(), {"m: " + where + "; the run ends", "tip m: " + where, "ended"});
    return before;
}

// Worked example: with a = 7 and b = 2, a + b * 3 - (a - b) / 2 % 3 is 7 + 6 - (5 / 2 % 3) = 13 -
// 2 = 11, and '${a}$b' joins to '72'.
TEST(MacroLanguageTest, EveryOperatorStatementAndMistake)
{
    // Texts compare as numbers only when both read as numbers: "10" < "9" is 0, "10" < "9a"
    // compares text and is 1, "abc" < "abd" is 1, "07" == 7 is 1, giving 0111.
    const std::vector<Case> cases = {
        // Values and operators.
        {"arithmetic and precedence", "let a = 7\nlet b = 2\nlet r = a + b * 3 - (a - b) / 2 % 3\nlog $r ${a}$b", "",
         {"m: 11 72"}},
        {"division truncates towards zero", "let q = -7 / 2\nlet r = -7 % 3\nlog $q $r", "", {"m: -3 -1"}},
        {"hexadecimal numbers", "let h = 0xFF + 0x10\nlog $h", "", {"m: 271"}},
        {"comparisons give 1 or 0",
         "let c = (1 < 2) & (2 <= 2) & (3 > 4) & (4 >= 5) & (1 == 1) & (1 != 1) & (2 < 2) & (3 > 3) & (3 >= 3) & "
         "(4 <= 3) & (5 != 6)\nlog $c",
         "", {"m: 11001000101"}},
        {"texts that are numbers compare as numbers, others as texts",
         "let c = (\"10\" < \"9\") & (\"10\" < \"9a\") & (\"abc\" < \"abd\") & (\"07\" == 7)\nlog $c", "",
         {"m: 0111"}},
        {"and, or, not", "let t = (1 and 0 or not 0) & (not 1 == 2) & (\"\" or 0) & (\"x\" and 1)\nlog $t", "",
         {"m: 1101"}},
        {"and and or look no further than they must", "let s = (0 and 1 / 0) & (1 or 1 / 0)\nlog $s", "", {"m: 01"}},
        {"joining binds looser than sums", "@var who = Ann\nlet j = \"a\" & 1 + 2 & \"b\" & who & \"\\\"\"\nlog $j",
         "", {"m: a3bAnn\""}},
        {"user variables are numbers where numbers are needed", "@var n = 4\nlet d = n * 2\nlog $d\nset n $d!\nlog $n",
         "", {"m: 8", "set n=8!", "m: 8!"}},
        {"functions", "let l = len(\"你好ab\")\nlet r = random(3, 3)\nlet t = now() > 0\nlog $l $r $t", "",
         {"m: 4 3 1"}},

        // Flow.
        {"if, elif, else", "let n = 2\nif n == 1\n  log one\nelif n == 2\n  log two\nelse\n  log other\nend\n"
                           "if 0\nelif 0\nelif n\n  log third\nend\nif 0\n  log no\nelse\n  log else\nend",
         "", {"m: two", "m: third", "m: else"}},
        {"while, break and continue",
         "let i = 0\nwhile i < 10\n  let i = i + 1\n  if i % 2 == 0\n    continue\n  end\n  if i > 5\n"
         "    break\n  end\n  log $i\nend\nlog after $i",
         "", {"m: 1", "m: 3", "m: 5", "m: after 7"}},
        {"repeat with a counted expression, and none", "let n = 1\nrepeat n + 1\n  log r\nend\nrepeat 0\n  log never\nend",
         "", {"m: r", "m: r"}},
        {"break leaves only the innermost loop", "repeat 2\n  repeat\n    log in\n    break\n  end\nend", "",
         {"m: in", "m: in"}},
        {"subs, call and return", "let who = \"Ann\"\ncall greet\ncall greet\nsub greet\n  log hi $who\n  return\n"
                                  "  log never\nend",
         "", {"m: hi Ann", "m: hi Ann"}},
        {"exit ends the run", "log a\nrepeat\n  exit\nend\nlog b", "", {"m: a", "ended"}},
        {"references run together with more are one value, as when arguments were texts",
         "@var base = 12\ndelay ${base}0\nlet t = $base$base & \"!\"\nlog $t", "", {"sleep 120", "m: 1212!"}},
        {"delay takes an expression and the speed", "@speed 200\nlet d = 100\ndelay d * 2 + 1", "", {"sleep 100"}},

        // Keyboard and mouse.
        {"typing at once and character by character", "type hi 你\ntype 你a delay 10\nlet t = \"x delay 3\"\ntype $t",
         "", {"type hi 你", "type 你", "sleep 10", "type a", "type x delay 3"}},
        {"a trailing delay or timeout that is no number is part of the text",
         "type Please delay the meeting\ntype a delay (1\nwaitwindow Editor timeout later\nlog $found", "",
         {"type Please delay the meeting", "type a delay (1", "m: 1"},
         [](RecordingActions& a) { a.windows = {{1, "Editor timeout later", "TextEdit", {}}}; }},
        {"the window of a move is text, not expressions",
         "move 1 2 in Bob's notes\nmove -1 -2\tIN /^Un.*Editor$$/", "", {"move 101,202", "move 99,48"},
         [](RecordingActions& a) {
             // Moves inside a window are offsets from its corner: 1 2 in the window at 100,200
             // gives 101,202, and -1 -2 in the editor at 100,50 gives 99,48. The tab, the
             // upper-case IN and $$ standing for the pattern's $ anchor are all expected to be
             // accepted.
             a.windows = {{21, "Bob's notes", "Notes", {100, 200, 50, 50}},
                          {22, "Untitled - Editor", "TextEdit", {100, 50, 640, 480}}};
         }},
        {"clicks, the wheel and moves",
         "click\nclick right double\nclick down\nclick Middle UP\nwheel -3\nmoveby 10 -5\nmoveby -10 -5\n"
         "moveby 10 - 5 0\nmove 3 4 in class textedit",
         "",
         {"button 1/0", "button 3/1", "button 1/2", "button 2/3", "wheel -3", "moveby 10,-5", "moveby -10,-5",
          "moveby 5,0", "move 103,54"},
         TwoWindows},
        {"the pointer and a pixel", "let p = pointer()\nlet c = pixel(x + 1, 2)\nlog $p, $x $y, $c", "",
         {"pixel 6,2", "m: 5 6, 5 6, 16744448"}},

        // The screen.
        {"findcolor in a region, found", "findcolor 0xFF0000 in 10 20 30 40 tolerance 5\nlog $found $x $y", "",
         {"findcolor 16711680 10,20,30x40 5", "m: 1 7 8"}, [](RecordingActions& a) { a.found = {{7, 8}}; }},
        {"findcolor on the whole screen, not found", "findcolor 0x0000FF\nlog $found $x $y", "",
         {"findcolor 255 0,0,65535x65535 0", "m: 0 -1 -1"}},
        {"waitcolor gives up at its time-out", "waitcolor 255 timeout 250\nlog $found", "",
         {"findcolor 255 0,0,65535x65535 0", "sleep 100", "findcolor 255 0,0,65535x65535 0", "sleep 100",
          "findcolor 255 0,0,65535x65535 0", "sleep 50", "findcolor 255 0,0,65535x65535 0", "m: 0"}},
        {"waitimage polls until the picture shows", "waitimage icons/ok.png tolerance 10\nlog $found $x $y", "",
         {"findimage icons/ok.png 0,0,65535x65535 10", "sleep 100", "findimage icons/ok.png 0,0,65535x65535 10",
          "m: 1 1 2"},
         [](RecordingActions& a) {
             // With one failed search first, waitimage searches, sleeps 100, then finds the
             // picture at 1,2. The same polling step shows in waitcolor, where a 250 time-out
             // gives sleeps of 100, 100 and the remaining 50.
             a.found = {{1, 2}};
             a.searchesBeforeFound = 1;
         }},

        // Windows and the clipboard.
        {"windows by title, pattern and class",
         "waitwindow /^Term/ timeout 0\nlog $found\nactivate Editor\nlog $found\nwindowrect class xterm\n"
         "log $x $y $w $h\nactivate Nothing\nlog $found\nlet t = window()\nlog $t",
         "", {"m: 1", "activate 11", "m: 1", "m: 0 0 300 200", "m: 0", "m: Terminal"}, TwoWindows},
        {"a pattern's end anchor, written $$ on a command line and $ in an expression's text",
         "activate /Editor$$/\nlet p = \"/Edit.r$/\"\nactivate $p", "", {"activate 2", "activate 2"},
         [](RecordingActions& a) { a.windows = {{1, "Editor notes", "TextEdit", {}}, {2, "notes - Editor", "TextEdit", {}}}; }},
        {"waitwindow waits for a window to come", "waitwindow Editor timeout 150\nlog $found", "",
         {"sleep 100", "sleep 50", "m: 0"}},
        {"a pattern that would backtrack without end elsewhere", "waitwindow /(a*)*b/ timeout 0\nlog $found", "",
         {"m: 0"}, [](RecordingActions& a) { a.windows = {{1, std::string(100000, 'a'), "Long", {}}}; }},
        {"the clipboard", "@var who = Ann\nsetclip hi $who\nlet c = clip() & \"!\"\nlog $c", "", {"m: hi Ann!"}},

        // Mistakes found when the line runs.
        {"division by zero", "let z = 0\nlog a\nlet q = 1 / z", "", Ends(3, "division by zero", {"m: a"})},
        {"a text where a number is needed", "@var w = soon\nlet q = w + 1", "", Ends(2, "'soon' is not a number")},
        {"a number too large", "let q = 9223372036854775807\nlet q = q + 1", "",
         Ends(2, "a number outside -9223372036854775808..9223372036854775807")},
        {"a value out of a command's range", "let d = -5\ndelay d", "",
         Ends(2, "'-5' is not a number from 0 to 86400000")},
        {"a long value in a message is cut between characters", "let s = \"" + std::string(39, 'a') + "你好\"\ndelay s",
         "", Ends(2, "'" + std::string(39, 'a') + "...' is not a number from 0 to 86400000")},
        {"a variable read before it has a value", "log $late\nlet late = 1", "",
         Ends(1, "the variable late has no value yet")},
        {"joining without end", "let s = \"aaaaaaaaaaaaaaaa\"\nwhile 1\n  let s = s & s\nend", "",
         Ends(3, "a text longer than 1048576 bytes")},
        {"variables without end", "let s = \"aaaaaaaaaaaaaaaa\"\nrepeat 16\n  let s = s & s\nend\n"
                                  "let a = s\nlet b = s\nlet c = s\nlet d = s\nlet e = s\nlet f = s\nlet g = s\n"
                                  "let h = s\nlet i = s\nlet j = s\nlet k = s\nlet l = s\nlet m = s\nlet n = s\n"
                                  "let o = s\nlet p = s",
         "", Ends(20, "the variables would hold more than 16777216 bytes")},
        {"a variable given a new value counts once, even at the cap",
         "let s = \"aaaaaaaaaaaaaaaa\"\nrepeat 16\n  let s = s & s\nend\n" + [] {
             // Sixteen doublings of 16 bytes give 1048576, exactly the text cap. s plus a to o
             // makes 16 such values, 16777216 bytes, exactly the variable cap. Setting o again
             // keeps that total, clearing o frees one share, and p then fits. Without that, p
             // would be a seventeenth value.
             std::string lets;
             for (char name = 'a'; name <= 'o'; ++name)
                 lets += std::string("let ") + name + " = s\n";
             return lets;
         }() + "let o = s\nlet o = \"\"\nlet p = s\nlog done",
         "", {"m: done"}},
        {"endless recursion", "call f\nsub f\n  call f\nend", "", Ends(3, "calls nested deeper than 32")},
        {"random with its ends swapped", "let r = random(5, 1)", "",
         Ends(1, "random(5, 1): the first value is larger than the second")},
        {"a picture outside the plug-in folder", "let f = \"../secret.png\"\nfindimage $f", "",
         Ends(2, "'../secret.png' is not a file of the plug-in folder")},
        {"no display to look at", "let p = pointer()", "", Ends(1, "no display"),
         [](RecordingActions& a) { a.display = false; }},

        // Mistakes refused before the macro runs, with their line.
        {"let without a name", "log a\nlet = 3", "line 2: 'let' needs NAME = VALUE", {}},
        {"let of a user variable", "@var n = 1\nlet n = 2", "line 2: n is a user variable", {}},
        {"an unclosed parenthesis", "let x = (1 + 2", "line 1: expected ')', found the end of the line", {}},
        {"an operator without its right side", "let x = 1 +", "line 1: expected a value, found the end of the line",
         {}},
        {"an unclosed text", "let s = \"open", "line 1: a text without its closing '\"'", {}},
        {"an unexpected character", "let s = 1 ; 2", "line 1: unexpected ';'", {}},
        {"an unknown function", "let x = foo(1)", "line 1: unknown function foo()", {}},
        {"a function with the wrong count", "let x = len(1, 2)", "line 1: len() takes 1 values, not 2", {}},
        {"an unknown variable in a text", "log a\nlog $ghost", "line 2: unknown variable $ghost", {}},
        {"an unknown variable in an expression", "let y = ghost + 1", "line 1: unknown variable ghost", {}},
        {"a lone word where a number belongs", "\n\ndelay soon", "line 3: 'soon' is not a number from 0 to 86400000",
         {}},
        {"a trailing delay out of range", "type a delay 86400001",
         "line 1: '86400001' is not a number from 0 to 86400000", {}},
        {"a constant out of range", "wheel 5000", "line 1: '5000' is not a number from -1000 to 1000", {}},
        {"a constant that divides by zero", "delay 1 / 0", "line 1: division by zero", {}},
        {"leftovers after an expression", "delay 1 2", "line 1: 'delay' needs one number", {}},
        {"an if without end", "if 1\nlog a", "line 1: 'if' has no matching 'end'", {}},
        {"else without if", "else", "line 1: 'else' without 'if'", {}},
        {"a second else", "if 1\nelse\nelse\nend", "line 3: 'else' without 'if'", {}},
        {"elif after else", "if 1\nelse\nelif 1\nend", "line 3: 'elif' without 'if'", {}},
        {"break outside a loop", "if 1\n  break\nend", "line 2: 'break' outside 'repeat' and 'while'", {}},
        {"continue in a sub, even one called from a loop", "sub f\n  continue\nend",
         "line 2: 'continue' outside 'repeat' and 'while'", {}},
        {"return outside a sub", "return", "line 1: 'return' outside a sub", {}},
        {"a sub inside a block", "while 1\nsub f\nend\nend", "line 2: 'sub' inside another block", {}},
        {"a sub defined twice", "sub f\nend\nsub f\nend", "line 3: sub f defined twice", {}},
        {"a call of no sub", "log a\ncall nowhere", "line 2: no sub named nowhere", {}},
        {"a search region short of a value", "findcolor 0xFF0000 in 1 2 3",
         "line 1: expected a value, found the end of the line", {}},
        {"a colour that is a word", "findcolor red", "line 1: 'red' is not a number from 0 to 16777215", {}},
        {"a search with a stray word", "findimage a.png near 1", "line 1: 'findimage' takes [in X Y W H]", {}},
        {"a picture outside the plug-in folder", "findimage icons/../../secret.png",
         "line 1: 'icons/../../secret.png' is not a file of the plug-in folder", {}},
        {"a window pattern that is no pattern", "waitwindow /[/", "line 1: the window pattern /[/ is not a regular",
         {}},
        {"a window pattern that counts", "activate /a{2}{300}/", "line 1: a window pattern may not count repeats",
         {}},
        {"a move into no window", "move 1 2 in", "line 1: 'move X Y in' needs a window", {}},
        {"a click of no button", "click left twice", "line 1: 'click' takes left, middle or right", {}},
        {"blocks nested too deep", Nested("while 1", 17), "line 17: blocks nested deeper than 16", {}},
        {"an expression nested too deep", "let x = " + std::string(200, '(') + "1" + std::string(200, ')'),
         "line 1: an expression deeper than 100 steps", {}},
        {"a sum too long to evaluate safely", "let x = 1" + [] {
             // 121 ones joined by 120 additions form a flat chain, yet it is expected to be
             // refused for depth like 200 parentheses.
             std::string sum;
             for (int i = 0; i < 120; ++i)
                 sum += " + 1";
             return sum;
         }(),
         "line 1: an expression deeper than 100 steps", {}},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        // A newline is appended so the last line of every macro ends like the others.
        auto script = Morvane::ParseMacro(c.text + "\n");
        if (!c.error.empty()) {
            // Cases with an expected parse error only check its start and never run.
            ASSERT_FALSE(script);
            EXPECT_EQ(script.Error().rfind(c.error, 0), 0u) << script.Error();
            continue;
        }
        ASSERT_TRUE(script) << script.Error();
        // Log and tip lines are expected to carry this name, as 'm: ...'.
        script->header.name = "m";
        RecordingActions actions;
        // Each case gets fresh actions, so windows and found points never leak between cases.
        if (c.setUp)
            c.setUp(actions);
        EXPECT_EQ(RunRound(*script, actions), c.lines);
    }
}

TEST(MacroLanguageTest, CheckingFindsEveryMistakeWithoutFollowOns)
{
    // The bad repeat still opens a block, so its end is no mistake of its own.
    EXPECT_EQ(Morvane::CheckMacro("fly\nlog ok\nrepeat x y\n  log $nobody\nend\ncall none\n"),
              (std::vector<std::string>{"line 1: unknown command 'fly'", "line 3: 'repeat' takes at most one count",
                                        "line 4: unknown variable $nobody", "line 6: no sub named none"}));
    // A macro without mistakes gives an empty list.
    EXPECT_TRUE(Morvane::CheckMacro("log fine\n").empty());
    const auto many = Morvane::CheckMacro(std::string(1000, '\n') + std::string(5000, 'x') + "\n" +
                                          [] {
                                              std::string lines;
                                              for (int i = 0; i < 10000; ++i)
                                                  lines += "fly\n";
                                              return lines;
                                          }());
    // 101 is the 100 shown mistakes plus the note.
    ASSERT_EQ(many.size(), 101u);
    EXPECT_EQ(many.front(), "line 1001: unknown command '" + std::string(5000, 'x') + "'");
    EXPECT_EQ(many.back(), "more mistakes: the first 100 are shown");
}

}  // namespace
