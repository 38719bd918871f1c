/*
 * Tests the skin's XML reader. _tagXMLNode::Load parses text into a tree of nodes holding a name,
 * attributes, children and a value. It records the first error in an XMLParseInfo and returns a
 * pointer just past the root element, or null on failure. The cases cover attribute decoding,
 * error codes, declarations, comments and CDATA, case-sensitive names, raw passthrough of high
 * bytes, the nesting limit, deep copying, and every description in the skin folder.
 */
#include "skin/xml/XMLNode.h"

#include <filesystem>
#include <fstream>
#include <iterator>
#include <string>

#include <gtest/gtest.h>

namespace {

// The text is kept beside the node because end points into its buffer.
struct Parsed {
    std::string text;  // `end` points into it
    _tagXMLNode root;
    XMLParseInfo info;
    const char* end = nullptr;
};

// Parses with fresh default options, so each case has its own error record.
std::unique_ptr<Parsed> Parse(const std::string& text, bool forceParse = false)
{
    // The object lives on the heap so it never moves after Load. Moving a short std::string can
    // move its inline buffer and leave end dangling.
    auto parsed = std::make_unique<Parsed>();
    parsed->text = text;
    parsed->info.forceParse = forceParse;
    parsed->end = parsed->root.Load(parsed->text.c_str(), parsed->info);
    return parsed;
}

TEST(XMLNode, EmptyElementWithAttribute)
{
    auto p = Parse("<a x=\"1\"/>");
    ASSERT_NE(p->end, nullptr);
    // Nothing follows the root, so end stops at the terminating NUL.
    EXPECT_EQ(*p->end, '\0');
    EXPECT_EQ(p->root.name, "a");
    ASSERT_EQ(p->root.attributes.size(), 1u);
    EXPECT_EQ(p->root.attributes[0]->name, "x");
    EXPECT_EQ(p->root.attributes[0]->value, "1");
    // Each attribute keeps a pointer back to the node that owns it.
    EXPECT_EQ(p->root.attributes[0]->parent, &p->root);
    EXPECT_TRUE(p->root.children.empty());
    EXPECT_FALSE(p->info.errorOccurred);
}

struct AttributeCase {
    const char* text;
    const char* name;
    const char* value;

    friend void PrintTo(const AttributeCase& c, std::ostream* out) { *out << c.text; }
};

class XMLAttributeValues : public testing::TestWithParam<AttributeCase> {};

TEST_P(XMLAttributeValues, ComeOutAsStored)
{
    auto p = Parse(GetParam().text);
    ASSERT_NE(p->end, nullptr) << p->info.errorString;
    const std::string* value = p->root.GetAttributeValue(GetParam().name);
    ASSERT_NE(value, nullptr);
    EXPECT_EQ(*value, GetParam().value);
}

// These cases cover several decoding rules. Spaces may surround "=", and single quotes work like
// double quotes. A backslash escapes a quote or a backslash. The five lowercase named entities are
// decoded, while numeric references and &AMP; stay as written. An unquoted value ends at the next
// space. A bare name gets an empty value. High bytes pass through unchanged.
INSTANTIATE_TEST_SUITE_P(
    Cases, XMLAttributeValues,
    testing::Values(AttributeCase{"<Dialog Size = \"550,305\"/>", "Size", "550,305"},
                    AttributeCase{"<a v='it\\'s'/>", "v", "it's"},
                    AttributeCase{"<a v=\"a\\\\b\"/>", "v", "a\\b"},
                    AttributeCase{"<a v=\"&lt;b&gt; &amp; &#65;\"/>", "v", "<b> & &#65;"},
                    AttributeCase{"<a v=\"&AMP;&quot;&apos;\"/>", "v", "&AMP;\"'"},
                    AttributeCase{"<a v=plain w=\"2\"/>", "v", "plain"},
                    AttributeCase{"<a flag v=\"1\"/>", "flag", ""},
                    AttributeCase{"<a v=\"\"/>", "v", ""},
                    AttributeCase{"<a v=\"中文\xE6\x96\x87\"/>", "v", "中文\xE6\x96\x87"}));

TEST(XMLNode, DuplicateAttributesStayAndTheFirstIsFound)
{
    auto p = Parse("<a BackGroundOtherColor=\"1\" BackGroundOtherColor=\"2\"/>");
    ASSERT_NE(p->end, nullptr);
    ASSERT_EQ(p->root.attributes.size(), 2u);
    // Both attributes are stored, and lookup returns the first.
    EXPECT_EQ(*p->root.GetAttributeValue("BackGroundOtherColor"), "1");
    EXPECT_EQ(p->root.attributes[1]->value, "2");
    // Attribute lookup matches case exactly.
    EXPECT_EQ(p->root.GetAttributeValue("backgroundothercolor"), nullptr);
}

struct ErrorCase {
    const char* text;
    int code;
    const char* message;  // nullptr: a failure without an error record

    friend void PrintTo(const ErrorCase& c, std::ostream* out) { *out << c.text; }
};

class XMLErrors : public testing::TestWithParam<ErrorCase> {};

TEST_P(XMLErrors, FailWithTheirCode)
{
    auto p = Parse(GetParam().text);
    EXPECT_EQ(p->end, nullptr);
    EXPECT_EQ(p->info.errorCode, GetParam().code);
    // errorOccurred is set exactly when a code other than kXmlNoError has been recorded.
    EXPECT_EQ(p->info.errorOccurred, GetParam().code != kXmlNoError);
    if (GetParam().message) {
        EXPECT_EQ(p->info.errorString, GetParam().message);
    }
}

// A space inside "/>" breaks an empty element, and closing names must match case. An unclosed root
// is reported by name, but after a child has been read the message says "it". Input with no
// element, or cut off inside a tag, a declaration or a comment, fails without any record.
INSTANTIATE_TEST_SUITE_P(
    Cases, XMLErrors,
    testing::Values(ErrorCase{"<a x=\"1\"/ >", kXmlElementNotClosed, "Element must be closed."},
                    ErrorCase{"<A>text</a>", kXmlNotWellFormed, "'<A> ... </a>' is not wel-formed."},
                    ErrorCase{"<a>text", kXmlNotClosed, "a must be closed with </a>"},
                    ErrorCase{"<a><b/>text", kXmlNotClosed, "it must be closed with </a>"},
                    ErrorCase{"<a><b/></a", kXmlNotClosed, "it must be closed with </a>"},
                    ErrorCase{"<a><b/>", kXmlNotClosed, "it must be closed with </a>"},
                    ErrorCase{"<a><b>x</c></a>", kXmlNotWellFormed, "'<b> ... </c>' is not wel-formed."},
                    ErrorCase{"<a\tx>", kXmlAttributeError, "<a> attribute has error "},
                    ErrorCase{"no markup at all", kXmlNoError, nullptr},
                    ErrorCase{"", kXmlNoError, nullptr},
                    ErrorCase{"<a x=\"1", kXmlNoError, nullptr},
                    ErrorCase{"<a", kXmlNoError, nullptr},
                    ErrorCase{"<?xml version=\"1.0\"", kXmlNoError, nullptr},
                    ErrorCase{"<!-- open", kXmlNoError, nullptr}));

TEST(XMLNode, OnlyTheFirstErrorIsRecorded)
{
    XMLParseInfo info;
    _tagXMLNode node;
    // The first failure fills info, and a second failing Load with the same record leaves its code
    // in place.
    EXPECT_EQ(node.Load("<A></a>", info), nullptr);
    EXPECT_EQ(node.Load("<a/ >", info), nullptr);
    EXPECT_EQ(info.errorCode, kXmlNotWellFormed);
}

TEST(XMLNode, ForceParseToleratesAWrongClosingName)
{
    // With forceParse the stray </x> is passed over, and parsing continues to <c/>.
    auto p = Parse("<a><b/></x><c/></a>", true);
    ASSERT_NE(p->end, nullptr);
    ASSERT_EQ(p->root.children.size(), 2u);
    EXPECT_EQ(p->root.children[1]->name, "c");
}

TEST(XMLNode, MarkersIgnoreCaseAndLeaveNoNodeBeforeTheRoot)
{
    // The declaration, comment and CDATA before the root are skipped whatever their case, and
    // leave no node. Inside the root a comment becomes a child, and end points at the text after
    // </Root>.
    auto p = Parse("<?XML version=\"1.0\"?>\n<!-- head -->\n<![cdata[x]]>\n<Root><A/><!-- between --><B/></Root>tail");
    ASSERT_NE(p->end, nullptr);
    EXPECT_STREQ(p->end, "tail");
    EXPECT_EQ(p->root.name, "Root");
    ASSERT_EQ(p->root.children.size(), 3u);
    EXPECT_EQ(p->root.children[0]->name, "A");
    EXPECT_EQ(p->root.children[1]->name, "#COMMENT");
    EXPECT_EQ(p->root.children[1]->type, kXmlComment);
    EXPECT_EQ(p->root.children[1]->value, " between ");
    EXPECT_EQ(p->root.children[1]->parent, &p->root);
    EXPECT_EQ(p->root.children[2]->name, "B");
}

TEST(XMLNode, CDataBecomesAChildWithItsTextUnchanged)
{
    // The CDATA section ends at the first "]]>", even right after a backslash, and its entities
    // are not decoded.
    auto p = Parse("<a><![CDATA[<x> &amp; \\]]></a>");
    ASSERT_NE(p->end, nullptr);
    ASSERT_EQ(p->root.children.size(), 1u);
    EXPECT_EQ(p->root.children[0]->name, "#CDATA");
    EXPECT_EQ(p->root.children[0]->type, kXmlCData);
    EXPECT_EQ(p->root.children[0]->value, "<x> &amp; \\");
}

TEST(XMLNode, ValueIsTheFirstTextRunThatIsNotBlank)
{
    auto p = Parse("<a>\n\t<b/>\n\ttext\n</a>");
    ASSERT_NE(p->end, nullptr);
    // The blank run before <b/> is skipped. The first run that is not blank is kept with its
    // whitespace.
    EXPECT_EQ(p->root.value, "\n\ttext\n");
    ASSERT_EQ(p->root.children.size(), 1u);

    auto q = Parse("<a>first<b/>second</a>");
    ASSERT_NE(q->end, nullptr);
    // Later text runs are not appended to the value.
    EXPECT_EQ(q->root.value, "first");

}

TEST(XMLNode, LoadingAgainReplacesNameAndValue)
{
    auto p = Parse("<a>  old  </a>");
    ASSERT_NE(p->end, nullptr);
    XMLParseInfo trimming;
    trimming.trimValue = true;
    // Loading into a used node replaces its name and value. trimValue strips the surrounding
    // spaces, and "\<" yields "<".
    ASSERT_NE(p->root.Load("<b>  x \\< </b>", trimming), nullptr) << trimming.errorString;
    EXPECT_EQ(p->root.name, "b");
    EXPECT_EQ(p->root.value, "x <");
}

TEST(XMLNode, NamesAreCaseSensitiveAndKeptRaw)
{
    auto p = Parse("<Window><Dialog WndControlID=\"102\"/><dialog/></Window>");
    ASSERT_NE(p->end, nullptr);
    _tagXMLNode* dialog = p->root.FindChild("Dialog");
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(*dialog->GetAttributeValue("WndControlID"), "102");
    EXPECT_EQ(dialog->parent, &p->root);
    EXPECT_EQ(p->root.FindChild("DIALOG"), nullptr);
    // FindChild matches exactly, while GetChildren returns both Dialog and dialog.
    EXPECT_EQ(p->root.GetChildren().size(), 2u);
}

TEST(XMLNode, MultibyteBytesPassThrough)
{
    // Bytes above 0x7F are copied as they are into names, comments, attribute values and text.
    const std::string text = "<\xe8\xae\xbe><!--\xba\xc3--><b v=\"\xb5\xc4\">\xe5\x80\xbc</b></\xe8\xae\xbe>";
    auto p = Parse(text);
    ASSERT_NE(p->end, nullptr) << p->info.errorString;
    EXPECT_EQ(p->root.name, "\xe8\xae\xbe");
    ASSERT_EQ(p->root.children.size(), 2u);
    EXPECT_EQ(p->root.children[0]->value, "\xba\xc3");
    EXPECT_EQ(*p->root.children[1]->GetAttributeValue("v"), "\xb5\xc4");
    EXPECT_EQ(p->root.children[1]->value, "\xe5\x80\xbc");
}

TEST(XMLNode, DeepNestingIsRefusedNotOverflowed)
{
    std::string text;
    // 100000 unclosed tags make the parser stop with kXmlTooDeep instead of nesting that far.
    for (int i = 0; i < 100000; ++i)
        text += "<a>";
    auto p = Parse(text);
    EXPECT_EQ(p->end, nullptr);
    EXPECT_EQ(p->info.errorCode, kXmlTooDeep);
}

TEST(XMLNode, CopyBranchIsDeepAndRelinksParents)
{
    auto p = Parse("<Dialog Size=\"1,2\"><Container ControlId=\"1\"><Button/></Container></Dialog>");
    ASSERT_NE(p->end, nullptr);
    auto copy = std::make_shared<_tagXMLNode>();
    // CopyBranch copies the whole tree. After the original is cleared, the copy still holds every
    // node, and its parent pointers point into the copy.
    copy->CopyBranch(p->root);
    p->root.Clear();
    EXPECT_TRUE(p->root.children.empty());
    ASSERT_EQ(copy->children.size(), 1u);
    const _tagXMLNode& container = *copy->children[0];
    EXPECT_EQ(container.parent, copy.get());
    EXPECT_EQ(*container.GetAttributeValue("ControlId"), "1");
    EXPECT_EQ(container.attributes[0]->parent, &container);
    ASSERT_EQ(container.children.size(), 1u);
    EXPECT_EQ(container.children[0]->parent, &container);
    EXPECT_EQ(*copy->GetAttributeValue("Size"), "1,2");
}

TEST(XMLNode, IsBlankTable)
{
    // The empty string counts as blank.
    EXPECT_TRUE(IsBlank(""));
    EXPECT_TRUE(IsBlank(" \t\r\n\v\f"));
    EXPECT_FALSE(IsBlank(" x "));
    EXPECT_FALSE(IsBlank("\xa1\xa1"));  // a double-byte blank is not a blank byte
}

// Every description the skin ships must load as the dialog builder will read it.
TEST(XMLNode, ReadsEveryDescriptionOfTheSkin)
{
    // The source folder comes from a build-time definition. directory_iterator reads only the top
    // level of the skin folder.
    const std::filesystem::path folder = std::filesystem::path(TALVEN_SOURCE_DIR) / "skin";
    int count = 0;
    for (const auto& entry : std::filesystem::directory_iterator(folder)) {
        if (entry.path().extension() != ".xml")
            continue;
        // Binary mode keeps the bytes exactly as stored.
        std::ifstream in(entry.path(), std::ios::binary);
        const std::string text((std::istreambuf_iterator<char>(in)), std::istreambuf_iterator<char>());
        auto p = Parse(text);
        EXPECT_NE(p->end, nullptr) << entry.path() << ": " << p->info.errorString;
        ++count;
    }
    // At least six files must be found, so an empty or missing folder cannot pass.
    EXPECT_GE(count, 6);
}

}  // namespace
