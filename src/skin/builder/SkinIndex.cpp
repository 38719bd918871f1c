// The builder's lookups in the skin index "Skin.xml": which description belongs to a skin
// id, and which pages are listed under a dialog.
#include "skin/SkinValues.h"
#include "skin/builder/CIDialogBuilder.h"
#include "skin/builder/SkinFile.h"
#include "skin/xml/XMLNode.h"

namespace {

// `WndControlID` of an index element (exact name); 0 when it has none.
int SkinIdOf(const _tagXMLNode& node)
{
    const std::string* id = node.GetAttributeValue("WndControlID");
    return id ? skin::ParseInt(*id) : 0;
}

}  // namespace

std::string CIDialogBuilder::FindXmlFileName(int skinId, const _tagXMLNode& node) const
{
    if (node.type == kXmlElement && SkinIdOf(node) == skinId) {
        const std::string* file = node.GetAttributeValue("XmlFileName");
        return file ? *file : std::string();
    }
    for (const auto& child : node.children) {
        std::string found = FindXmlFileName(skinId, *child);
        if (!found.empty())
            return found;
    }
    return {};
}

std::shared_ptr<_tagXMLNode> CIDialogBuilder::FindSkinNode(int skinId, int mode, const _tagXMLNode& node) const
{
    if (node.type == kXmlElement && SkinIdOf(node) == skinId) {
        const _tagXMLNode* wanted = mode == 1 ? &node : node.FindChild("Dialog");
        if (!wanted)
            return nullptr;
        auto copy = std::make_shared<_tagXMLNode>();
        copy->CopyBranch(*wanted);
        // The copy outlives the index it came from.
        copy->parent = nullptr;
        copy->doc = nullptr;
        return copy;
    }
    for (const auto& child : node.children) {
        if (auto found = FindSkinNode(skinId, mode, *child))
            return found;
    }
    return nullptr;
}

std::shared_ptr<_tagXMLNode> CIDialogBuilder::GetSkinNode(int skinId, int mode) const
{
    // LoadSkin has told the skin's author already when the index cannot be had.
    const auto index = ReadSkinFile(kSkinIndexFile);
    return index ? FindSkinNode(skinId, mode, **index) : nullptr;
}
