// The builder's lookups in the skin index "Skin.xml": which description belongs to a skin
// id, and which pages are listed under a dialog.
#include <cstring>

#include "skin/SkinValues.h"
#include "skin/builder/CIDialogBuilder.h"
#include "skin/resources/CResourceManager.h"
#include "skin/xml/XMLNode.h"

namespace {

// `WndControlID` of an index element (exact name); 0 when it has none.
int SkinIdOf(const _tagXMLNode& node)
{
    const std::string* id = node.GetAttributeValue("WndControlID");
    return id ? skin::ParseInt(*id) : 0;
}

}  // namespace

std::shared_ptr<_tagXMLNode> CIDialogBuilder::LoadSkinFile(std::string_view name, XMLParseInfo& info)
{
    std::size_t size = 0;
    const auto bytes = CResourceManager::Instance().ReadFile(name, size);
    if (!bytes || size == 0)
        return nullptr;
    auto root = std::make_shared<_tagXMLNode>();
    if (!root->Load(bytes->data(), info) || root->name.empty())
        return nullptr;
    return root;
}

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
    XMLParseInfo info;
    const auto index = LoadSkinFile("Skin.xml", info);
    return index ? FindSkinNode(skinId, mode, *index) : nullptr;
}
