/*
 * Tests VornMacro's encoding of macro text. Encoding then decoding must give back exactly the same
 * bytes, up to kMaxTextSize. Each way of damaging an encoded form must be refused with an error
 * whose start names the damage.
 */
#include <gtest/gtest.h>

#include <random>

#include "engine/MacroCodec.h"

namespace {

// Records a failure carrying the codec's error when encoding refuses, and then returns an empty
// string so the caller can go on.
std::string Encoded(const std::string& text)
{
    auto encoded = VornMacro::Encode(text);
    EXPECT_TRUE(encoded) << encoded.Error();
    return encoded ? *encoded : std::string();
}

TEST(MacroCodecTest, RoundTrip)
{
    // A fixed seed fills the largest allowed text with the same arbitrary bytes on every run, so
    // the size limit is hit exactly.
    std::string noise(VornMacro::kMaxTextSize, '\0');
    std::mt19937 random(7);
    for (char& c : noise)
        c = static_cast<char>(random());
    // Covers empty text, plain text, multibyte text with a byte order mark and an embedded zero
    // byte (the length 16 keeps it), and the noise.
    for (const std::string& text : {std::string(), std::string("log hi\n"), std::string("log 你好 \xEF\xBB\xBF\0x", 16), noise}) {
        const std::string encoded = Encoded(text);
        EXPECT_TRUE(VornMacro::IsEncoded(encoded));
        const auto decoded = VornMacro::Decode(encoded);
        ASSERT_TRUE(decoded) << decoded.Error();
        EXPECT_EQ(*decoded, text);
    }
    // One byte over the limit must be refused.
    EXPECT_FALSE(VornMacro::Encode(std::string(VornMacro::kMaxTextSize + 1, 'a')));
}

TEST(MacroCodecTest, DamagedFormsAreRefused)
{
    const std::string good = Encoded("repeat 3\n  log tick\n  delay 1000\nend\n");
    const auto patched = [&](std::size_t offset, char value) {
        std::string bytes = good;
        bytes[offset] = value;
        return bytes;
    };
    // Writes a claimed length into bytes 8 to 11, low byte first, so the header's length field can
    // be faked.
    const auto withLength = [&](std::uint32_t length) {
        std::string bytes = good;
        for (int i = 0; i < 4; ++i)
            bytes[8 + i] = static_cast<char>(length >> (8 * i));
        return bytes;
    };
    const struct {
        std::string bytes;
        const char* error;
    } cases[] = {
        {"log plain text\n", "not an encoded macro"},
        {good.substr(0, 10), "damaged encoded macro: the header is cut short"},
        {patched(4, 2), "encoded macro of unknown version 2"},
        {withLength(VornMacro::kMaxTextSize + 1), "damaged encoded macro: it claims"},
        {withLength(5), "damaged encoded macro: the deflated text"},
        {withLength(200), "damaged encoded macro: the deflated text"},
        {good.substr(0, good.size() - 3), "damaged encoded macro: the deflated text"},
        {good + "trailing", "damaged encoded macro: the deflated text"},
        {patched(12, static_cast<char>(good[12] ^ 1)), "damaged encoded macro: checksum mismatch"},
        {patched(good.size() / 2 + 8, static_cast<char>(good[good.size() / 2 + 8] ^ 0x40)), "damaged encoded macro"},
    };
    for (const auto& c : cases) {
        const auto decoded = VornMacro::Decode(c.bytes);
        ASSERT_FALSE(decoded) << c.error;
        // rfind from position 0 only matches at the start, so this checks the error begins with
        // the expected text.
        EXPECT_EQ(decoded.Error().rfind(c.error, 0), 0u) << decoded.Error();
    }
}

}  // namespace
