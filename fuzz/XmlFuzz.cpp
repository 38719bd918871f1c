// Arbitrary bytes as a skin description through the XML reader, with the program's options
// and with the tolerant ones, then through a deep copy.
#include <cstddef>
#include <cstdint>
#include <string>

#include "skin/xml/XMLNode.h"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size)
{
    // The skin's entries always end in zero bytes; the reader relies on that.
    const std::string text(reinterpret_cast<const char*>(data), size);
    for (bool tolerant : {false, true}) {
        XMLParseInfo info;
        info.forceParse = tolerant;
        info.trimValue = tolerant;
        info.escapeChar = tolerant ? '\0' : '\\';
        _tagXMLNode root;
        const char* end = root.Load(text.c_str(), info);
        if (end && (end < text.c_str() || end > text.c_str() + text.size()))
            __builtin_trap();
        if (!end && info.errorOccurred && info.errorCode == kXmlNoError)
            __builtin_trap();
        _tagXMLNode copy;
        copy.CopyBranch(root);
    }
    return 0;
}
