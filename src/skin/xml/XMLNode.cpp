/*
 * Builds a tree of skin-file nodes from NUL-terminated text with a hand-written recursive reader.
 * Load starts LoadAt, which skips declarations, comments and CDATA through LoadOtherMarkup and
 * reads the tag name. LoadAt then hands the tag's inside to LoadAttributes and reads text and
 * nested elements in LoadChildren, which calls LoadAt again one level deeper for each child. Every
 * step returns the position after what it consumed, or null on failure, and Fail records the first
 * failure once in the shared XMLParseInfo. Nodes own their children and attributes, and each child
 * gets its parent link when it is appended.
 */
#include "skin/xml/XMLNode.h"

#include <cstring>

#include "skin/xml/XMLScan.h"

using namespace xmlscan;

namespace {

// Records only the first failure of a load, so later ones reported while the recursion unwinds
// cannot overwrite its position and message. It returns null so that callers can end with it.
const char* Fail(XMLParseInfo& info, const char* at, int code, std::string message)
{
    if (!info.errorOccurred) {
        info.errorOccurred = true;
        info.errorPointer = at;
        info.errorCode = code;
        info.errorString = std::move(message);
    }
    return nullptr;
}

std::string MustBeClosed(const std::string& name)
{
    return "it must be closed with </" + name + ">";
}

}  // namespace

// A function-local static: every load that passes no info of its own shares this one record and
// its options. Once an error is in it, errors of later loads are not recorded.
XMLParseInfo& DefaultXMLParseInfo()
{
    static XMLParseInfo info;
    return info;
}

// An empty text counts as blank.
bool IsBlank(std::string_view text)
{
    for (char c : text) {
        if (!IsBlankChar(c))
            return false;
    }
    return true;
}

const char* _tagXMLNode::Load(const char* text, XMLParseInfo& info)
{
    // A null text gives null without recording an error.
    return text ? LoadAt(text, info, 0) : nullptr;
}

const char* _tagXMLNode::LoadAt(const char* text, XMLParseInfo& info, int depth)
{
    // A node loaded again must not keep the old text: a stale value would stop the new one
    // from being collected.
    Clear();
    name.clear();
    value.clear();
    // Checked before anything else, so a chain deeper than kXmlMaxDepth stops here instead of
    // recursing further.
    if (depth > kXmlMaxDepth)
        return Fail(info, text, kXmlTooDeep, "elements are nested too deeply");
    const char* p = text;
    for (;;) {
        p = std::strchr(p, '<');
        // No "<" left means there is no element to read; the caller gets null with no error
        // record.
        if (!p)
            return nullptr;
        if (p[1] == '/')
            return p;  // the enclosing element's closing tag
        bool done = false;
        // When done is set, a comment or CDATA was hung on the parent and this node returns
        // nameless, so its parent drops it.
        p = LoadOtherMarkup(p, info, done);
        if (!p || done)
            return p;
        // After markup the next "<" opens either this element or the enclosing element's closing
        // tag.
        if (*p == '<') {
            if (p[1] == '/')
                return p;
            break;
        }
        // Text after a declaration or a comment: the element starts at the next "<".
    }

    // The name ends at a space, "/", ">", tab, CR or LF. For "<a/>" the name is "a" and nameEnd
    // points at "/".
    const char* nameEnd = FindAny(p + 1, " />\t\r\n");
    if (!nameEnd)
        return nullptr;
    name.assign(p + 1, nameEnd);

    p = LoadAttributes(nameEnd, info);
    if (!p)
        return nullptr;
    // Self-closing: "<a/>" returns just past ">", with no text or children read.
    if (*p == '/') {
        if (p[1] == '>')
            return p + 2;
        return Fail(info, p, kXmlElementNotClosed, "Element must be closed.");
    }
    ++p;  // '>'
    // The text up to the next unescaped "<" becomes the value. With no "<" left the element can
    // never be closed, so that is reported here.
    if (IsBlank(value)) {
        const char* end = FindUnescaped(p, '<', info.escapeChar);
        if (!end)
            return Fail(info, p, kXmlNotClosed, name + " must be closed with </" + name + ">");
        StoreValue(value, p, end, info);
        p = end;
    }
    return LoadChildren(p, info, depth);
}

// Skips processing instructions, comments and CDATA sections at p, repeating until none of them
// starts there. It returns the position after the last one, or null when one is never closed.
// Comments and CDATA become children of parent; under a parent that is not a document node, the
// first one kept ends the scan with done set.
const char* _tagXMLNode::LoadOtherMarkup(const char* p, XMLParseInfo& info, bool& done)
{
    struct Section {
        std::string_view open;
        std::string_view close;
        const char* nodeName;
        int nodeType;
    };
    static constexpr Section kSections[] = {
        {"<!--", "-->", "#COMMENT", kXmlComment},
        {"<![CDATA[", "]]>", "#CDATA", kXmlCData},
    };
    bool consumed = true;
    while (consumed) {
        consumed = false;
        p = SkipBlanks(p);
        if (StartsWithNoCase(p, "<?")) {
            // Processing instructions are kept only under a document node, which the skin never has.
            const char* end = FindTokenNoCase(p + 2, "?>", info.escapeChar);
            if (!end)
                return nullptr;
            p = end + 2;
            consumed = true;
        }
        // Each pass tries the sections in order, so "<!-- a --><![CDATA[b]]>" at the top level is
        // consumed in one pass, and the next pass finds nothing and ends the loop.
        for (const Section& section : kSections) {
            p = SkipBlanks(p);
            if (!StartsWithNoCase(p, section.open))
                continue;
            const char* begin = p + section.open.size();
            // The close token is matched exactly with no escaping, so an escape byte inside a
            // comment or CDATA has no effect.
            const char* end = FindToken(begin, section.close);
            if (!end)
                return nullptr;
            p = end + section.close.size();
            consumed = true;
            if (!parent)
                continue;  // nothing to hang it on at the top level
            // The node takes the section's text unchanged, without StoreValue's trimming, escapes
            // or entities.
            auto node = std::make_unique<_tagXMLNode>();
            node->name = section.nodeName;
            node->value.assign(begin, end);
            node->type = section.nodeType;
            node->doc = doc;
            parent->AppendChild(std::move(node));
            if (parent->type != kXmlDocument) {
                done = true;  // this node stays nameless and the parent discards it
                return p;
            }
        }
    }
    return p;
}

// Reads name, name=value, name="value" and name='value' items up to ">" or "/" and returns the
// position of that byte, or null at the end of the text. For ` x=1 y="2">` it appends x with "1"
// and y with "2" and returns at ">".
const char* _tagXMLNode::LoadAttributes(const char* p, XMLParseInfo& info)
{
    for (;;) {
        p = SkipBlanks(p);
        if (!*p)
            return nullptr;
        if (*p == '>' || *p == '/')
            return p;
        // A tab does not end an attribute name here; only a space or "=" does.
        const char* nameEnd = FindAny(p, " =");
        if (!nameEnd)
            return Fail(info, p, kXmlAttributeError, "<" + name + "> attribute has error ");
        // The attribute is appended before its value is read, so a name with no "=" after it keeps
        // an empty value.
        XMLAttribute* attribute = AppendAttribute(std::string(p, nameEnd), std::string());
        p = SkipBlanks(nameEnd);
        if (!*p)
            return nullptr;
        // Without "=", the byte here starts the next attribute name.
        if (*p != '=')
            continue;
        p = SkipBlanks(p + 1);
        if (*p == '"' || *p == '\'') {
            // A quoted value runs to the next unescaped quote of the same kind, so a single quote
            // inside double quotes is plain text.
            const char* end = FindUnescaped(p + 1, *p, info.escapeChar);
            if (!end)
                return nullptr;
            StoreValue(attribute->value, p + 1, end, info);
            p = end + 1;
        } else {
            // An unquoted value ends at the first unescaped space or ">".
            const char* end = FindAnyUnescaped(p, " >", info.escapeChar);
            if (!end)
                return nullptr;
            StoreValue(attribute->value, p, end, info);
            p = end;
        }
    }
}

// Reads the content after the opening tag until this element's closing tag and returns just past
// it. For "<a>x<b/>y</a>", "x" is already the value and b becomes a child. "y" is consumed by a
// child that reaches "</a>" and comes back nameless.
const char* _tagXMLNode::LoadChildren(const char* p, XMLParseInfo& info, int depth)
{
    while (*p) {
        if (!std::strchr(p, '<'))
            break;
        // Each child inherits this node's type and doc link. Its parent is set before loading so
        // that LoadOtherMarkup can hang comments on this node.
        auto child = std::make_unique<_tagXMLNode>();
        child->parent = this;
        child->type = type;
        child->doc = doc;
        const char* next = child->LoadAt(p, info, depth + 1);
        if (!next)
            return nullptr;
        // A nameless child is one that stopped at a closing tag or ended on a comment; only named
        // children are kept.
        if (!child->name.empty())
            AppendChild(std::move(child));
        p = next;
        if (p[0] == '<' && p[1] == '/') {
            const char* closing = SkipBlanks(p + 2);
            const char* end = FindAny(closing, " >");
            if (!end)
                return Fail(info, closing, kXmlNotClosed, MustBeClosed(name));
            const std::string_view closingName(closing, static_cast<std::size_t>(end - closing));
            // For "<a>" closed by "</a>", end is the ">", and the return value points just past
            // it.
            if (closingName == name)
                return end + 1;
            // With forceParse, a mismatched closing tag is stepped over and reading continues
            // inside this element.
            if (!info.forceParse) {
                return Fail(info, closing, kXmlNotWellFormed,
                            "'<" + name + "> ... </" + std::string(closingName) + ">' is not wel-formed.");
            }
            p = end + 1;
        } else if (IsBlank(value) && *p != '<') {
            const char* end = FindUnescaped(p, '<', info.escapeChar);
            if (!end)
                break;
            StoreValue(value, p, end, info);
            p = end;
        }
    }
    // The text ended inside this element.
    return Fail(info, p, kXmlNotClosed, MustBeClosed(name));
}

// Frees the child and attribute trees through their unique pointers. Name, value and type stay,
// which is why LoadAt clears name and value itself.
void _tagXMLNode::Clear()
{
    children.clear();
    attributes.clear();
}

XMLAttribute* _tagXMLNode::FindAttribute(std::string_view attributeName) const
{
    // A linear scan in insertion order, so the first of duplicate names is found.
    for (const auto& attribute : attributes) {
        if (attribute->name == attributeName)
            return attribute.get();
    }
    return nullptr;
}

const std::string* _tagXMLNode::GetAttributeValue(std::string_view attributeName) const
{
    const XMLAttribute* attribute = FindAttribute(attributeName);
    // The pointer refers into the attribute object and is valid only as long as that attribute
    // lives.
    return attribute ? &attribute->value : nullptr;
}

_tagXMLNode* _tagXMLNode::FindChild(std::string_view childName) const
{
    for (const auto& child : children) {
        if (child->name == childName)
            return child.get();
    }
    return nullptr;
}

// The nodes stay owned by this node. These pointers die with them, for example on Clear or a new
// Load.
std::vector<_tagXMLNode*> _tagXMLNode::GetChildren() const
{
    std::vector<_tagXMLNode*> list;
    list.reserve(children.size());
    for (const auto& child : children)
        list.push_back(child.get());
    return list;
}

// Each node sits behind a unique pointer, so the returned raw pointer stays valid when the vector
// grows.
_tagXMLNode* _tagXMLNode::AppendChild(std::unique_ptr<_tagXMLNode> child)
{
    child->parent = this;
    children.push_back(std::move(child));
    return children.back().get();
}

XMLAttribute* _tagXMLNode::AppendAttribute(std::string attributeName, std::string attributeValue)
{
    // The attribute's back link is set to this node.
    attributes.push_back(std::make_unique<XMLAttribute>(XMLAttribute{std::move(attributeName), std::move(attributeValue), this}));
    return attributes.back().get();
}

void _tagXMLNode::CopyBranch(const _tagXMLNode& source)
{
    // Copying onto itself would first Clear the very children it is about to copy.
    if (&source == this)
        return;
    Clear();
    name = source.name;
    value = source.value;
    type = source.type;
    // Taken from the source, so a top-level copy points at the source's parent. Each copied child
    // is re-parented to this node by AppendChild below.
    parent = source.parent;
    doc = source.doc;
    for (const auto& attribute : source.attributes)
        AppendAttribute(attribute->name, attribute->value);
    for (const auto& child : source.children) {
        auto copy = std::make_unique<_tagXMLNode>();
        copy->CopyBranch(*child);
        AppendChild(std::move(copy));
    }
}
