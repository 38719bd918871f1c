#pragma once

#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "skin/xml/XMLParseInfo.h"

enum XMLNodeType : int {
    kXmlElement = 0,
    kXmlProcessingInstruction = 1,
    kXmlComment = 2,
    kXmlCData = 3,
    kXmlDocument = 4,
};

struct _tagXMLNode;

struct XMLAttribute {
    std::string name;
    std::string value;
    _tagXMLNode* parent = nullptr;
};

// One node of a parsed skin file. Children and attributes are owned by their node; a loaded
// root is held by a shared pointer. Texts are the file's bytes unchanged (UTF-8 here).
struct _tagXMLNode {
    std::string name;   // "#COMMENT", "#CDATA", or the element name
    std::string value;  // the first run of text between the tags that is not blank
    _tagXMLNode* parent = nullptr;
    std::vector<std::unique_ptr<_tagXMLNode>> children;
    std::vector<std::unique_ptr<XMLAttribute>> attributes;
    int type = kXmlElement;
    _tagXMLNode* doc = nullptr;

    _tagXMLNode() = default;
    _tagXMLNode(const _tagXMLNode&) = delete;
    _tagXMLNode& operator=(const _tagXMLNode&) = delete;

    // Reads one element and its contents from the NUL-terminated `text`. Returns the position
    // just after what was consumed, or null on failure (the first error goes into `info`).
    // Text after the element is left alone.
    const char* Load(const char* text, XMLParseInfo& info = DefaultXMLParseInfo());
    void Clear();

    // Exact, case-sensitive matches; the first one wins.
    XMLAttribute* FindAttribute(std::string_view attributeName) const;
    const std::string* GetAttributeValue(std::string_view attributeName) const;
    _tagXMLNode* FindChild(std::string_view childName) const;
    std::vector<_tagXMLNode*> GetChildren() const;

    _tagXMLNode* AppendChild(std::unique_ptr<_tagXMLNode> child);
    XMLAttribute* AppendAttribute(std::string attributeName, std::string attributeValue);
    // Makes this node a deep copy of `source` (its parent and doc links included).
    void CopyBranch(const _tagXMLNode& source);

private:
    const char* LoadAt(const char* text, XMLParseInfo& info, int depth);
    const char* LoadOtherMarkup(const char* p, XMLParseInfo& info, bool& done);
    const char* LoadAttributes(const char* p, XMLParseInfo& info);
    const char* LoadChildren(const char* p, XMLParseInfo& info, int depth);
};

// True when `text` is empty after removing blanks at both ends.
bool IsBlank(std::string_view text);
