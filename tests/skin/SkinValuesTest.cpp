#include "skin/SkinValues.h"

#include <gtest/gtest.h>

namespace {

TEST(SkinValues, ListsSplitAtEveryComma)
{
    using List = std::vector<std::string_view>;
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

INSTANTIATE_TEST_SUITE_P(Cases, SkinInts,
                         testing::Values(IntCase{"32", 32}, IntCase{"  7", 7}, IntCase{"\t-5", -5}, IntCase{"+9", 9},
                                         IntCase{"", 0}, IntCase{"abc", 0}, IntCase{"12px", 12}, IntCase{"- 3", 0},
                                         IntCase{"99999999999", 2147483647}, IntCase{"-99999999999", -2147483647 - 1}));

TEST(SkinValues, ListsOfTheWrongLengthAreRefused)
{
    EXPECT_EQ(skin::ParseInts("640,330", 2), (std::vector<int>{640, 330}));
    EXPECT_EQ(skin::ParseInts("640", 2), std::nullopt);
    EXPECT_EQ(skin::ParseInts("1,2,3", 2), std::nullopt);
    EXPECT_EQ(skin::ParseInts("x,", 2), (std::vector<int>{0, 0}));
}

TEST(SkinValues, ColoursKeepTheLowEightBitsOfEachPart)
{
    EXPECT_EQ(skin::ParseColor("10,142,216"), plat::RGB(10, 142, 216));
    EXPECT_EQ(skin::ParseColor("256,257,-1"), plat::RGB(0, 1, 255));
    EXPECT_EQ(skin::ParseColor("1,2"), std::nullopt);
}

}  // namespace
