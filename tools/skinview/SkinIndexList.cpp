/*
 * Turns a skin's index document into a flat list of dialog entries, and that list into text.
 * ReadSkinIndex loads the index through SkinSource, and Visit walks its element tree depth-first,
 * recording each element whose WndControlID parses to a nonzero number along with its depth and
 * the first problem found with its description. FormatSkinIndex indents each entry by its depth
 * and ends with the skin's entry count and the names that cannot be unpacked.
 */
#include "SkinIndexList.h"

#include <algorithm>

#include "SkinSource.h"
#include "skin/SkinValues.h"
#include "skin/builder/SkinFile.h"
#include "skin/xml/XMLNode.h"

namespace {

// Lists `node` when it names a dialog, then what lies below it (one level deeper if so).
void Visit(const SkinSource& skin, const _tagXMLNode& node, int depth, std::vector<SkinIndexEntry>& entries)
{
    // Non-element nodes are skipped together with anything below them.
    if (node.type != kXmlElement)
        return;
    const std::string* id = node.GetAttributeValue("WndControlID");
    // A missing or zero id is not a dialog; its children are still visited at the same depth.
    const int skinId = id ? skin::ParseInt(*id) : 0;
    if (skinId != 0) {
        SkinIndexEntry entry;
        entry.skinId = skinId;
        // The entry takes the current depth, and its children are visited one level deeper.
        entry.depth = depth++;
        const std::string* file = node.GetAttributeValue("XmlFileName");
        entry.file = file ? *file : std::string();
        // A linear search over every entry so far; a repeated id is still listed, but marked.
        const bool listedBefore = std::any_of(entries.begin(), entries.end(),
                                              [skinId](const SkinIndexEntry& e) { return e.skinId == skinId; });
        // Only the first problem found is kept, and the description is read only for a first
        // listing that names a file.
        if (listedBefore) {
            entry.problem = "listed before: the first one is used";
        } else if (entry.file.empty()) {
            entry.problem = "no XmlFileName";
        } else if (auto description = skin.ReadXml(entry.file); !description) {
            entry.problem = description.Error();
        } else if ((*description)->name != "Dialog") {
            entry.problem = "its root element is <" + (*description)->name + ">, not <Dialog>: no controls";
        }
        entries.push_back(std::move(entry));
    }
    // Children are visited even below an entry that has a problem.
    for (const auto& child : node.children)
        Visit(skin, *child, depth, entries);
}

}  // namespace

plat::Result<std::vector<SkinIndexEntry>> ReadSkinIndex(const SkinSource& skin)
{
    auto index = skin.ReadXml(std::string(kSkinIndexFile));
    if (!index)
        return plat::Result<std::vector<SkinIndexEntry>>::Failure("the skin has no usable index: " + index.Error());
    std::vector<SkinIndexEntry> entries;
    Visit(skin, **index, 0, entries);
    return entries;
}

std::string FormatSkinIndex(const SkinSource& skin, const std::vector<SkinIndexEntry>& entries)
{
    std::string text = "Dialogs of " + skin.Origin() + " (" + std::string(kSkinIndexFile) + "):\n";
    for (const SkinIndexEntry& entry : entries) {
        // Indented by 2 + 2·depth. The id column is padded to at least 10 characters with two
        // spaces or more: depth 0 and id 104 give "  104" padded to 10; depth 3 and id 12345 give
        // 13 characters padded to 15.
        std::string line(2 + 2 * static_cast<std::size_t>(entry.depth), ' ');
        line += std::to_string(entry.skinId);
        line.resize(std::max<std::size_t>(line.size() + 2, 10), ' ');
        line += entry.file;
        if (!entry.problem.empty())
            line += "  (" + entry.problem + ")";
        text += line + "\n";
    }
    if (entries.empty())
        text += "  none\n";
    const auto unreadable = skin.UnreadableEntries();
    // Counts every file entry the skin holds, not only the dialogs.
    text += std::to_string(skin.EntryNames().size()) + " entries";
    if (!unreadable.empty()) {
        text += "; cannot be unpacked (wrong --password?):";
        for (const std::string& name : unreadable)
            text += " " + name;
    }
    return text + "\n";
}
