/*
 * Pins down how skin attribute text becomes numbers, lists, colours and flags. SplitList cuts text
 * at commas, ParseInt reads a leading integer and saturates to int, and ReadNumber clamps that
 * integer into a NumberRange. The list, colour and field readers reject a wrong count. Each
 * reading pairs a value with a note for the author, where an empty note means nothing went wrong.
 * The parameterised suites list each input next to the value and note it must give.
 */
#include "skin/SkinValues.h"

#include <gtest/gtest.h>

namespace {

TEST(SkinValues, ListsSplitAtEveryComma)
{
    using List = std::vector<std::string_view>;
    // In each case here the number of parts is the number of commas plus one, so empty text still
    // gives one empty part and an edge comma gives an empty part at that end.
    EXPECT_EQ(skin::SplitList(""), List{""});
    EXPECT_EQ(skin::SplitList("a"), List{"a"});
    EXPECT_EQ(skin::SplitList("SetupBg.png,0,31"), (List{"SetupBg.png", "0", "31"}));
    EXPECT_EQ(skin::SplitList(",1,"), (List{"", "1", ""}));
}

struct IntCase {
    const char* text;
    int value;
};

class SkinInts : public testing::TestWithParam<IntCase> {};

TEST_P(SkinInts, ReadLikeTheRuntime)
{
    EXPECT_EQ(skin::ParseInt(GetParam().text), GetParam().value) << GetParam().text;
}

// Leading spaces and tabs are skipped, and a sign counts only directly before a digit, so "- 3"
// gives 0. Reading stops at the first non-digit, as "12px" gives 12, and text without digits gives
// 0. Values beyond int saturate, so 99999999999 reads as 2147483647.
INSTANTIATE_TEST_SUITE_P(Cases, SkinInts,
                         testing::Values(IntCase{"32", 32}, IntCase{"  7", 7}, IntCase{"\t-5", -5}, IntCase{"+9", 9},
                                         IntCase{"", 0}, IntCase{"abc", 0}, IntCase{"12px", 12}, IntCase{"- 3", 0},
                                         IntCase{"99999999999", 2147483647}, IntCase{"-99999999999", -2147483647 - 1}));

struct NumberCase {
    const char* text;
    skin::NumberRange range;
    int value;
    const char* note;  // what the author hears; "" when nothing
};

class SkinNumbers : public testing::TestWithParam<NumberCase> {};

TEST_P(SkinNumbers, AreBroughtIntoTheirRangeAndSaySoWhenTheyWereNotWrittenRight)
{
    // The value is read as ParseInt reads it, then clamped into the range. The note speaks of
    // either the clamping or the malformed text.
    const auto reading = skin::ReadNumber(GetParam().text, GetParam().range);
    EXPECT_EQ(reading.value, GetParam().value) << GetParam().text;
    EXPECT_EQ(reading.note, GetParam().note) << GetParam().text;
}

using skin::NumberRange;
// kCoordinate spans -32767 to 32767, so -2147483648 clamps to -32767, not -32768. kWindowExtent
// spans 0 to 8192, kPercent 0 to 100, and kAny the whole int range. Spaces around digits and empty
// text read silently, while trailing letters keep the leading digits and get a note, so "1e9"
// reads as 1.
INSTANTIATE_TEST_SUITE_P(
    Cases, SkinNumbers,
    testing::Values(NumberCase{" 32 ", NumberRange::kCoordinate, 32, ""}, NumberCase{"", NumberRange::kCoordinate, 0, ""},
                    NumberCase{"-32767", NumberRange::kCoordinate, -32767, ""},
                    NumberCase{"999999999", NumberRange::kCoordinate, 32767,
                               "\"999999999\" is out of range (-32767 to 32767); read as 32767"},
                    NumberCase{"-2147483648", NumberRange::kCoordinate, -32767,
                               "\"-2147483648\" is out of range (-32767 to 32767); read as -32767"},
                    NumberCase{"9000", NumberRange::kWindowExtent, 8192,
                               "\"9000\" is out of range (0 to 8192); read as 8192"},
                    NumberCase{"-5", NumberRange::kWindowExtent, 0, "\"-5\" is out of range (0 to 8192); read as 0"},
                    NumberCase{"101", NumberRange::kPercent, 100, "\"101\" is out of range (0 to 100); read as 100"},
                    NumberCase{"99999999999", NumberRange::kAny, 2147483647,
                               "\"99999999999\" is out of range (-2147483648 to 2147483647); read as 2147483647"},
                    NumberCase{"abc", NumberRange::kAny, 0, "\"abc\" is no whole number; read as 0"},
                    NumberCase{"12px", NumberRange::kCoordinate, 12, "\"12px\" is no whole number; read as 12"},
                    NumberCase{"1e9", NumberRange::kCoordinate, 1, "\"1e9\" is no whole number; read as 1"}));

TEST(SkinValues, ListsOfTheWrongLengthAreIgnored)
{
    // The count must match exactly. Too few or too many parts leave the value as nullopt with a
    // note, rather than padding or truncating the list.
    const auto size = skin::ReadNumbers("640,330", 2, NumberRange::kCoordinate);
    EXPECT_EQ(size.value, (std::vector<int>{640, 330}));
    EXPECT_EQ(size.note, "");
    for (const char* wrong : {"640", "1,2,3"}) {
        const auto reading = skin::ReadNumbers(wrong, 2, NumberRange::kCoordinate);
        EXPECT_EQ(reading.value, std::nullopt) << wrong;
        EXPECT_NE(reading.note.find("needs 2 numbers, not"), std::string::npos) << reading.note;
    }
    // Every part that is no number is named, in one note.
    const auto parts = skin::ReadNumbers("x,,y", 3, NumberRange::kCoordinate);
    // Bad parts still produce a full vector with 0 in their place. The empty middle part reads 0
    // without a note, and the notes of the other parts are joined with "; ".
    EXPECT_EQ(parts.value, (std::vector<int>{0, 0, 0}));
    EXPECT_EQ(parts.note, "\"x\" is no whole number; read as 0; \"y\" is no whole number; read as 0");
}

TEST(SkinValues, ColoursKeepTheLowEightBitsOfEachPart)
{
    EXPECT_EQ(skin::ReadColor("10,142,216").value, plat::RGB(10, 142, 216));
    // Each part keeps only its low eight bits: 256 becomes 0, 257 becomes 1, and -1 becomes 255.
    EXPECT_EQ(skin::ReadColor("256,257,-1").value, plat::RGB(0, 1, 255));
    EXPECT_EQ(skin::ReadColor("1,2").value, std::nullopt);
    EXPECT_EQ(skin::ReadColor("1,2").note, "needs 3 numbers, not 2; ignored");
}

TEST(SkinValues, ReadingIntoAFieldKeepsItWhenTheValueIsIgnored)
{
    int height = 100;
    // A list leaves the field as it was, but empty text writes 0, because empty text parses as 0
    // with no note. ReadFlagInto takes any nonzero number as true, so "7" sets the flag.
    EXPECT_EQ(skin::ReadNumberInto(height, "3,4", NumberRange::kCoordinate), "needs one number, not 2; ignored");
    EXPECT_EQ(height, 100);
    EXPECT_EQ(skin::ReadNumberInto(height, "", NumberRange::kCoordinate), "");
    EXPECT_EQ(height, 0);
    bool flag = false;
    EXPECT_EQ(skin::ReadFlagInto(flag, "7"), "");
    EXPECT_TRUE(flag);
}

}  // namespace
