/*
 * Checks UTF-8 in both directions. The decoder drops each byte that cannot begin a well-formed
 * character and goes on with the next byte. The encoder writes one to four bytes per code point
 * and puts U+FFFD in place of surrogates and of values above U+10FFFF.
 */
#include "plat/sys/Text.h"

#include <gtest/gtest.h>

namespace {

TEST(Utf8Test, DecodingSkipsEachByteThatStartsNoWellFormedCharacter)
{
    const struct {
        std::string_view text;
        std::u32string characters;
    } cases[] = {
        {"a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80", U"a\u00E9\u4E2D\U0001F600"},
        {"\xC0\xAF" "b", U"b"},            // overlong
        {"\xED\xA0\x80" "c", U"c"},        // a surrogate
        {"\xF4\x90\x80\x80" "d", U"d"},    // beyond U+10FFFF
        {"\x80" "e\xE4\xB8", U"e"},        // a stray continuation, a cut character
        {"\xE4" "f", U"f"},                // a lead byte followed by no continuation
    };
    for (const auto& c : cases) {
        const std::vector<char32_t> decoded = plat::DecodeUtf8(c.text);
        EXPECT_EQ(std::u32string(decoded.begin(), decoded.end()), c.characters) << c.text;
        // Only the first case is well-formed, so IsValidUtf8 must hold for it alone. Comparing the
        // case's address with the first entry picks it out.
        EXPECT_EQ(plat::IsValidUtf8(c.text), &c == &cases[0]) << c.text;
    }
}

TEST(Utf8Test, AppendingEncodesEveryLengthAndReplacesWhatIsNoCharacter)
{
    std::string text;
    for (char32_t c : {U'a', U'\u00E9', U'\u4E2D', U'\U0001F600', char32_t {0xD800}, char32_t {0x110000}})
        plat::AppendUtf8(text, c);
    EXPECT_EQ(text, "a\xC3\xA9\xE4\xB8\xAD\xF0\x9F\x98\x80\xEF\xBF\xBD\xEF\xBF\xBD");
    // Decoding the encoded text again shows that each replacement decodes as U+FFFD.
    const std::vector<char32_t> back = plat::DecodeUtf8(text);
    EXPECT_EQ(std::u32string(back.begin(), back.end()), U"a\u00E9\u4E2D\U0001F600\uFFFD\uFFFD");
}

}  // namespace
