/*
 * Checks the macro text parser: ParseMacro turns header lines and nested command blocks into a
 * header and a tree of ops, or fails with a message naming the bad line. Its nesting and size
 * limits are tested, and the shipped demo macros must all parse. ParseHotkey and Substitute are
 * also tested on their own.
 */
#include <gtest/gtest.h>

#include <filesystem>

#include "MacroScript.h"
#include "TextTemplate.h"
#include "app/HotkeyText.h"
#include "support/ScratchFolder.h"

namespace {

using Morvane::Op;
using Morvane::ParseMacro;

TEST(MacroScriptTest, HeaderAndNestedBodyAreRead)
{
    // The text opens with a UTF-8 byte order mark and a CRLF line end, mixes command case
    // ("REPEAT"), and puts a space inside "420x 240", so the parser must accept all of these.
    const auto script = ParseMacro(
        "\xEF\xBB\xBF# a comment\r\n"
        "@name Farm loop\n"
        "@id farm-1\n"
        "@description First line\n"
        "@description Second line\n"
        "@begin Ctrl+Shift+F10\n"
        "@pause f11\n"
        "@stop Alt+Num +\n"
        "@size 420x 240\n"
        "@speed 200\n"
        "@repeat 0\n"
        "@var count = 3 | How many rounds\n"
        "@var greeting = hello there\n"
        "\n"
        "repeat $count\n"
        "  REPEAT 2\n"
        "    key Ctrl+C\n"
        "  end\n"
        "  click Right\n"
        "end\n"
        "log $greeting, $$5\n");
    ASSERT_TRUE(script) << script.Error();
    const auto& header = script->header;
    EXPECT_EQ(header.name, "Farm loop");
    EXPECT_EQ(header.id, "farm-1");
    // Repeated @description lines are joined with a newline, not replaced.
    EXPECT_EQ(header.description, "First line\nSecond line");
    // The expected key codes are the test's own pairings for F10, F11 and "Num +"; modifiers are
    // HOTKEYF_* flags OR'ed together.
    EXPECT_EQ(header.begin, (Morvane::Hotkey{0x79, HOTKEYF_CONTROL | HOTKEYF_SHIFT}));
    EXPECT_EQ(header.pause, (Morvane::Hotkey{0x7A, 0}));
    EXPECT_EQ(header.stop, (Morvane::Hotkey{0x6B, HOTKEYF_ALT}));
    EXPECT_EQ(header.width, 420u);
    EXPECT_EQ(header.height, 240u);
    EXPECT_EQ(header.speed, 200);
    EXPECT_EQ(header.repeat, 0);
    ASSERT_EQ(header.vars.size(), 2u);
    EXPECT_EQ(header.vars[0].name, "count");
    EXPECT_EQ(header.vars[0].value, "3");
    EXPECT_EQ(header.vars[0].description, "How many rounds");
    // The text after '=' is kept whole, inner space included, when no " | description" follows.
    EXPECT_EQ(header.vars[1].value, "hello there");

    ASSERT_EQ(script->body.size(), 2u);
    const auto& outer = script->body[0];
    EXPECT_EQ(outer.op, Op::Repeat);
    EXPECT_EQ(outer.line, 15);
    ASSERT_EQ(outer.body.size(), 2u);
    EXPECT_EQ(outer.body[0].op, Op::Repeat);
    ASSERT_EQ(outer.body[0].body.size(), 1u);
    // Key arguments keep their case, while the click button below comes back lowercased.
    EXPECT_EQ(outer.body[0].body[0].args[0], "Ctrl+C");
    EXPECT_EQ(outer.body[1].args[0], "right");
    EXPECT_EQ(script->body[1].op, Op::Log);
    // Variables are not filled in at parse time: the log argument keeps "$greeting" and "$$" as
    // written.
    EXPECT_EQ(script->body[1].args[0], "$greeting, $$5");
}

TEST(MacroScriptTest, ErrorsNameTheirLine)
{
    const struct {
        const char* text;
        const char* error;
    } cases[] = {
        {"log a\nfly away\n", "line 2: unknown command 'fly'"},
        {"log a\nend\n", "line 2: 'end' without 'repeat'"},
        {"log a\nrepeat 2\n  repeat\n  end\n", "line 2: 'repeat' has no matching 'end'"},
        {"log a\n@name late\n", "line 2: header lines (@...) must come before the first command"},
        {"\n\ndelay soon\n", "line 3: 'soon' is not a number from 0 to 86400000"},
        {"delay -1\n", "line 1: '-1' is not a number"},
        {"delay 1 2\n", "line 1: 'delay' needs one number"},
        {"log $nobody\n", "line 1: unknown variable $nobody"},
        {"@var a = 1\nlog ${a\n", "line 2: '${' without '}'"},
        {"set x 1\n", "line 1: 'set' needs a variable declared with @var"},
        {"@var a = 1\n@var a = 2\n", "line 2: variable a declared twice"},
        {"@var 1a = 2\n", "line 1: @var needs NAME = VALUE"},
        {"@begin Ctrl+Hyper\n", "line 1: unknown key 'Ctrl+Hyper'"},
        {"key F13\n", "line 1: unknown key 'F13'"},
        {"@size 10\n", "line 1: @size needs WIDTHxHEIGHT"},
        {"@speed 0\n", "line 1: @speed needs a number from 1 to 1000"},
        {"@name a\n@name b\n", "line 2: @name given twice"},
        {"@id has space\n", "line 1: @id needs"},
        {"@colour red\n", "line 1: unknown header @colour"},
        {"click twice\n", "line 1: 'click' takes left, middle or right"},
        {"move 10\n", "line 1: 'move' needs X and Y"},
        {"beep loud\n", "line 1: 'beep' takes nothing after it"},
    };
    for (const auto& c : cases) {
        const auto script = ParseMacro(c.text);
        ASSERT_FALSE(script) << c.text;
        // rfind(..., 0) == 0 is a prefix test, so an expected message may be only the start of the
        // real one, as with "@id needs".
        EXPECT_EQ(script.Error().rfind(c.error, 0), 0u) << c.text << " gave: " << script.Error();
    }
}

TEST(MacroScriptTest, RepeatsNestOnlySixteenDeep)
{
    std::string text;
    for (int depth = 0; depth < Morvane::kMaxBlockDepth; ++depth)
        text += "repeat 1\n";
    for (int depth = 0; depth < Morvane::kMaxBlockDepth; ++depth)
        text += "end\n";
    EXPECT_TRUE(ParseMacro(text));
    const auto deeper = ParseMacro("repeat 1\n" + text + "end\n");
    ASSERT_FALSE(deeper);
    EXPECT_EQ(deeper.Error(), "line 17: blocks nested deeper than 16");
}

TEST(MacroScriptTest, DemoMacrosParse)
{
    const std::filesystem::path folder = std::filesystem::path(TALVEN_TEST_DATA) / "../../demo/macros";
    int parsed = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        const auto script = ParseMacro(test::ReadFileText(entry.path().string()));
        EXPECT_TRUE(script) << entry.path() << ": " << script.Error();
        // Besides parsing, each demo macro must declare an @id.
        EXPECT_FALSE(script && script->header.id.empty()) << entry.path() << " needs an @id";
        ++parsed;
    }
    // Guards against a folder with no files, which would otherwise pass without checking anything.
    EXPECT_GT(parsed, 0);
}

TEST(MacroScriptTest, OversizedTextIsRefused)
{
    // The text is all '#', a comment the parser would otherwise accept, so only its length can
    // cause the refusal.
    EXPECT_FALSE(ParseMacro(std::string(Morvane::kMaxMacroText + 1, '#')));
}

TEST(MacroScriptTest, HotkeyNames)
{
    const struct {
        const char* text;
        std::uint16_t key, modifiers;
    } good[] = {
        {"a", 'A', 0},           {"7", '7', 0},
        {"Ctrl+Alt+F10", 0x79, HOTKEYF_CONTROL | HOTKEYF_ALT},
        {"shift + pageup", 0x21, HOTKEYF_SHIFT},
        {"Num +", 0x6B, 0},      {"Ctrl+Num +", 0x6B, HOTKEYF_CONTROL},
        {"Ctrl", 0x11, 0},       {"Print Screen", 0x2C, 0},
    };
    for (const auto& c : good) {
        const auto hotkey = Morvane::ParseHotkey(c.text);
        ASSERT_TRUE(hotkey) << c.text << ": " << hotkey.Error();
        EXPECT_EQ(*hotkey, (Morvane::Hotkey{c.key, c.modifiers})) << c.text;
    }
    // Refused: empty text, a trailing '+', an unknown key name, two letters, and an unknown
    // modifier.
    for (const char* bad : {"", "Ctrl+", "F13", "ab", "Hyper+A"})
        EXPECT_FALSE(Morvane::ParseHotkey(bad)) << bad;
}

TEST(MacroScriptTest, SubstituteFillsReferences)
{
    const Morvane::VarValues vars {{"a", "1"}, {"name", "Ann"}};
    // "${a}" lets a digit follow the name directly ("10"), "$name" stops at the apostrophe, and
    // "$$" gives a literal '$'.
    EXPECT_EQ(*Morvane::Substitute("$a+${a}0 $name's $$9", vars), "1+10 Ann's $9");
    // A '$' with nothing after it is an error, as is a name with no value.
    EXPECT_FALSE(Morvane::Substitute("cost: 5$", vars));
    EXPECT_FALSE(Morvane::Substitute("$nobody", vars));
}

}  // namespace
