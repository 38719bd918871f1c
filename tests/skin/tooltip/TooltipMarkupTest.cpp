/*
 * Tests the parser that turns tooltip markup into a flat list of items, and the parser for colour
 * values. The items are text runs with styles, plus tabs, breaks, rules and images. Describe folds
 * a list into one string, so each markup case compares in a single line.
 */
#include "skin/tooltip/TooltipMarkup.h"

#include <gtest/gtest.h>

namespace {

// A compact form of the items: kind letters with text, and markers for styles.
std::string Describe(const std::vector<TooltipItem>& items)
{
    std::string out;
    for (const TooltipItem& item : items) {
        if (!out.empty())
            out += " ";
        switch (item.kind) {
        case TooltipItem::kText:
            out += "'" + item.text + "'";
            break;
        case TooltipItem::kTab:
            out += "TAB";
            break;
        case TooltipItem::kBreak:
            out += "BR";
            break;
        case TooltipItem::kRule:
            // A rule shows its width, followed by % when the width is relative.
            out += "HR" + std::to_string(item.ruleWidth) + (item.rulePercent ? "%" : "");
            break;
        case TooltipItem::kImage:
            // An image from a list shows its index after #, and any other image shows its file
            // name. Each size is followed by % when relative, and a mask is noted.
            out += "IMG(" + (item.listIndex >= 0 ? "#" + std::to_string(item.listIndex) : item.image) + " " +
                   std::to_string(item.cx) + (item.cxPercent ? "%" : "") + "x" + std::to_string(item.cy) +
                   (item.cyPercent ? "%" : "") + (item.mask ? " mask" : "") + ")";
            break;
        }
        // Style markers belong only to text items; every other kind is finished here.
        if (item.kind != TooltipItem::kText)
            continue;
        if (item.bold)
            out += "b";
        if (item.italic)
            out += "i";
        if (item.underline)
            out += "u";
        if (item.strike)
            out += "s";
        if (item.align != TooltipItem::kLeft)
            out += item.align == TooltipItem::kCenter ? "@c" : "@r";
        // Colours are printed as their integer value.
        if (item.color)
            out += "/c" + std::to_string(*item.color);
        if (item.background)
            out += "/bg" + std::to_string(*item.background);
    }
    return out;
}

struct MarkupCase {
    const char* text;
    const char* items;

    friend void PrintTo(const MarkupCase& c, std::ostream* out) { *out << '\'' << c.text << '\''; }
};

class TooltipMarkupCases : public testing::TestWithParam<MarkupCase> {};

TEST_P(TooltipMarkupCases, ReadAsExpected)
{
    EXPECT_EQ(Describe(ParseTooltipMarkup(GetParam().text)), GetParam().items) << GetParam().text;
}

// Colours print with red in the low byte: #FF0000 gives 255, and 0,0,255 gives 16711680. A bare
// <hr> is a full-width rule, and an image without cx or cy is 0x0. Tags match in either case and
// need not be closed; </al> returns to left alignment. A malformed tag stays literal text and
// joins the text around it. Examples are a bad colour, index 16 for cti, an image without a name,
// a negative list index, or an unterminated tag.
INSTANTIATE_TEST_SUITE_P(
    Cases, TooltipMarkupCases,
    testing::Values(MarkupCase{"脚本一", "'脚本一'"},
                    MarkupCase{"", ""},
                    MarkupCase{"a\tb\r\nc", "'a' TAB 'b' BR 'c'"},
                    MarkupCase{"<b>bold</b> <I>it</i><U>u</U><s>x</S>", "'bold'b ' ' 'it'i 'u'u 'x's"},
                    MarkupCase{"one<BR>two<t>three", "'one' BR 'two' TAB 'three'"},
                    MarkupCase{"<ct=#FF0000>red</ct><cb=0,0,255>on blue</cb>", "'red'/c255 'on blue'/bg16711680"},
                    MarkupCase{"<cti=12>x</cti><cbi=15>y", "'x'/c16711680 'y'/bg16777215"},
                    MarkupCase{"<al_c>mid<br><al=r>right<br></al>left", "'mid'@c BR 'right'@r BR 'left'"},
                    MarkupCase{"a<hr>b<hr=50%><hr=120>", "'a' HR100% 'b' HR50% HR120"},
                    MarkupCase{"<img=Logo.png cx=16 cy=50%><bmp=A.png mask=#FF00FF><ilst=3><icon=I.png>",
                               "IMG(Logo.png 16x50%) IMG(A.png 0x0 mask) IMG(#3 0x0) IMG(I.png 0x0)"},
                    // What is no tag of ours is text.
                    MarkupCase{"a < b > c", "'a < b > c'"},
                    MarkupCase{"<foo>x</foo>", "'<foo>x</foo>'"},
                    MarkupCase{"<ct=bad>x<cti=16><img><ilst=-1><img=a cx=q><hr=x%>",
                               "'<ct=bad>x<cti=16><img><ilst=-1><img=a cx=q><hr=x%>'"},
                    MarkupCase{"<b", "'<b'"}));

TEST(TooltipMarkup, ColoursByValue)
{
    // Three forms are accepted: # with six hex digits, three decimal parts, or one decimal
    // integer. In the integer form red is the low byte, so 255 is pure red.
    EXPECT_EQ(ParseTooltipColor("#102030"), plat::RGB(0x10, 0x20, 0x30));
    EXPECT_EQ(ParseTooltipColor("38,170,94"), plat::RGB(38, 170, 94));
    EXPECT_EQ(ParseTooltipColor("255"), plat::RGB(255, 0, 0));
    // Each of these is refused: an empty string, the wrong hex length, non-hex digits, two or four
    // parts, a part over 255, a negative number, an integer past 24 bits, and an empty part.
    for (const char* bad : {"", "#12345", "#GG0000", "1,2", "1,2,3,4", "256,0,0", "-1", "16777216", "1,,3"})
        EXPECT_FALSE(ParseTooltipColor(bad)) << bad;
}

}  // namespace
