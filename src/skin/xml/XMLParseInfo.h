#pragma once

#include <string>

#include "skin/xml/XMLEntityTable.h"

// Error codes of a failed load.
enum XMLErrorCode : int {
    kXmlNoError = 0,
    kXmlElementNotClosed = 1,  // "/" in a tag not followed by ">"
    kXmlNotClosed = 2,         // an open element runs to the end of the text
    kXmlNotWellFormed = 3,     // the closing name differs from the open element's
    kXmlAttributeError = 4,    // an attribute name followed by neither a space nor "="
    kXmlTooDeep = 5,           // elements nested deeper than kXmlMaxDepth
};

// Nesting beyond this is refused, so that a hostile text cannot exhaust the stack.
constexpr int kXmlMaxDepth = 256;

// The options and the error record of one load.
struct XMLParseInfo {
    bool trimValue = false;
    bool entityValue = true;
    const XMLEntityTable* entities = &DefaultXMLEntityTable();
    char escapeChar = '\\';
    bool forceParse = false;

    bool errorOccurred = false;
    const char* errorPointer = nullptr;
    int errorCode = kXmlNoError;
    std::string errorString;
};

// The process-wide parse info with the default values; the error record of a failed load
// stays in it (only the first error is recorded).
XMLParseInfo& DefaultXMLParseInfo();
