/*
 * Checks how a list of recorded inputs becomes macro text. Each case builds RecordedInput values
 * with the Key and Pointer helpers, passes them to MacroOfRecording, compares the result with the
 * expected lines, and then parses it under an id header. The cases pin down the rules: a press and
 * release make key, keys held together become keydown and keyup, repeats and a release without its
 * press are dropped, moves are kept only before a button acts, and delays are measured between the
 * starts of actions, with short ones left out.
 */
#include <gtest/gtest.h>

#include "MacroScript.h"
#include "desktop/RecordedMacro.h"

namespace {

using Morvane::MacroOfRecording;
using Morvane::RecordedInput;
using Kind = RecordedInput::Kind;

RecordedInput Key(Kind kind, std::uint32_t time, std::uint16_t key, char32_t character = 0)
{
    // The fields go in the order kind, time, key, character, button, x, y, with the pointer fields
    // zero here.
    return {kind, time, key, character, 0, 0, 0};
}

RecordedInput Pointer(Kind kind, std::uint32_t time, int x, int y, int button = 0)
{
    return {kind, time, 0, 0, button, x, y};
}

struct Case {
    const char* what;
    std::vector<RecordedInput> inputs;
    const char* macro;
};

TEST(RecordedMacroTest, WritesWhatWasDoneAsMacroLinesThatParse)
{
    // These are key codes as the expected text shows them: 0x10 is written Shift, and the others
    // as their letter or digit.
    constexpr std::uint16_t A = 'A', B = 'B', kShift = 0x10, kDigit1 = '1';
    // In the third case the delay is 1251 - 1000 = 251, while A pressed 6 ms after B is too close
    // to get a delay line; in the fifth case a $ is typed as $$.
    const Case cases[] = {
        {"a key pressed and released, a move between", {Key(Kind::KeyDown, 100, A), Pointer(Kind::Motion, 120, 3, 3), Key(Kind::KeyUp, 130, A)},
         "key A\n"},
        {"a key held with another",
         {Key(Kind::KeyDown, 0, kShift), Key(Kind::KeyDown, 5, kDigit1), Key(Kind::KeyUp, 6, kDigit1), Key(Kind::KeyUp, 7, kShift)},
         "keydown Shift\nkey 1\nkeyup Shift\n"},
        {"the delays between, short ones left out",
         {Key(Kind::KeyDown, 1000, A), Key(Kind::KeyUp, 1001, A), Key(Kind::KeyDown, 1251, B), Key(Kind::KeyUp, 1252, B),
          Key(Kind::KeyDown, 1257, A), Key(Kind::KeyUp, 1258, A)},
         "key A\ndelay 251\nkey B\nkey A\n"},
        {"a held key's repeats and a release of a key pressed before recording",
         {Key(Kind::KeyUp, 0, B), Key(Kind::KeyDown, 0, A), Key(Kind::KeyDown, 2, A), Key(Kind::KeyDown, 4, A), Key(Kind::KeyUp, 6, A)},
         "keydown A\nkeyup A\n"},
        {"a key of another layout types its character", {Key(Kind::KeyDown, 0, 0, U'é'), Key(Kind::KeyUp, 1, 0), Key(Kind::KeyDown, 2, 0, U'$')},
         "type é\ntype $$\n"},
        {"a click where the pointer was moved to, moves before it left out",
         {Pointer(Kind::Motion, 0, 1, 1), Pointer(Kind::Motion, 3, 10, 20), Pointer(Kind::ButtonDown, 5, 10, 20, 1),
          Pointer(Kind::ButtonUp, 7, 10, 20, 1)},
         "move 10 20\nclick left\n"},
        {"a double click, then a click too late to be one",
         {Pointer(Kind::ButtonDown, 0, 4, 4, 1), Pointer(Kind::ButtonUp, 50, 4, 4, 1), Pointer(Kind::ButtonDown, 300, 4, 4, 1),
          Pointer(Kind::ButtonUp, 350, 4, 4, 1), Pointer(Kind::ButtonDown, 1000, 4, 4, 3), Pointer(Kind::ButtonUp, 1010, 4, 4, 3),
          Pointer(Kind::ButtonDown, 1500, 4, 4, 3), Pointer(Kind::ButtonUp, 1510, 4, 4, 3)},
         "move 4 4\nclick left double\ndelay 1000\nclick right\ndelay 500\nclick right\n"},
        {"a drag",
         {Pointer(Kind::ButtonDown, 0, 5, 5, 2), Pointer(Kind::Motion, 20, 30, 40), Pointer(Kind::Motion, 40, 50, 60),
          Pointer(Kind::ButtonUp, 60, 50, 60, 2)},
         "move 5 5\nclick middle down\ndelay 60\nmove 50 60\nclick middle up\n"},
        {"turns of the wheel one way make one line",
         {Pointer(Kind::ButtonDown, 0, 9, 9, 4), Pointer(Kind::ButtonUp, 1, 9, 9, 4), Pointer(Kind::ButtonDown, 30, 9, 9, 4),
          Pointer(Kind::ButtonUp, 31, 9, 9, 4), Pointer(Kind::ButtonDown, 60, 9, 9, 5), Pointer(Kind::ButtonUp, 61, 9, 9, 5)},
         "move 9 9\nwheel 2\ndelay 60\nwheel -1\n"},
        {"nothing", {}, ""},
    };
    for (const Case& c : cases) {
        const std::string macro = MacroOfRecording(c.inputs);
        EXPECT_EQ(macro, c.macro) << c.what;
        // The header line makes the text a whole macro, and even the empty case must parse.
        const auto parsed = Morvane::ParseMacro("@id recorded\n" + macro);
        EXPECT_TRUE(parsed) << c.what << ": " << parsed.Error();
    }
}

}  // namespace
