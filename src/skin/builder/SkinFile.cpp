/*
 * Reads a named entry through the resource manager, parses it as XML into a new root node and
 * translates its text attributes into the current language. A failure comes back as a short
 * reason: unreadable, empty, or not parsing, with the parser's message and line when the parser
 * gives them. A root without a name also counts as a parse failure.
 */
#include "skin/builder/SkinFile.h"

#include <algorithm>

#include "skin/builder/SkinTexts.h"
#include "skin/resources/CResourceManager.h"
#include "skin/xml/XMLNode.h"

plat::Result<std::shared_ptr<_tagXMLNode>> ReadSkinFile(std::string_view name)
{
    using Node = plat::Result<std::shared_ptr<_tagXMLNode>>;
    std::size_t size = 0;
    const auto bytes = CResourceManager::Instance().ReadFile(name, size);
    if (!bytes)
        return Node::Failure("is missing, or cannot be unpacked");
    if (size == 0)
        return Node::Failure("is empty");
    XMLParseInfo info;
    auto root = std::make_shared<_tagXMLNode>();
    const char* text = bytes->data();
    if (root->Load(text, info) && !root->name.empty()) {
        TranslateSkinTexts(*root, LoadSkinTexts());
        return root;
    }
    std::string reason = "does not parse";
    if (info.errorOccurred) {
        reason += ": " + info.errorString;
        if (info.errorPointer >= text && info.errorPointer <= text + size)
            reason += " (line " + std::to_string(1 + std::count(text, info.errorPointer, '\n')) + ")";
    }
    return Node::Failure(reason);
}
